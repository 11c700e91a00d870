#pragma once
// The program's entry and exit: the fatal start-up checks, loading the
// preferences, sites, language and skin, the main window's three states and
// the tray icon, the close question and the exit command, and saving
// everything at shutdown.
#include "preferences/Preferences.h"
#include "shell/KeyringLink.h"
#include "workspace/PageView.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSystemTrayIcon;
class QMenu;
class QTimer;

namespace engine {
class Session;
class TFtpClientLink;
}
namespace kiv {
class TFtpClient;
}
namespace platform {
class UserStore;
}
namespace preferences {
class SettingsDialog;
}
namespace sites {
class QuickConnectBar;
class SiteManager;
class SiteTable;
}
namespace skins {
class CurrentSkin;
class SkinTheme;
}
namespace workspace {
class FilterDialog;
class MainWindow;
class WindowUi;
class WorkspaceWindows;
}

namespace shell {

class PreferenceAdapter;

struct ShellOptions {
    // Whether the desktop shows a tray; tests choose.
    std::function<bool()> trayAvailable;
    // Shows a fatal start-up message before any skinned window exists.
    std::function<void(const std::string& text)> fatalMessage;
    // Registers the program as the desktop's handler of ftp links.
    bool registerFtpHandler = true;
    // What the browser window shows pages with; the program passes the
    // engine of its build (workspace/PageEngine.h).
    workspace::PageEngine pages = workspace::TextPageEngine();
};

enum WindowStateCode { StateNormal = 0, StateMinimized = 1, StateMaximized = 2 };

class Shell {
public:
    explicit Shell(ShellOptions options = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Start-up. False after a fatal check: the message was shown and nothing
    // will be stored.
    bool Start(const QStringList& arguments);
    // Shutdown: saves sites, geometry and preferences (not after a fatal start).
    void Shutdown();

    // Normal, minimised (to the tray when asked and possible) or maximised.
    void SetWindowState(int state);
    int windowState() const { return state_; }
    // Asked when the user closes the main window.
    bool CloseQuery();
    // The desktop asks the program to end (SIGTERM): no question; a running
    // transfer stops, and Shutdown saves as a closed window does.
    void Terminate();
    // Writes the site list now (it is written at each change anyway).
    void SaveSites();
    // The exit command of the menu, toolbar and tray.
    void ExitCommand();

    bool started() const { return started_; }
    workspace::MainWindow& window() { return *window_; }
    workspace::WindowUi& ui() { return *ui_; }
    workspace::WorkspaceWindows& windows() { return *windows_; }
    engine::Session& session() { return *session_; }
    kiv::TFtpClient& client() { return *client_; }
    sites::SiteTable& sites() { return *sites_; }
    skins::SkinTheme& theme() { return *theme_; }
    preferences::Preferences& prefs() { return preferences::Prefs(); }
    QSystemTrayIcon* trayIcon() { return tray_.get(); }
    sites::SiteManager& siteManager() { return *siteManager_; }
    preferences::SettingsDialog& settings() { return *settings_; }
    sites::QuickConnectBar& quickConnectBar() { return *quickBar_; }

    // Switches to another skin, or reloads the current one (`name` empty);
    // false, with the old skin still in place, when it cannot be drawn.
    bool ChangeSkin(const std::string& name);
    // Loads another language library and renews the texts of every window.
    bool SwitchLanguage(const std::string& fileName);

private:
    std::optional<std::string> fatalCheck(const std::string& appFolder) const;
    void createWindows();
    void writeOpeningLines(const std::string& appFolder);
    void restoreGeometry();
    void loadSkin();
    void connectToBookmark(int index);
    void startKeyring();
    void keyringSwitched(bool on);
    void showAbout();
    void createSiteWindows();
    void openSiteManager();
    void retranslateAll();
    void rememberNormalBounds();
    void showTray();
    void hideTray();

    ShellOptions options_;
    bool initialising_ = false;
    bool started_ = false;
    bool shutDown_ = false;
    int state_ = StateNormal;
    preferences::Bounds normal_;
    std::unique_ptr<platform::UserStore> store_;
    std::unique_ptr<sites::SiteTable> sites_;
    std::unique_ptr<skins::CurrentSkin> skin_;
    std::unique_ptr<skins::SkinTheme> theme_;
    std::unique_ptr<workspace::MainWindow> window_;
    std::unique_ptr<workspace::WindowUi> ui_;
    std::unique_ptr<kiv::TFtpClient> client_;
    std::unique_ptr<engine::TFtpClientLink> link_;
    std::unique_ptr<PreferenceAdapter> prefAdapter_;
    std::unique_ptr<engine::Session> session_;
    std::unique_ptr<sites::SiteManager> siteManager_;
    std::unique_ptr<KeyringLink> keyring_;
    std::unique_ptr<preferences::SettingsDialog> settings_;
    std::unique_ptr<workspace::FilterDialog> filterDialog_;
    sites::QuickConnectBar* quickBar_ = nullptr;  // owned by the main window
    std::unique_ptr<workspace::WorkspaceWindows> windows_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> trayMenu_;
    // Field edits in the site manager are written a moment after the last keystroke.
    std::unique_ptr<QTimer> sitesSaveTimer_;
    bool siteManagerPlaced_ = false;  // it has a place of its own (stored, or shown once)
};

}  // namespace shell
