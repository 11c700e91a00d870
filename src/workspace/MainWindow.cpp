#include "workspace/MainWindow.h"

#include "engine/Session.h"
#include "platform/CodePage.h"
#include "sites/Bookmarks.h"
#include "skins/widgets/SkinMenuBar.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/SkinToolBar.h"
#include "skins/widgets/TMyBtn.h"
#include "workspace/ListModels.h"
#include "workspace/LogView.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace workspace {
namespace {

// Language text numbers of the menus.
enum MenuText {
    TextFileMenu = 200, TextConnect = 201, TextDisconnect = 202, TextOpenAddress = 203, TextExit = 204,
    TextCommandMenu = 210, TextDownload = 211, TextUpload = 212, TextAbort = 213, TextRefresh = 214,
    TextUserCommands = 221, TextExecute = 222,
    TextBookmarksMenu = 230, TextSiteManager = 231,
    TextSettingsMenu = 240, TextPreferences = 241, TextSkins = 242, TextLanguage = 243,
    TextHelpMenu = 250, TextAbout = 254,
};

// The first-run layout leaves this much of the client height to the log.
constexpr int FirstRunLogHeight = 40;

QTreeView* makePaneView(const char* name, QWidget* parent)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(name);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setHeaderHidden(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

int percentOf(int part, int whole) { return whole > 0 ? part * 100 / whole : 0; }

}  // namespace

MainWindow::MainWindow(skins::SkinTheme& theme, QWidget* parent) : skins::SkinnedWindow(0, theme, parent), theme_(theme)
{
    setObjectName("mainWindow");
    auto* top = new QWidget(this);
    top->setObjectName("topArea");
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    menuBar_ = new skins::SkinMenuBar(theme, top);
    toolBar_ = new skins::SkinToolBar(theme, top);
    topLayout->addWidget(menuBar_);
    topLayout->addWidget(toolBar_);
    setTopArea(top);
    connect(toolBar_, &skins::SkinToolBar::clicked, this, &MainWindow::onToolButton);
    buildBody();
    buildMenus();
    connect(&theme, &skins::SkinTheme::changed, this, &MainWindow::applySkin);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildBody()
{
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    vertical_ = new QSplitter(Qt::Vertical, body());
    vertical_->setObjectName("paneSplitter");
    vertical_->setChildrenCollapsible(false);
    panes_ = new QSplitter(Qt::Horizontal, vertical_);
    panes_->setObjectName("dirSplitter");
    panes_->setChildrenCollapsible(false);
    localList_ = makePaneView("localList", panes_);
    remoteList_ = makePaneView("remoteList", panes_);
    statusArea_ = new QSplitter(Qt::Vertical, vertical_);
    statusArea_->setObjectName("statusSplitter");
    statusArea_->setChildrenCollapsible(false);
    logList_ = new LogListView(statusArea_);
    queueList_ = new QListView(statusArea_);
    queueList_->setObjectName("queueList");
    queueList_->setUniformItemSizes(true);
    queueList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    queueList_->setFrameShape(QFrame::NoFrame);
    queueList_->hide();
    // The stored splits go down to 10 %: no list may insist on more room.
    for (QWidget* w : {static_cast<QWidget*>(localList_), static_cast<QWidget*>(remoteList_),
                       static_cast<QWidget*>(logList_), static_cast<QWidget*>(queueList_)})
        w->setMinimumSize(8, 8);
    layout->addWidget(vertical_);
}

QString MainWindow::text(int number) const { return theme_.text(number); }

void MainWindow::addAction(QMenu* menu, const char* name, int textNumber, std::function<void()> run)
{
    auto* a = new QAction(menu);
    a->setObjectName(name);
    a->setProperty("textNumber", textNumber);
    connect(a, &QAction::triggered, this, [run = std::move(run)] {
        if (run)
            run();
    });
    a->setEnabled(static_cast<bool>(run));
    menu->addAction(a);
    actions_[QString::fromLatin1(name)] = a;
}

QAction* MainWindow::action(const QString& objectName) const
{
    auto it = actions_.find(objectName);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::buildMenus()
{
    auto menu = [this](const char* name, int textNumber) {
        auto* m = new QMenu(this);
        m->setObjectName(name);
        menuTexts_.emplace_back(m, textNumber);
        return m;
    };
    QMenu* file = menu("mnu_File", TextFileMenu);
    addAction(file, "mnu_Connect", TextConnect, [this] { if (session_) session_->ConnectCurrent(); });
    addAction(file, "mnu_Disconnect", TextDisconnect, [this] { if (session_) session_->ResetSession(); });
    addAction(file, "mnu_OpenAddress", TextOpenAddress, [this] { if (session_) session_->OpenFtpUrlCommand(); });
    file->addSeparator();
    addAction(file, "mnu_Exit", TextExit, [this] { if (hooks_.exit) hooks_.exit(); });

    QMenu* command = menu("mnu_Command", TextCommandMenu);
    // Transfers of the selection need the panes' commands; they come with them.
    addAction(command, "mnu_Download", TextDownload, nullptr);
    addAction(command, "mnu_Upload", TextUpload, nullptr);
    addAction(command, "mnu_Abort", TextAbort, [this] { if (session_) session_->mnu_AbortClick(); });
    addAction(command, "mnu_Refresh", TextRefresh, nullptr);
    command->addSeparator();
    userCommandsMenu_ = menu("mnu_UserCommands", TextUserCommands);
    menuTexts_.pop_back();  // a sub-menu: its title is set with the others below
    userCommandsMenu_->menuAction()->setProperty("textNumber", TextUserCommands);
    command->addMenu(userCommandsMenu_);
    for (int n = 1; n <= 9; ++n) {
        auto* a = new QAction(userCommandsMenu_);
        a->setObjectName(QStringLiteral("mnu_UserCommand%1").arg(n));
        connect(a, &QAction::triggered, this, [this, n] { if (session_) session_->RunUserCommand(n); });
        userCommandsMenu_->addAction(a);
        actions_[a->objectName()] = a;
    }
    addAction(command, "mnu_Execute", TextExecute, [this] { if (session_) session_->ExecuteCommand(); });

    bookmarksMenu_ = menu("mnu_Bookmarks", TextBookmarksMenu);
    QMenu* settings = menu("mnu_Settings", TextSettingsMenu);
    auto openSettings = [this](int page) {
        return [this, page] {
            if (hooks_.openSettings)
                hooks_.openSettings(page);
        };
    };
    addAction(settings, "mnu_Preferences", TextPreferences, openSettings(0));
    addAction(settings, "mnu_Skins", TextSkins, openSettings(5));
    addAction(settings, "mnu_Language", TextLanguage, openSettings(6));
    QMenu* help = menu("mnu_Help", TextHelpMenu);
    addAction(help, "mnu_About", TextAbout, nullptr);

    QList<QMenu*> menus;
    for (auto& [m, number] : menuTexts_)
        menus.push_back(m);
    menuBar_->setMenus(menus);
    retranslate();
}

void MainWindow::rebuildBookmarksMenu()
{
    bookmarksMenu_->clear();
    auto* manager = new QAction(bookmarksMenu_);
    manager->setObjectName("mnu_SiteManager");
    manager->setText(text(TextSiteManager));
    connect(manager, &QAction::triggered, this, [this] {
        if (hooks_.openSiteManager)
            hooks_.openSiteManager();
    });
    manager->setEnabled(static_cast<bool>(hooks_.openSiteManager));
    bookmarksMenu_->addAction(manager);
    if (!sites_)
        return;
    bookmarksMenu_->addSeparator();
    // The table is the tree in pre-order: a folder's entries follow it with a
    // greater level, so a stack of open sub-menus follows the levels.
    std::vector<QMenu*> open{bookmarksMenu_};
    for (int i = 0; i < sites_->BookmarkCount; ++i) {
        const sites::TBookmark& b = sites_->Bookmarks[static_cast<std::size_t>(i)];
        const std::size_t depth = std::min<std::size_t>(b.Level, open.size() - 1);
        open.resize(depth + 1);
        QMenu* parent = open.back();
        const QString label = platform::decodeFileName(b.Label.str()).replace('&', QStringLiteral("&&"));
        switch (b.Kind) {
        case sites::bkFolder: {
            QMenu* sub = parent->addMenu(label);
            open.push_back(sub);
            break;
        }
        case sites::bkSeparator:
            parent->addSeparator();
            break;
        case sites::bkSite: {
            QAction* a = parent->addAction(label);
            a->setObjectName(QStringLiteral("bookmark%1").arg(i));
            connect(a, &QAction::triggered, this, [this, i] {
                if (hooks_.connectToBookmark)
                    hooks_.connectToBookmark(i);
            });
            break;
        }
        default: {
            QAction* a = parent->addAction(label);
            a->setEnabled(false);  // web links open in the browser window, which comes later
            break;
        }
        }
    }
}

void MainWindow::retranslate()
{
    for (auto& [m, number] : menuTexts_)
        m->setTitle(text(number));
    for (auto& [name, a] : actions_) {
        const QVariant number = a->property("textNumber");
        if (number.isValid())
            a->setText(text(number.toInt()));
    }
    userCommandsMenu_->setTitle(text(TextUserCommands));
    QList<QMenu*> menus;
    for (auto& [m, number] : menuTexts_)
        menus.push_back(m);
    menuBar_->setMenus(menus);
    rebuildBookmarksMenu();
    refreshCommands();
}

void MainWindow::attach(engine::Session& session, sites::SiteTable& sites, MainWindowHooks hooks)
{
    session_ = &session;
    sites_ = &sites;
    hooks_ = std::move(hooks);
    localModel_ = new PaneListModel(session.LocalPane, this);
    remoteModel_ = new PaneListModel(session.RemotePane, this);
    queueModel_ = new QueueListModel(session.TransferQueue, this);
    localList_->setModel(localModel_);
    remoteList_->setModel(remoteModel_);
    queueList_->setModel(queueModel_);
    for (QTreeView* v : {localList_, remoteList_}) {
        v->header()->setStretchLastSection(false);
        v->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < 4; ++c)
            v->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    rebuildBookmarksMenu();
    refreshCommands();
}

bool MainWindow::sessionIdle() const { return session_ && session_->g_Status == engine::gsIdle; }

void MainWindow::refreshCommands()
{
    const bool connected = session_ && session_->g_Connected;
    const bool idle = sessionIdle();
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    enable("mnu_Connect", session_ && !connected && idle);
    enable("mnu_Disconnect", connected);
    enable("mnu_OpenAddress", session_ && idle);
    enable("mnu_Abort", connected && !idle);
    enable("mnu_Execute", connected && idle);
    userCommandsMenu_->setEnabled(connected && idle);
    if (session_) {
        for (int n = 1; n <= 9; ++n) {
            QAction* a = action(QStringLiteral("mnu_UserCommand%1").arg(n));
            const std::string label = session_->Prefs().Text("User Command Label " + std::to_string(n));
            const std::string cmd = session_->Prefs().Text("User Command " + std::to_string(n));
            a->setText(QStringLiteral("&%1 ").arg(n) + platform::decodeFileName(label.empty() ? cmd : label));
            a->setEnabled(connected && idle && !cmd.empty());
        }
    }
    using TB = skins::ToolButton;
    auto tool = [this](TB b, bool on) {
        if (skins::TMyBtn* btn = toolBar_->button(b))
            btn->setEnabled(on);
    };
    tool(TB::Connect, session_ && !connected && idle);
    tool(TB::Disconnect, connected);
    tool(TB::Abort, connected && !idle);
    tool(TB::Exit, true);
    for (TB b : {TB::Upload, TB::Download, TB::Refresh, TB::Delete, TB::MkDir, TB::View, TB::Rename, TB::Skin})
        tool(b, false);
}

void MainWindow::onToolButton(skins::ToolButton button)
{
    using TB = skins::ToolButton;
    switch (button) {
    case TB::Connect:
        if (hooks_.showQuickConnect)
            hooks_.showQuickConnect();
        else if (QAction* a = action("mnu_Connect"))
            a->trigger();
        break;
    case TB::Disconnect: if (QAction* a = action("mnu_Disconnect")) a->trigger(); break;
    case TB::Abort: if (QAction* a = action("mnu_Abort")) a->trigger(); break;
    case TB::Exit: if (QAction* a = action("mnu_Exit")) a->trigger(); break;
    default: break;
    }
}

void MainWindow::setQuickConnectBar(QWidget* bar)
{
    quickBar_ = bar;
    bar->setParent(toolBar_->parentWidget());
    auto* top = static_cast<QVBoxLayout*>(toolBar_->parentWidget()->layout());
    top->insertWidget(top->indexOf(toolBar_) + 1, bar);
    bar->hide();
}

void MainWindow::setQuickConnectShown(bool shown)
{
    if (!quickBar_)
        return;
    quickBar_->setVisible(shown);
    toolBar_->setVisible(!shown);
}

bool MainWindow::quickConnectShown() const { return quickBar_ && !quickBar_->isHidden(); }

void MainWindow::setStatusField(int index, const QString& value) { SetHint(index, value, true); }

void MainWindow::updateQueueView()
{
    if (!queueModel_)
        return;
    queueModel_->reload();
    const bool items = session_ && !session_->TransferQueue.empty();
    if (items == queueList_->isVisible())
        return;
    const int area = statusArea_->height();
    if (!items) {
        if (queueList_->height() > 20)
            queuePercent_ = percentOf(queueList_->height(), area);
        queueList_->hide();
        return;
    }
    queueList_->show();
    const int queue = area * queuePercent_ / 100;
    statusArea_->setSizes({area - queue, queue});
}

void MainWindow::paneChanged(int pane)
{
    PaneListModel* model = pane == 1 ? localModel_ : remoteModel_;
    if (model)
        model->reload();
}

void MainWindow::setSplitPercents(int statusHeight, int dirWidth, int queueHeight)
{
    statusPercent_ = statusHeight;
    dirPercent_ = dirWidth;
    queuePercent_ = queueHeight;
    splitApplied_ = false;
    applySplit();
}

int MainWindow::statusHeightPercent() const
{
    const QList<int> s = vertical_->sizes();
    return s.size() == 2 ? percentOf(s[0], s[0] + s[1]) : statusPercent_;
}

int MainWindow::dirWidthPercent() const
{
    const QList<int> s = panes_->sizes();
    return s.size() == 2 ? percentOf(s[0], s[0] + s[1]) : dirPercent_;
}

int MainWindow::queueHeightPercent() const
{
    if (queueList_->isVisible() && queueList_->height() > 20)
        return percentOf(queueList_->height(), statusArea_->height());
    return queuePercent_;
}

void MainWindow::showEvent(QShowEvent* event)
{
    skins::SkinnedWindow::showEvent(event);
    if (!splitApplied_)
        applySplit();
}

void MainWindow::applySplit()
{
    // The stored percentages apply to the client area as laid out now; after
    // that the splitters keep what the user drags.
    if (QLayout* l = layout())
        l->activate();
    body()->layout()->activate();
    const int h = vertical_->height();
    const int w = panes_->width();
    if (h <= 0 || w <= 0) {
        // Not laid out yet: the splitters share out their size by these weights.
        const int top = statusPercent_ > 0 ? statusPercent_ : 80;
        vertical_->setSizes({top, 100 - top});
        panes_->setSizes({dirPercent_ > 0 ? dirPercent_ : 50, dirPercent_ > 0 ? 100 - dirPercent_ : 50});
        return;
    }
    splitApplied_ = true;
    const int top = statusPercent_ > 0 ? h * statusPercent_ / 100 : std::max(h - FirstRunLogHeight, h / 2);
    vertical_->setSizes({top, h - top});
    const int left = dirPercent_ > 0 ? w * dirPercent_ / 100 : w / 2;
    panes_->setSizes({left, w - left});
}

void MainWindow::applySkin()
{
    skins::SkinnedWindow::applySkin();
    const skins::SkinValues& v = theme_.values();
    logList_->setColors(v.statusList);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(localList_),
                                     static_cast<QAbstractItemView*>(remoteList_),
                                     static_cast<QAbstractItemView*>(queueList_)}) {
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, skins::SkinTheme::color(v.dirList.background));
        pal.setColor(QPalette::Text, skins::SkinTheme::color(v.dirList.text));
        pal.setColor(QPalette::Highlight, skins::SkinTheme::color(v.dirList.selBackground));
        pal.setColor(QPalette::HighlightedText, skins::SkinTheme::color(v.dirList.selText));
        view->setPalette(pal);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (hooks_.closeQuery && !hooks_.closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void MainWindow::headerMinimize()
{
    if (hooks_.setState)
        hooks_.setState(1);
    else
        skins::SkinnedWindow::headerMinimize();
}

void MainWindow::headerMaximizeOrRestore()
{
    if (!hooks_.setState || !hooks_.state) {
        skins::SkinnedWindow::headerMaximizeOrRestore();
        return;
    }
    hooks_.setState(hooks_.state() == 2 ? 0 : 2);
}

bool MainWindow::movableByHeader() const { return !hooks_.state || hooks_.state() != 2; }

}  // namespace workspace
