/*
 * Paints the rows of a PaneModel that are in view, and turns mouse, key and drag events into
 * selection changes in the model and into signals to the window. The vertical scroll bar's value
 * is the first visible row, moving one row per step. The horizontal bar has a range only while
 * descriptions are shown, and its value feeds LayOutPaneColumns as the scroll position. Selection
 * and focus live in the model. The view itself keeps only anchor_ for Shift ranges,
 * clickPendingRow_ for a click on the selection that is settled later, and the type-to-find
 * prefix. Each drop is decided by the window through dragQuery.
 */
#include "workspace/PaneListView.h"

#include "listings/PaneModel.h"
#include "platform/CodePage.h"
#include "workspace/Icons.h"
#include "workspace/NameWidths.h"
#include "workspace/PaneColumns.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <array>
#include <utility>

namespace workspace {
namespace {

QColor toQColor(skins::Color c) { return QColor(skins::ColorRed(c), skins::ColorGreen(c), skins::ColorBlue(c)); }

}  // namespace

QFont PaneListView::ListFont()
{
    // The lists' rows are 16 pixels high: an 11-pixel Arial-like face fits
    // them with its descenders and leaves the columns their widths.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    return f;
}

PaneListView::PaneListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFont(ListFont());
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBarPolicy();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Column x positions depend on the horizontal scroll position, so every change of it repaints
    // the view.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // Started here so that the first findByPrefix has a valid elapsed time to compare.
    findClock_.start();
}

void PaneListView::setModel(kiv::PaneModel* model)
{
    model_ = model;
    modelReset();
}

void PaneListView::modelReset()
{
    // Row numbers from the previous listing no longer name the same entries, so the Shift anchor
    // is dropped.
    anchor_ = -1;
    updateScrollBars();
    // A focus beyond the new count is cleared; for example, focus 12 in a 5-row listing becomes
    // -1, which ensureVisible ignores.
    if (model().focused() >= model().count())
        model().setFocused(-1);
    // A fresh listing has no focus; one the session focused (a new or renamed
    // entry) is scrolled into view.
    ensureVisible(model().focused());
    viewport()->update();
}

void PaneListView::setActivePane(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    viewport()->update();
}

void PaneListView::setColors(const skins::DirListValues& colors)
{
    colors_ = colors;
    viewport()->update();
}

void PaneListView::setNameWidth(int width)
{
    nameWidth_ = width;
    viewport()->update();
}

void PaneListView::setDescriptionsShown(bool shown)
{
    descriptions_ = shown;
    setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The range is 0 to 100 steps. At DescriptionShift's ten pixels per step, that is up to 1000
    // pixels of sideways shift.
    horizontalScrollBar()->setRange(0, shown ? 100 : 0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

int PaneListView::firstVisibleRow() const { return verticalScrollBar()->value(); }
// At least one row, even in a viewport lower than 16 pixels, so paging and the scroll range stay
// sensible. A height of 100 gives 6 rows.
int PaneListView::visibleRows() const { return std::max(1, viewport()->height() / RowHeight); }

int PaneListView::rowAt(int y) const
{
    // For example, with first row 10, y = 40 gives row 12. A y past the last entry gives -1.
    const int row = firstVisibleRow() + y / RowHeight;
    return row >= 0 && row < model().count() ? row : -1;
}

void PaneListView::updateScrollBars()
{
    verticalScrollBar()->setPageStep(visibleRows());
    // The maximum keeps the last page full: 50 entries with 20 visible give a range of 0 to 30.
    verticalScrollBar()->setRange(0, std::max(0, model().count() - visibleRows()));
}

void PaneListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PaneListView::ensureVisible(int row)
{
    if (row < 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls as little as needed. With value 0 and 20 visible rows, row 25 sets the value to 6,
    // making it the bottom row.
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + visibleRows())
        bar->setValue(row - visibleRows() + 1);
}

void PaneListView::setStale(bool stale)
{
    if (stale_ == stale)
        return;
    stale_ = stale;
    viewport()->update();
}

void PaneListView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), toQColor(colors_.background));
    const int first = firstVisibleRow();
    // The +1 paints the partly visible row at the bottom; the count caps it.
    const int last = std::min(model().count(), first + visibleRows() + 1);
    for (int row = first; row < last; ++row)
        paintRow(p, row, (row - first) * RowHeight);
}

void PaneListView::paintRow(QPainter& p, int row, int top)
{
    const int w = viewport()->width();
    const bool selected = model().isSelected(row);
    const QRect rect(0, top, w, RowHeight);
    // In an inactive pane, selected rows keep the normal background and differ only by text colour
    // and underline.
    p.fillRect(rect, toQColor(selected && active_ ? colors_.selBackground : colors_.background));
    QColor ink = toQColor(selected ? colors_.selText : colors_.text);
    if (stale_) {
        // Half way to the background: still readable, plainly not current.
        const QColor back = toQColor(selected && active_ ? colors_.selBackground : colors_.background);
        // Each channel is averaged; black ink on a white background becomes (127, 127, 127).
        ink = QColor((ink.red() + back.red()) / 2, (ink.green() + back.green()) / 2, (ink.blue() + back.blue()) / 2);
    }
    p.setPen(ink);
    PaneColumnsInput in;
    in.remotePane = model().pane() == kiv::RemotePane;
    in.style = model().systemType() == kiv::WindowsSystem ? ListingStyle::Windows : ListingStyle::Unix;
    in.nameWidth = nameWidth_;
    in.listWidth = w;
    in.descriptionsShown = descriptions_;
    in.scrollPosition = horizontalScrollBar()->value();
    // The layout is computed again for every row from the same inputs, so all rows of one paint
    // share it.
    const PaneColumnsLayout c = LayOutPaneColumns(in);

    const int kind = model().PaneItemKind(row);
    // The kind is clamped to 0–13 before its icon is looked up; a link then gets icon 0 drawn over
    // it.
    p.drawPixmap(c.iconX, top, PaneIcon(PaneIconOfKind(std::clamp(kind, 0, 13))));
    if (model().isLink(row))
        p.drawPixmap(c.iconX, top, PaneIcon(0));

    QFont nameFont = font();
    nameFont.setUnderline(selected);
    p.setFont(nameFont);
    const QString name = ShownName(model().PaneItemName(row));
    const QFontMetrics fm(nameFont);
    // Every text keeps to its own room, however long a server makes it. The
    // name ends where the first column after it needs its room; a column
    // drawn to the left of its x reaches back to where the one before it
    // ends, one drawn to the right of it up to where the next one begins.
    const std::array<const ColumnPlace*, 4> columns = {&c.size, &c.date, &c.rights, &c.description};
    constexpr int Gap = 4;
    // The assumed reach of a column's text to the left of its x: 80 pixels for a right-aligned
    // column, 10 for a left-aligned one.
    auto leftEdge = [](const ColumnPlace& col) { return col.anchor == ColumnAnchor::End ? col.x - 80 : col.x - 10; };
    auto nextStart = [&](size_t index) {
        for (size_t next = index + 1; next < columns.size(); ++next)
            if (columns[next]->shown)
                return leftEdge(*columns[next]);
        return w + 4000;  // the last column may run past the edge, into what scrolls
    };
    // The name runs up to the first shown column's left edge, or up to the list's width when no
    // column is shown.
    int boundary = w;
    for (const ColumnPlace* col : columns)
        if (col->shown) {
            boundary = leftEdge(*col);
            break;
        }
    // The name always gets at least 20 pixels, even when the columns crowd it.
    const int nameRoom = std::max(boundary - c.nameX, 20);
    p.drawText(QRect(c.nameX, top, nameRoom, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(name, Qt::ElideRight, nameRoom));
    p.setFont(font());
    auto textOf = [&](size_t column) {
        switch (column) {
        case 0: return ShownName(model().PaneItemSize(row));
        // Runs of blanks in a date (MS-DOS dates have two) are drawn as one.
        case 1: return ShownName(model().PaneItemDate(row)).simplified();
        case 2: return ShownName(model().PaneItemRights(row));
        default: return ShownName(model().PaneItemDescription(row));
        }
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnPlace& place = *columns[i];
        if (!place.shown)
            continue;
        const QString text = textOf(i);
        if (place.anchor == ColumnAnchor::End) {
            // A right-aligned text takes the space from the previous text's end (plus Gap) to its
            // x, elided at the left so that its end stays. For example, boundary 150 and x 230
            // give 80 pixels.
            const int room = std::max(place.x - boundary, 20);
            p.drawText(QRect(place.x - room, top, room, RowHeight), Qt::AlignRight | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(text, Qt::ElideLeft, room));
            boundary = place.x + Gap;
        } else {
            // A left-aligned text runs up to the next shown column's left edge, elided at the
            // right.
            const int room = std::max(nextStart(i) - place.x, 20);
            p.drawText(QRect(place.x, top, room, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, room));
            boundary = place.x + room + Gap;
        }
    }
    // The dotted frame shows only while this list has the keyboard focus.
    if (row == model().focused() && hasFocus()) {
        p.setPen(QPen(toQColor(colors_.text), 1, Qt::DotLine));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// ---- selection ----

void PaneListView::setFocusedRow(int row, bool selectOnly)
{
    // Rows outside the listing are ignored without a change.
    if (row < 0 || row >= model().count())
        return;
    if (selectOnly)
        selectAlone(row);
    model().setFocused(row);
    ensureVisible(row);
    viewport()->update();
}

void PaneListView::selectRange(int from, int to)
{
    model().clearSelection();
    // Inclusive in either direction. anchor_ is left as it is, so further Shift moves extend from
    // the same row.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        model().setSelected(i, true);
}

void PaneListView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // The pane becomes the active one even while its window has not got the
    // keyboard yet (the focus then follows when it has).
    emit gotFocus();
    const int row = rowAt(event->position().toPoint().y());
    pressPos_ = event->position().toPoint();
    // Recorded before the selection changes, so that release and drag can tell a press on an
    // existing selection.
    pressedOnSelection_ = row >= 0 && model().isSelected(row);
    if (event->button() == Qt::RightButton) {
        // A right press on an unselected row selects it alone; on a selected row the selection
        // stays, so the menu acts on all of it.
        if (row >= 0 && !model().isSelected(row))
            setFocusedRow(row, true);
        emit menuRequested(event->globalPosition().toPoint());
        return;
    }
    if (row < 0)
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Shift with no anchor yet falls through to the Ctrl or plain handling.
    if (mods & Qt::ShiftModifier && anchor_ >= 0) {
        selectRange(anchor_, row);
    } else if (mods & Qt::ControlModifier) {
        model().setSelected(row, !model().isSelected(row));
        anchor_ = row;
    } else if (!pressedOnSelection_) {
        selectAlone(row);
    } else {
        // A press on the selection may start dragging all of it; a plain
        // click that ends without a drag selects the one entry (on release).
        clickPendingRow_ = row;
    }
    model().setFocused(row);
    viewport()->update();
}

void PaneListView::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken and cleared at once, so a release that returns early still cancels the pending click.
    const int row = std::exchange(clickPendingRow_, -1);
    if (event->button() != Qt::LeftButton || row < 0 || row >= model().count())
        return;
    // The deferred click counts only when the release lands on the row that was pressed.
    if (rowAt(event->position().toPoint().y()) != row)
        return;
    selectAlone(row);
    viewport()->update();
}

void PaneListView::selectAlone(int row)
{
    model().clearSelection();
    model().setSelected(row, true);
    anchor_ = row;
}

void PaneListView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts only with the left button held and something selected, once the pointer has
    // moved the platform's drag distance from the press.
    if (!(event->buttons() & Qt::LeftButton) || model().selectedCount() == 0)
        return;
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared so that the release after the drag does not shrink the selection to one row.
    clickPendingRow_ = -1;
    if (startDrag)
        startDrag();
}

void PaneListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    clickPendingRow_ = -1;
    if (row < 0 || event->button() != Qt::LeftButton)
        return;
    // A double-click on an unselected row selects it alone; on a selected row the selection is
    // kept.
    setFocusedRow(row, !model().isSelected(row));
    emit activated(row);
}

void PaneListView::keyPressEvent(QKeyEvent* event)
{
    const int count = model().count();
    const int focused = model().focused();
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    auto moveTo = [&](int row) {
        // In an empty list, the clamp gives 0 and the next line returns before anything happens.
        row = std::clamp(row, 0, std::max(count - 1, 0));
        if (count == 0)
            return;
        if (extend && anchor_ >= 0) {
            selectRange(anchor_, row);
            model().setFocused(row);
            ensureVisible(row);
            viewport()->update();
        } else {
            setFocusedRow(row, true);
        }
    };
    switch (event->key()) {
    case Qt::Key_Up: moveTo(focused - 1); return;
    case Qt::Key_Down: moveTo(focused + 1); return;
    // Pages by the visible row count; focus 30 with 20 visible rows moves to 10.
    case Qt::Key_PageUp: moveTo(focused - visibleRows()); return;
    case Qt::Key_PageDown: moveTo(focused + visibleRows()); return;
    case Qt::Key_Home: moveTo(0); return;
    case Qt::Key_End: moveTo(count - 1); return;
    case Qt::Key_Space:
        if (focused >= 0) {
            model().setSelected(focused, !model().isSelected(focused));
            viewport()->update();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focused >= 0)
            emit activated(focused);
        return;
    case Qt::Key_Menu: openMenuFromKeyboard(); return;
    case Qt::Key_F10:
        // Only Shift alone opens the menu; any other F10 goes on to the default handling below.
        if (event->modifiers() == Qt::ShiftModifier) {
            openMenuFromKeyboard();
            return;
        }
        break;
    case Qt::Key_Backspace: emit parentRequested(); return;
    case Qt::Key_Delete: emit deleteRequested(); return;
    default: break;
    }
    const QString text = event->text();
    // The mask keys are checked first, so they never start a type-to-find search.
    if (text == QLatin1String("+") || text == QLatin1String("-") || text == QLatin1String("*")) {
        emit maskKey(text.at(0).toLatin1());
        return;
    }
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        findByPrefix(text);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// The pop-up menu opens at the focused entry (or the list's corner).
void PaneListView::openMenuFromKeyboard()
{
    const int row = model().focused();
    int y = 0;
    if (row >= 0) {
        ensureVisible(row);
        if (!model().isSelected(row))
            setFocusedRow(row, true);
        // The middle of the focused row, measured from the viewport's top after it has been
        // scrolled into view.
        y = (row - firstVisibleRow()) * RowHeight + RowHeight / 2;
    }
    // With no focused row, the menu opens at (30, 0) of the viewport.
    emit menuRequested(viewport()->mapToGlobal(QPoint(30, std::max(y, 0))));
}

void PaneListView::findByPrefix(const QString& text)
{
    // Keys typed within FindPauseMs of each other extend the prefix: "d" then "o" search for "do".
    // A longer pause starts a new one. With no match, the focus stays where it is.
    if (findClock_.elapsed() > FindPauseMs)
        findPrefix_.clear();
    findClock_.restart();
    findPrefix_ += text;
    for (int row = 0; row < model().count(); ++row) {
        if (platform::decodeFileName(model().PaneItemName(row)).startsWith(findPrefix_, Qt::CaseInsensitive)) {
            setFocusedRow(row, true);
            return;
        }
    }
}

void PaneListView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Gaining focus focuses the first row when no row has focus yet.
    if (model().focused() < 0 && model().count() > 0)
        model().setFocused(0);
    emit gotFocus();
    viewport()->update();
}

void PaneListView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Repaints so that the dotted focus frame disappears.
    viewport()->update();
}

// ---- drops ----

// Drag-over and drop ask the window the same question.
bool PaneListView::takeDrop(QDropEvent* event)
{
    bool accept = false;
    // The answer comes back through the bool reference, so the receiver must run directly in this
    // call.
    emit dragQuery(event->mimeData(), accept);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
    return accept;
}

void PaneListView::dragEnterEvent(QDragEnterEvent* event) { takeDrop(event); }

void PaneListView::dragMoveEvent(QDragMoveEvent* event) { takeDrop(event); }

void PaneListView::dropEvent(QDropEvent* event)
{
    // dropped is emitted only when the window accepted the data.
    if (takeDrop(event))
        emit dropped(event->mimeData());
}

}  // namespace workspace
