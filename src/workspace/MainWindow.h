#pragma once
// The main window: menu bar and toolbar under the skinned header, the two file
// panes with their folder boxes, the log list and the transfer queue list, and
// the five fields of the status bar. It shows what the session engine holds
// and hands the user's commands to it; start-up, window states and shutdown
// belong to the shell.
#include "engine/EngineUi.h"
#include "listings/PaneModel.h"
#include "skins/SkinValues.h"
#include "skins/widgets/SkinnedWindow.h"
#include "workspace/CommandRules.h"

#include <QAction>
#include <QPointer>
#include <QMenu>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QComboBox;
class QMimeData;
class QLineEdit;
class QSplitter;
class QToolButton;

namespace engine {
class Session;
}
namespace sites {
class SiteTable;
}
namespace skins {
class SkinMenuBar;
class SkinToolBar;
class SkinTheme;
}

namespace workspace {

class LogListView;
class NameWidthMeter;
class PaneListView;
class QueueListView;

// The shell's answers to what the window cannot decide alone, and the
// windows of other parts that its commands open.
struct MainWindowHooks {
    std::function<bool()> closeQuery;          // may the window close now?
    std::function<void(int state)> setState;   // 0 normal, 1 minimised, 2 maximised
    std::function<int()> state;                // the current one
    std::function<void()> exit;                // the exit command
    std::function<void(int index)> connectToBookmark;
    // The input box, for the panes' select-by-mask.
    std::function<engine::DialogResult(engine::DialogStrings&)> askInput;
    // The about box.
    std::function<void()> about;
    // Commands whose windows live elsewhere; absent ones stay disabled.
    std::map<Command, std::function<void()>> extra;
    // The toolbar's Connect button: the quick-connect bar (without it, Connect).
    std::function<void()> showQuickConnect;
};

class MainWindow : public skins::SkinnedWindow {
    Q_OBJECT
public:
    explicit MainWindow(skins::SkinTheme& theme, QWidget* parent = nullptr);
    ~MainWindow() override;

    void attach(engine::Session& session, sites::SiteTable& sites, MainWindowHooks hooks);
    // Hooks added once the windows that answer them exist (then refreshCommands()).
    MainWindowHooks& hooks() { return hooks_; }

    LogListView& logList() { return *logList_; }
    QueueListView& queueList() { return *queueList_; }
    PaneListView& paneView(int pane) { return pane == 1 ? *localList_ : *remoteList_; }
    QLineEdit& localFolderEdit() { return *localFolder_; }
    QComboBox& remoteFolderBox() { return *remoteFolder_; }
    skins::SkinToolBar& toolBar() { return *toolBar_; }
    skins::SkinMenuBar& menuBar() { return *menuBar_; }
    QAction* action(const QString& objectName) const;
    QAction* action(Command c) const;

    // Status-bar field 0..4.
    void setStatusField(int index, const QString& text);
    // An error shown in the message field, in the error colour, until the
    // user's next action; the engine's texts for the field wait behind it.
    void showErrorNotice(const QString& text);
    void clearErrorNotice();
    bool errorNoticeShown() const { return !errorNotice_.isEmpty(); }
    QString errorNotice() const { return errorNotice_; }

    // The split of the client area: the panes' height and the local pane's
    // width in percent; the queue's height in percent of the lower area.
    void setSplitPercents(int statusHeight, int dirWidth, int queueHeight);
    int statusHeightPercent() const;
    int dirWidthPercent() const;
    int queueHeightPercent() const;

    // 1 local, 2 remote, 0 the log list.
    int activePane() const { return activePane_; }
    void setActivePane(int pane);
    // Runs a command the way its menu item does, when it is enabled.
    bool runCommand(Command c);
    bool commandEnabled(Command c) const;

    // ---- engine notifications ----
    void updateQueueView();
    void refreshCommands();
    void paneChanged(int pane);
    void showLocalFolder(const std::string& folder);
    // Lists the local folder of the folder box again from disk.
    // Lists the local folder box's folder into the local pane; `listed` runs
    // once the pane shows it (at once unless the folder is big).
    void listLocalFolder(std::function<void()> listed = {});

    // Texts from the language library: menus, toolbar hints, captions.
    void retranslate();
    void rebuildBookmarksMenu();
    void applySkin() override;
    // The quick-connect bar stands in the toolbar's place while it is shown.
    void setQuickConnectBar(QWidget* bar);
    void setQuickConnectShown(bool shown);
    bool quickConnectShown() const;
    // Copies the focused entry's name of pane 1 or 2 to the clipboard.
    void CopyName(int pane);

signals:
    // The window agreed to close: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void headerMinimize() override;
    void headerMaximizeOrRestore() override;
    bool movableByHeader() const override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- building ----
    void buildBody();
    QWidget* buildLocalColumn(QWidget* parent);
    QWidget* buildRemoteColumn(QWidget* parent);
    void buildMenus();
    QAction* addCommand(QMenu* menu, Command c, const char* name, int text);
    void buildPanePopups();
    void buildSortMenu(QMenu* parent, int pane);
    void connectPane(PaneListView* view, int pane);
    void applySplit();

    // ---- commands ----
    void runPaneCommand(Command c);
    void updateUserCommandItems();
    void onToolButton(skins::ToolButton button);
    void showPanePopup(int pane, const QPoint& globalPos);
    QString text(int number) const;

    // ---- panes ----
    void paneActivated(int pane, int row);
    void paneParent(int pane);
    void selectByMask(int pane, char key);
    void paneDropped(int pane, const QMimeData* data);
    void startPaneDrag(int pane);
    void remoteFolderChosen(const QString& folder);
    void updateRemoteFolderBox();
    void chooseSort(int pane, int key, int direction);
    int localNameWidth() const;
    // Both file lists draw names in the one list font.
    std::shared_ptr<const NameWidthMeter> nameMeter_;
    void showLocalListing(kiv::PaneModel listed, const std::string& error);
    int localListingJob_ = 0;

    skins::SkinTheme& theme_;
    engine::Session* session_ = nullptr;
    sites::SiteTable* sites_ = nullptr;
    MainWindowHooks hooks_;

    skins::SkinMenuBar* menuBar_ = nullptr;
    skins::SkinToolBar* toolBar_ = nullptr;
    QPointer<QWidget> quickBar_;
    QSplitter* vertical_ = nullptr;    // panes above, log and queue below
    QSplitter* panes_ = nullptr;       // local | remote
    QSplitter* statusArea_ = nullptr;  // log above the queue
    QLineEdit* localFolder_ = nullptr;
    QComboBox* remoteFolder_ = nullptr;
    QToolButton* upButton_ = nullptr;
    PaneListView* localList_ = nullptr;
    PaneListView* remoteList_ = nullptr;
    QString errorNotice_;
    QString messageField_;  // the engine's text for the message field
    LogListView* logList_ = nullptr;
    QueueListView* queueList_ = nullptr;

    std::map<QString, QAction*> actionsByName_;
    // The shortcut shown beside a command's menu item ("\tF5"), or nothing.
    QString keyTextOf(const QAction* a) const;
    std::array<QAction*, CommandCount> actions_{};
    std::vector<std::pair<QObject*, int>> texts_;  // menus and actions with their text numbers
    std::vector<QMenu*> topMenus_;
    QMenu* bookmarksMenu_ = nullptr;
    QMenu* userCommandsMenu_ = nullptr;
    std::array<QMenu*, 2> panePopups_{};
    CommandSet enabled_;
    int activePane_ = 1;
    int queuePercent_ = 60;
    int statusPercent_ = 0;
    int dirPercent_ = 0;
    bool splitApplied_ = false;
};

}  // namespace workspace
