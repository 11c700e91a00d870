/*
 * Builds the main window's widgets and ties them to an engine session once attach runs. The top
 * area holds the menu bar above the toolbar. Under it a vertical splitter holds the local and
 * remote pane splitter, and below that the log-over-queue splitter. Split percentages are kept
 * until the body has a real size; applySplit turns them into pixels, and the getters read the
 * splitters back. The message field keeps the engine's latest text behind any error notice. Close
 * and window-state requests go to the shell's hooks when set, else to the skinned window.
 */
#include "workspace/MainWindow.h"

#include "engine/Session.h"
#include "skins/widgets/SkinMenuBar.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/SkinToolBar.h"
#include "workspace/QueueView.h"
#include "workspace/LogView.h"
#include "workspace/NameWidths.h"
#include "workspace/PaneListView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace workspace {
namespace {

// The first-run layout leaves this much of the client height to the log.
constexpr int FirstRunLogHeight = 40;

// The percentage is truncated: part 30 of whole 90 gives 33. A zero or negative whole gives 0
// instead of dividing by zero.
int percentOf(int part, int whole) { return whole > 0 ? part * 100 / whole : 0; }

}  // namespace

MainWindow::MainWindow(skins::SkinTheme& theme, QWidget* parent) : skins::SkinnedWindow(0, theme, parent), theme_(theme)
{
    setObjectName("mainWindow");
    // The meter is held by a shared pointer because attach hands a copy of it to the session's
    // width function, so it lives as long as either holder.
    nameMeter_ = std::make_shared<const NameWidthMeter>(PaneListView::ListFont());
    auto* top = new QWidget(this);
    top->setObjectName("topArea");
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    // setQuickConnectBar later inserts its bar into this same top layout, right after the toolbar.
    menuBar_ = new skins::SkinMenuBar(theme, top);
    toolBar_ = new skins::SkinToolBar(theme, top);
    topLayout->addWidget(menuBar_);
    topLayout->addWidget(toolBar_);
    setTopArea(top);
    connect(toolBar_, &skins::SkinToolBar::clicked, this, &MainWindow::onToolButton);
    buildBody();
    buildMenus();
    // Each skin change re-runs applySkin, which recolours the four lists.
    connect(&theme, &skins::SkinTheme::changed, this, &MainWindow::applySkin);
    // The active pane follows the keyboard focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving into another top-level window, such as a dialog, leaves the active pane as
        // it was.
        if (!now || now->window() != this)
            return;
        // The remote box's editor is a child widget of the combo box, hence the parent check.
        // Focus on any other widget of this window, such as the toolbar or the up button, keeps
        // the current active pane.
        if (now == localList_ || now == localFolder_)
            setActivePane(1);
        else if (now == remoteList_ || now == remoteFolder_ || now->parent() == remoteFolder_)
            setActivePane(2);
        else if (now == logList_)
            setActivePane(0);
    });
    // The application-wide filter sees events for every widget and is removed again in the
    // destructor.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::buildBody()
{
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    vertical_ = new QSplitter(Qt::Vertical, body());
    vertical_->setObjectName("paneSplitter");
    vertical_->setChildrenCollapsible(false);
    // The order of insertion fixes the meaning of each splitter's sizes: vertical_ is [panes,
    // status area], panes_ is [local, remote] and statusArea_ is [log, queue]. applySplit and the
    // percent getters rely on this order.
    panes_ = new QSplitter(Qt::Horizontal, vertical_);
    panes_->setObjectName("dirSplitter");
    panes_->setChildrenCollapsible(false);
    buildLocalColumn(panes_);
    buildRemoteColumn(panes_);
    statusArea_ = new QSplitter(Qt::Vertical, vertical_);
    statusArea_->setObjectName("statusSplitter");
    statusArea_->setChildrenCollapsible(false);
    logList_ = new LogListView(statusArea_);
    queueList_ = new QueueListView(statusArea_);
    // The queue list starts hidden; updateQueueView shows it once the transfer queue has items.
    queueList_->hide();
    logList_->setFont(PaneListView::ListFont());
    queueList_->setFont(PaneListView::ListFont());
    // The stored splits go down to 10 %: no list may insist on more room.
    for (QWidget* w : {static_cast<QWidget*>(logList_), static_cast<QWidget*>(queueList_)})
        w->setMinimumSize(8, 8);
    layout->addWidget(vertical_);
}

QWidget* MainWindow::buildLocalColumn(QWidget* parent)
{
    auto* column = new QWidget(parent);
    // As with the lists, a tiny minimum keeps a stored pane split from being overruled by a
    // column's own minimum size.
    column->setMinimumSize(8, 8);
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    localFolder_ = new QLineEdit(column);
    localFolder_->setObjectName("localFolderEdit");
    localList_ = new PaneListView(column);
    localList_->setObjectName("localList");
    l->addWidget(localFolder_);
    l->addWidget(localList_, 1);
    // Enter in the local folder edit lists that folder into the local pane.
    connect(localFolder_, &QLineEdit::returnPressed, this, [this] { listLocalFolder(); });
    // Pane numbers follow activePane's scheme: 1 for local, 2 for remote.
    connectPane(localList_, 1);
    return column;
}

QWidget* MainWindow::buildRemoteColumn(QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setMinimumSize(8, 8);
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    remoteFolder_ = new QComboBox(column);
    remoteFolder_->setObjectName("remoteFolderBox");
    remoteFolder_->setEditable(true);
    remoteFolder_->setInsertPolicy(QComboBox::NoInsert);
    // No completion from the history: what is typed is what Enter changes to
    // ("/pub" must not become "/pub/old" on the way).
    remoteFolder_->setCompleter(nullptr);
    remoteFolder_->setEnabled(false);
    upButton_ = new QToolButton(column);
    upButton_->setObjectName("upButton");
    upButton_->setArrowType(Qt::UpArrow);
    upButton_->setEnabled(false);
    row->addWidget(remoteFolder_, 1);
    row->addWidget(upButton_);
    remoteList_ = new PaneListView(column);
    remoteList_->setObjectName("remoteList");
    l->addLayout(row);
    l->addWidget(remoteList_, 1);
    // The up button runs the same parent-folder step for pane 2 that paneParent runs for the
    // remote list.
    connect(upButton_, &QToolButton::clicked, this, [this] { paneParent(2); });
    connect(remoteFolder_, &QComboBox::textActivated, this, &MainWindow::remoteFolderChosen);
    // Enter on a typed folder: the box itself only reacts to folders already
    // in its list (it inserts nothing). Both run the same change, and the
    // second finds the session busy with the first.
    connect(remoteFolder_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { remoteFolderChosen(remoteFolder_->lineEdit()->text()); });
    connectPane(remoteList_, 2);
    return column;
}

QString MainWindow::text(int number) const { return theme_.text(number); }

// Until this runs, session_ is null and updateQueueView does nothing. The hooks are moved in;
// hooks added later go through hooks() and then refreshCommands.
void MainWindow::attach(engine::Session& session, sites::SiteTable& sites, MainWindowHooks hooks)
{
    session_ = &session;
    sites_ = &sites;
    hooks_ = std::move(hooks);
    localList_->setModel(&session.LocalPane);
    remoteList_->setModel(&session.RemotePane);
    queueList_->attach(session.TransferQueue);
    // The engine measures remote names in the list's own font.
    session.NameTextWidth = [meter = nameMeter_](const std::string& name) { return (*meter)(name); };
    rebuildBookmarksMenu();
    refreshCommands();
}

namespace {
// Index of the message field among status fields 0..4.
constexpr int MessageField = 4;
}

void MainWindow::setStatusField(int index, const QString& value)
{
    // The engine's text is always remembered, but it is not shown while an error notice is up;
    // clearErrorNotice puts it back.
    if (index == MessageField) {
        messageField_ = value;
        if (errorNoticeShown())
            return;
    }
    SetHint(index, value, true);
}

void MainWindow::showErrorNotice(const QString& text)
{
    errorNotice_ = text;
    // A new notice replaces any earlier one. The alert flag gives the field the error colour.
    SetHint(MessageField, text, true);
    SetHintAlert(MessageField, true);
}

void MainWindow::clearErrorNotice()
{
    // Without a notice, messageField_ is already on screen and nothing needs restoring.
    if (!errorNoticeShown())
        return;
    errorNotice_.clear();
    SetHintAlert(MessageField, false);
    SetHint(MessageField, messageField_, true);
}

// ---- the split of the client area ----

void MainWindow::setSplitPercents(int statusHeight, int dirWidth, int queueHeight)
{
    statusPercent_ = statusHeight;
    dirPercent_ = dirWidth;
    queuePercent_ = queueHeight;
    // Clearing the flag lets showEvent apply the values later if the window has no size yet.
    splitApplied_ = false;
    applySplit();
}

int MainWindow::statusHeightPercent() const
{
    const QList<int> s = vertical_->sizes();
    // The split is read from the splitter itself, so the user's drags count: sizes 300 and 100
    // give 75. The stored value is used unless there are exactly two sizes.
    return s.size() == 2 ? percentOf(s[0], s[0] + s[1]) : statusPercent_;
}

int MainWindow::dirWidthPercent() const
{
    const QList<int> s = panes_->sizes();
    return s.size() == 2 ? percentOf(s[0], s[0] + s[1]) : dirPercent_;
}

int MainWindow::queueHeightPercent() const
{
    // A hidden queue, or one of 20 px or less, gives no useful ratio, so the stored percentage
    // stands.
    if (queueList_->isVisible() && queueList_->height() > 20)
        return percentOf(queueList_->height(), statusArea_->height());
    return queuePercent_;
}

void MainWindow::showEvent(QShowEvent* event)
{
    skins::SkinnedWindow::showEvent(event);
    // A split that could not be applied before the window had a size is applied on the first show.
    if (!splitApplied_)
        applySplit();
}

void MainWindow::applySplit()
{
    // The stored percentages apply to the client area as laid out now; after
    // that the splitters keep what the user drags.
    if (QLayout* l = layout())
        l->activate();
    // Activating the layouts first gives the splitters their real sizes in this call, rather than
    // after the next pass of the event loop.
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
    // With a stored value, height 600 at 75 gives the panes 450. Without one, the log gets 40 px
    // but never more than half: at height 60, top is max(20, 30) = 30.
    const int top = statusPercent_ > 0 ? h * statusPercent_ / 100 : std::max(h - FirstRunLogHeight, h / 2);
    vertical_->setSizes({top, h - top});
    // Width 1000 at 40 gives the local pane 400 and the remote pane 600; with no stored value they
    // split it evenly.
    const int left = dirPercent_ > 0 ? w * dirPercent_ / 100 : w / 2;
    panes_->setSizes({left, w - left});
}

// ---- the queue list ----

void MainWindow::updateQueueView()
{
    if (!session_)
        return;
    queueList_->reload();
    const bool items = session_ && !session_->TransferQueue.empty();
    // Only a switch between empty and non-empty changes the status area's sizes; otherwise the
    // reload is all that happens.
    if (items == queueList_->isVisible())
        return;
    const int area = statusArea_->height();
    if (!items) {
        // Before hiding, the queue's share is remembered if its height is usable: a queue of 120
        // px in 300 stores 40.
        if (queueList_->height() > 20)
            queuePercent_ = percentOf(queueList_->height(), area);
        queueList_->hide();
        return;
    }
    queueList_->show();
    // Showing the queue again at 40 of 300 px gives it 120 and the log 180.
    const int queue = area * queuePercent_ / 100;
    statusArea_->setSizes({area - queue, queue});
}

// ---- skin ----

void MainWindow::applySkin()
{
    // The base class restyles the window first. Then the log takes the theme's status-list
    // colours, and the other three lists take the directory-list colours.
    skins::SkinnedWindow::applySkin();
    const skins::SkinValues& v = theme_.values();
    logList_->setColors(v.statusList);
    localList_->setColors(v.dirList);
    remoteList_->setColors(v.dirList);
    queueList_->setColors(v.dirList);
}

// ---- closing and window states ----

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A closeQuery hook that answers false keeps the window open. Without the hook the window
    // always closes and emits closed.
    if (hooks_.closeQuery && !hooks_.closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void MainWindow::headerMinimize()
{
    // The state numbers for setState are 0 normal, 1 minimised and 2 maximised.
    if (hooks_.setState)
        hooks_.setState(1);
    else
        skins::SkinnedWindow::headerMinimize();
}

void MainWindow::headerMaximizeOrRestore()
{
    // Toggling needs both hooks, one to read the state and one to change it; if either is missing,
    // the skinned window handles it.
    if (!hooks_.setState || !hooks_.state) {
        skins::SkinnedWindow::headerMaximizeOrRestore();
        return;
    }
    // A maximised window goes back to normal; any other state maximises.
    hooks_.setState(hooks_.state() == 2 ? 0 : 2);
}

// A maximised window cannot be dragged by its header. Without a state hook it always can be.
bool MainWindow::movableByHeader() const { return !hooks_.state || hooks_.state() != 2; }

void MainWindow::setQuickConnectBar(QWidget* bar)
{
    quickBar_ = bar;
    QWidget* top = toolBar_->parentWidget();
    bar->setParent(top);
    // The cast relies on the top area's layout being the QVBoxLayout the constructor built.
    auto* layout = static_cast<QVBoxLayout*>(top->layout());
    layout->insertWidget(layout->indexOf(toolBar_) + 1, bar);
    bar->hide();
}

// The bar and the toolbar take turns, so only one of them is visible at a time. Before a bar is
// set, or after it is destroyed (quickBar_ is a QPointer), this does nothing.
void MainWindow::setQuickConnectShown(bool shown)
{
    if (!quickBar_)
        return;
    quickBar_->setVisible(shown);
    toolBar_->setVisible(!shown);
}

// isHidden is used rather than isVisible, so the answer holds even while the window itself is
// hidden.
bool MainWindow::quickConnectShown() const { return quickBar_ && !quickBar_->isHidden(); }

}  // namespace workspace
