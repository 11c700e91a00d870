#pragma once
// The secondary windows of the workspace and the commands that open them:
// the viewer, the browser of web-link bookmarks, the folder information
// window, the permissions dialog, saving the remote listing, and the watch
// over remote files opened for editing. The shell creates one and hands its
// commands to the main window.
#include "workspace/MainWindow.h"
#include "workspace/PageView.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Session;
}

namespace workspace {

class AttributesDialog;
class BrowserWindow;
class DirInfoWindow;
class EditWatcher;
class ViewerWindow;
class WindowUi;

class WorkspaceWindows {
public:
    // `pages` shows the browser window's pages.
    WorkspaceWindows(MainWindow& window, WindowUi& ui, skins::SkinTheme& theme, engine::Session& session,
                     PageEngine pages = TextPageEngine());
    ~WorkspaceWindows();

    // Adds Attributes, DirInfo and Save dir list to the window's commands
    // and routes the viewer, the desktop opener and the edit watch.
    void addHooks(MainWindowHooks& hooks);

    void ShowFileInViewer(const std::string& path);
    void OpenBrowser(const std::string& address);
    void ShowDirInfo();
    void Attributes();
    void SaveDirList();

    // Chooses the file a listing is saved to (the save dialog unless
    // replaced); an empty name cancels.
    std::function<QString(const QString& startFolder)> chooseSaveFile;

    ViewerWindow& viewer() { return *viewer_; }
    BrowserWindow& browser() { return *browser_; }
    DirInfoWindow& dirInfo() { return *dirInfo_; }
    AttributesDialog& attributes() { return *attributes_; }
    EditWatcher& editWatcher() { return *editWatcher_; }

private:
    void localAttributes();
    void remoteAttributes();

    MainWindow& window_;
    WindowUi& ui_;
    skins::SkinTheme& theme_;
    engine::Session& session_;
    std::unique_ptr<ViewerWindow> viewer_;
    std::unique_ptr<BrowserWindow> browser_;
    std::unique_ptr<DirInfoWindow> dirInfo_;
    std::unique_ptr<AttributesDialog> attributes_;
    std::unique_ptr<EditWatcher> editWatcher_;
};

}  // namespace workspace
