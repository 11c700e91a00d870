/*
 * Shows the event log in a list view that batches appended lines, caps how many it keeps and
 * paints each line in its skin colour. appendLine queues text in LogListModel and arms a
 * single-shot timer. flushNow moves the queue into the rows, trims the oldest and scrolls down
 * only if the view was already at the bottom. The delegate asks data for the cut text and a
 * LogColor per row, and setColors swaps its colours.
 */
#include "workspace/LogView.h"

#include "engine/EventLog.h"
#include "platform/CodePage.h"
#include "workspace/LogLines.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace workspace {
namespace {

constexpr int LogColorRole = Qt::UserRole + 1;
constexpr int FlushIntervalMs = 40;

QColor toQColor(skins::Color c) { return QColor(skins::ColorRed(c), skins::ColorGreen(c), skins::ColorBlue(c)); }

// Draws a line on the log background in its colour, 5 pixels in; the
// selection is never drawn.
class LogLineDelegate : public QStyledItemDelegate {
public:
    explicit LogLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    skins::StatusListValues colors;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Fills the row itself and never calls the base paint, so no selection or focus look
        // appears.
        p->fillRect(option.rect, toQColor(colors.background));
        p->setPen(toQColor(colorFor(static_cast<LogColor>(index.data(LogColorRole).toInt()))));
        p->setFont(option.font);
        const QRect text = option.rect.adjusted(5, 0, 0, 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
    }

private:
    skins::Color colorFor(LogColor c) const
    {
        switch (c) {
        case LogColor::Command: return colors.command;
        case LogColor::Success: return colors.success;
        case LogColor::Error: return colors.error;
        case LogColor::Status: return colors.status;
        case LogColor::Message: return colors.message;
        case LogColor::Fatal: return colors.fatal;
        case LogColor::Other: break;
        }
        return colors.other;
    }
};

}  // namespace

LogListModel::LogListModel(std::size_t limit, std::size_t trimCount, QObject* parent)
    : QAbstractListModel(parent), limit_(limit), trimCount_(trimCount)
{
}

void LogListModel::queueLine(const std::string& line)
{
    pending_.push_back(line);
    // Thousands of lines between two ticks: only the last `limit_` can show.
    if (pending_.size() > 2 * limit_)
        pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(limit_));
}

bool LogListModel::flush()
{
    if (pending_.empty())
        return false;
    const int first = static_cast<int>(lines_.size());
    // Rows are appended after the existing ones: with 10 lines and 3 pending, rows 10 to 12 are
    // announced.
    beginInsertRows({}, first, first + static_cast<int>(pending_.size()) - 1);
    lines_.insert(lines_.end(), pending_.begin(), pending_.end());
    endInsertRows();
    pending_.clear();
    trimFront();
    return true;
}

void LogListModel::trimFront()
{
    std::size_t drop = 0;
    std::size_t size = lines_.size();
    // Drops in steps of trimCount_ until at most limit_ remain: with limit_ 1000, trimCount_ 100
    // and 1250 lines, three steps drop 300 and leave 950.
    while (size > limit_) {
        const std::size_t n = std::min(trimCount_, size);
        drop += n;
        size -= n;
    }
    if (drop == 0)
        return;
    beginRemoveRows({}, 0, static_cast<int>(drop) - 1);
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
    endRemoveRows();
}

int LogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The look is worked out again on each call; nothing is cached per row.
    const LogLineLook look = LookOfLogLine(line(index.row()));
    if (role == Qt::DisplayRole)
        return platform::decodeFileName(look.text);
    if (role == LogColorRole)
        return static_cast<int>(look.color);
    return {};
}

LogListView::LogListView(QWidget* parent)
    : QListView(parent), model_(engine::EventLog::PaneLimit, engine::EventLog::TrimCount, this)
{
    setObjectName("logList");
    setModel(&model_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    // By pixel, so that the newest line shows whole at the bottom whatever
    // the height of the list.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new LogLineDelegate(this));
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(FlushIntervalMs);
    connect(&flushTimer_, &QTimer::timeout, this, &LogListView::flushNow);
}

void LogListView::appendLine(const std::string& line)
{
    model_.queueLine(line);
    // Started only when idle, so a burst of lines flushes 40 ms after its first line instead of
    // being put off by each new one.
    if (!flushTimer_.isActive())
        flushTimer_.start();
}

void LogListView::flushNow()
{
    // Stopped so a direct call does not leave a pending tick that would flush again.
    flushTimer_.stop();
    // Follow the newest line only when the user has not scrolled away from it.
    const bool following = atBottom();
    if (model_.flush() && following)
        scrollToBottom();
}

bool LogListView::atBottom() const
{
    const QScrollBar* bar = verticalScrollBar();
    // Within one pixel of the maximum counts as the bottom.
    return bar->value() >= bar->maximum() - 1;
}

// A list that showed the newest line keeps showing it when the window grows
// or shrinks (maximised, restored, a splitter moved).
void LogListView::resizeEvent(QResizeEvent* event)
{
    // Measured before the base resize changes the scroll range.
    const bool following = atBottom();
    QListView::resizeEvent(event);
    if (following)
        scrollToBottom();
}

void LogListView::setColors(const skins::StatusListValues& colors)
{
    // Relies on the constructor having installed a LogLineDelegate. The Base colour fills the area
    // below the last row, and the viewport update repaints the rows in the new colours.
    static_cast<LogLineDelegate*>(itemDelegate())->colors = colors;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(colors.background));
    setPalette(pal);
    viewport()->update();
}

}  // namespace workspace
