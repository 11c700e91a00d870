#pragma once
// The main window: menu bar and toolbar under the skinned header, the two file
// panes, the log list and the transfer queue list, and the five fields of the
// status bar. It shows what the session engine holds and hands the user's
// commands to it; start-up, window states and shutdown belong to the shell.
#include "skins/widgets/SkinnedWindow.h"
#include "skins/SkinValues.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

class QSplitter;
class QListView;
class QTreeView;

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
class PaneListModel;
class QueueListModel;

// The shell's answers to what the window cannot decide alone.
struct MainWindowHooks {
    std::function<bool()> closeQuery;          // may the window close now?
    std::function<void(int state)> setState;   // 0 normal, 1 minimised, 2 maximised
    std::function<int()> state;                // the current one
    std::function<void()> exit;                // the exit command
    std::function<void(int index)> connectToBookmark;
    std::function<void()> openSiteManager;
    std::function<void(int page)> openSettings;  // 0 the first page, 5 Skins, 6 Language
    std::function<void()> showQuickConnect;      // the toolbar's Connect button
};

class MainWindow : public skins::SkinnedWindow {
    Q_OBJECT
public:
    explicit MainWindow(skins::SkinTheme& theme, QWidget* parent = nullptr);
    ~MainWindow() override;

    void attach(engine::Session& session, sites::SiteTable& sites, MainWindowHooks hooks);
    // Hooks added once the windows that answer them exist.
    MainWindowHooks& hooks() { return hooks_; }

    LogListView& logList() { return *logList_; }
    QListView& queueList() { return *queueList_; }
    QTreeView& paneView(int pane) { return pane == 1 ? *localList_ : *remoteList_; }
    skins::SkinToolBar& toolBar() { return *toolBar_; }
    skins::SkinMenuBar& menuBar() { return *menuBar_; }
    QAction* action(const QString& objectName) const;

    // Status-bar field 0..4.
    void setStatusField(int index, const QString& text);

    // The split of the client area: the panes' height and the local pane's
    // width in percent; the queue's height in percent of the lower area.
    void setSplitPercents(int statusHeight, int dirWidth, int queueHeight);
    int statusHeightPercent() const;
    int dirWidthPercent() const;
    int queueHeightPercent() const;

    // Engine notifications.
    void updateQueueView();
    void refreshCommands();
    void paneChanged(int pane);
    // Texts from the language library: menus, toolbar hints, captions.
    void retranslate();
    void rebuildBookmarksMenu();
    void applySkin() override;
    // The quick-connect bar stands in the toolbar's place while it is shown.
    void setQuickConnectBar(QWidget* bar);
    void setQuickConnectShown(bool shown);
    bool quickConnectShown() const;

signals:
    // The window agreed to close: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void headerMinimize() override;
    void headerMaximizeOrRestore() override;
    bool movableByHeader() const override;
    void showEvent(QShowEvent* event) override;

private:
    void buildBody();
    void applySplit();
    void buildMenus();
    void addAction(QMenu* menu, const char* name, int text, std::function<void()> run);
    void onToolButton(skins::ToolButton button);
    QString text(int number) const;
    bool sessionIdle() const;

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
    QTreeView* localList_ = nullptr;
    QTreeView* remoteList_ = nullptr;
    LogListView* logList_ = nullptr;
    QListView* queueList_ = nullptr;
    PaneListModel* localModel_ = nullptr;
    PaneListModel* remoteModel_ = nullptr;
    QueueListModel* queueModel_ = nullptr;
    std::map<QString, QAction*> actions_;
    std::vector<std::pair<QMenu*, int>> menuTexts_;
    QMenu* bookmarksMenu_ = nullptr;
    QMenu* userCommandsMenu_ = nullptr;
    int queuePercent_ = 60;
    int statusPercent_ = 0;
    int dirPercent_ = 0;
    bool splitApplied_ = false;
};

}  // namespace workspace
