/*
 * A list of the transfer queue drawn by its own delegate, with a pop-up menu of seven commands.
 * attach gives the view the queue vector and a model over it; without attach, run refuses every
 * command. run checks the enabling from engine::QueueMenuEnabling, then applies the engine's
 * operation with a mask of one flag per queue row. After any command that is not a copy, it
 * reloads the model and selects the mask's rows again. The Delete key goes through the same check.
 */
#include "workspace/QueueView.h"

#include "engine/QueueCommands.h"
#include "platform/CodePage.h"
#include "workspace/Icons.h"
#include "workspace/ListModels.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace workspace {
namespace {

using QC = QueueListView::QueueCommand;

QColor toQColor(skins::Color c) { return QColor(skins::ColorRed(c), skins::ColorGreen(c), skins::ColorBlue(c)); }

struct CommandEntry {
    QC command;
    const char* name;
    int text;
};
// run looks up actions by the command's integer value, and preparePopup and setTexts walk them by
// index. The table's order therefore has to follow the enum's order.
constexpr CommandEntry Commands[] = {
    {QC::Top, "mnu_q_top", 280},       {QC::Up, "mnu_q_up", 281},         {QC::Down, "mnu_q_down", 282},
    {QC::Bottom, "mnu_q_bottom", 283}, {QC::Delete, "mnu_q_delete", 284}, {QC::CopyLocal, "mnu_q_copy1", 285},
    {QC::CopyRemote, "mnu_q_copy2", 286},
};

// Local path at 10, the icon in the middle, the remote name behind it.
class QueueItemDelegate : public QStyledItemDelegate {
public:
    QueueItemDelegate(const skins::DirListValues& colors, QObject* parent)
        : QStyledItemDelegate(parent), colors_(colors) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        p->fillRect(r, toQColor(selected ? colors_.selBackground : colors_.background));
        p->setPen(toQColor(selected ? colors_.selText : colors_.text));
        // For a 400-pixel row: the local path gets 186 pixels from x 10, the icon sits at 200, and
        // the remote name starts at 225.
        const int half = r.width() / 2;
        const QFontMetrics fm(option.font);
        p->drawText(QRect(r.left() + 10, r.top(), std::max(half - 14, 10), r.height()), Qt::AlignVCenter,
                    fm.elidedText(index.data(QueueListModel::LocalPathRole).toString(), Qt::ElideMiddle,
                                  std::max(half - 14, 10)));
        p->drawPixmap(r.left() + half, r.top() + (r.height() - 16) / 2,
                      QueueIcon(index.data(QueueListModel::IconRole).toInt()));
        p->drawText(QRect(r.left() + half + 25, r.top(), std::max(r.width() - half - 25, 10), r.height()),
                    Qt::AlignVCenter, index.data(QueueListModel::RemoteNameRole).toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Rows are at least 16 pixels high, the height the icon is drawn at.
        return {100, std::max(16, option.fontMetrics.height())};
    }

private:
    // A reference to the view's colors_, so setColors takes effect on the next paint without a new
    // delegate.
    const skins::DirListValues& colors_;
};

}  // namespace

QueueListView::QueueListView(QWidget* parent) : QListView(parent)
{
    setObjectName("queueList");
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new QueueItemDelegate(colors_, this));
    popup_ = new QMenu(this);
    popup_->setObjectName("QueuePopUp");
    for (const CommandEntry& e : Commands) {
        QAction* a = popup_->addAction(QString());
        a->setObjectName(e.name);
        // The command is captured by value, so each action runs its own command.
        connect(a, &QAction::triggered, this, [this, c = e.command] { run(c); });
    }
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        preparePopup();
        popup_->popup(viewport()->mapToGlobal(at));
    });
}

void QueueListView::attach(std::vector<engine::QueueItem>& queue)
{
    queue_ = &queue;
    model_ = new QueueListModel(queue, this);
    setModel(model_);
}

void QueueListView::reload()
{
    if (model_)
        model_->reload();
}

void QueueListView::setColors(const skins::DirListValues& colors)
{
    colors_ = colors;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(colors.background));
    setPalette(pal);
    viewport()->update();
}

void QueueListView::setTexts(const std::function<QString(int)>& text)
{
    const QList<QAction*> actions = popup_->actions();
    for (std::size_t i = 0; i < std::size(Commands); ++i)
        actions[static_cast<int>(i)]->setText(text(Commands[i].text));
}

std::vector<bool> QueueListView::selection() const
{
    // The mask has one flag per queue item; selected rows beyond the queue's size are ignored.
    std::vector<bool> s(queue_ ? queue_->size() : 0, false);
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (i.row() >= 0 && static_cast<std::size_t>(i.row()) < s.size())
            s[static_cast<std::size_t>(i.row())] = true;
    return s;
}

void QueueListView::select(const std::vector<bool>& selection)
{
    selectionModel()->clearSelection();
    for (std::size_t i = 0; i < selection.size(); ++i)
        if (selection[i])
            selectionModel()->select(model_->index(static_cast<int>(i), 0), QItemSelectionModel::Select);
}

void QueueListView::preparePopup()
{
    const engine::QueueMenuState on = engine::QueueMenuEnabling(selection(), queue_ ? queue_->size() : 0);
    const bool enabled[] = {on.moveTop, on.moveUp, on.moveDown, on.moveBottom, on.remove, on.copyLocalName,
                            on.copyRemoteName};
    const QList<QAction*> actions = popup_->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setEnabled(enabled[i]);
}

bool QueueListView::run(QueueCommand c)
{
    if (!queue_)
        return false;
    preparePopup();
    // A disabled command is refused here as well, so menu and keys follow the same enabling.
    if (!popup_->actions()[static_cast<int>(c)]->isEnabled())
        return false;
    std::vector<bool> s = selection();
    std::vector<engine::QueueItem>& q = *queue_;
    switch (c) {
    case QC::Top: engine::MoveQueueItemsToTop(q, s); break;
    case QC::Up: engine::MoveQueueItemsUp(q, s); break;
    case QC::Down: engine::MoveQueueItemsDown(q, s); break;
    case QC::Bottom: engine::MoveQueueItemsToBottom(q, s); break;
    case QC::Delete: engine::DeleteQueueItems(q, s); break;
    case QC::CopyLocal:
    case QC::CopyRemote: {
        const auto part = c == QC::CopyLocal ? engine::QueueNamePart::LocalName : engine::QueueNamePart::RemoteName;
        // The copy commands leave the queue unchanged, so they return without a reload. The
        // clipboard changes only when a name is found.
        if (auto name = engine::QueueNameToCopy(q, s, currentIndex().row(), part))
            QApplication::clipboard()->setText(platform::decodeFileName(*name));
        return true;
    }
    }
    reload();
    // Applies the mask s, as it stands after the engine call, to the reloaded rows.
    select(s);
    return true;
}

void QueueListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // Delete runs through run, so it does nothing while the menu's Delete would be disabled.
        run(QC::Delete);
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace workspace
