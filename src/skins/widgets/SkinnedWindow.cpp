/*
 * Draws a frameless top-level window's chrome from the current skin and lets the user move and
 * size the window through it. From top to bottom the window stacks the header, an optional top
 * area, the body between left and right borders, and a bottom bar. layoutChrome places the top
 * area and body, and the paint methods fill the rest, all from measures read fresh from the theme.
 * Window 0 gets the multi-field status bar, other numbers a simple bar with one field. A press on
 * the chrome sets press_ and the press fields that the move and release handlers then read.
 */
#include "skins/widgets/SkinnedWindow.h"

#include "skins/widgets/ChromeGeometry.h"
#include "skins/widgets/SkinTheme.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace skins {

namespace {

// The gap kept between a status field's text and the next field's text.
constexpr int FieldGap = 12;

// Cuts frame index from a strip of equal-width frames laid side by side; index 2 with width 16
// gives x 32 to 47.
QRect imagePart(int index, int width, int height) { return QRect(index * width, 0, width, height); }

}  // namespace

SkinnedWindow::SkinnedWindow(int number, SkinTheme& theme, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), number_(number), theme_(theme), body_(new QWidget(this))
{
    setObjectName(QStringLiteral("skinnedWindow%1").arg(number));
    body_->setObjectName(QStringLiteral("body"));
    setMouseTracking(true);
    connect(&theme_, &SkinTheme::changed, this, &SkinnedWindow::applySkin);
    // Every child inherits the skin's arrow rather than whatever sizing cursor
    // the chrome shows at the moment.
    body_->setCursor(theme_.cursor(CursorSlot::Arrow));
    // Measured once here so the window has a chrome-aware minimum before the first skin change.
    measure();
}

// The minimum is a 40x20 body plus the chrome, at least 120 wide; e.g. borders 4 and 4, header 20
// and bar 18 give 48x58, raised to 120x58.
void SkinnedWindow::measure()
{
    // Only ever raised here: the owner may ask for a larger minimum of its own.
    setMinimumSize(minimumSize().expandedTo(windowSizeForBody(QSize(40, 20)).expandedTo(QSize(120, 0))));
    layoutChrome();
}

void SkinnedWindow::setTopArea(QWidget* area)
{
    // Setting the same area again does nothing, so it is not hidden and shown again.
    if (topArea_ == area)
        return;
    // The previous area is only hidden, not deleted or reparented.
    if (topArea_)
        topArea_->hide();
    topArea_ = area;
    if (area) {
        area->setParent(this);
        // An area that already has its own cursor keeps it.
        if (!area->testAttribute(Qt::WA_SetCursor))
            area->setCursor(theme_.cursor(CursorSlot::Arrow));
        area->show();
    }
    measure();
    update();
}

void SkinnedWindow::setCaption(const QString& caption)
{
    caption_ = caption;
    setWindowTitle(caption);
    update(headerRect());
}

void SkinnedWindow::SetHint(int field, const QString& text, bool repaint)
{
    hints_[field] = text;
    if (repaint)
        update(bottomBarRect());
}

void SkinnedWindow::SetHintAlert(int field, bool alert)
{
    // When the set already matches, there is no repaint for repeated calls with the same state.
    if (alert == alertFields_.contains(field))
        return;
    if (alert)
        alertFields_.insert(field);
    else
        alertFields_.remove(field);
    update(bottomBarRect());
}

bool SkinnedWindow::activeLook() const { return isActiveWindow(); }

int SkinnedWindow::headerHeight() const { return std::max(0, theme_.values().header.height); }
int SkinnedWindow::leftBorderWidth() const { return std::max(0, theme_.values().border.lWidth); }
int SkinnedWindow::rightBorderWidth() const { return std::max(0, theme_.values().border.rWidth); }

int SkinnedWindow::bottomBarHeight() const
{
    const SkinValues& v = theme_.values();
    // Window 0 uses the main status bar's height, every other number the simple bar's.
    return std::max(0, number_ == 0 ? v.statusBar.height : v.simpleStatusBar.height);
}

void SkinnedWindow::fitToContent()
{
    if (!body_->layout())
        return;
    // Each descendant reports a changed size hint and each nested layout is invalidated before the
    // body's layout is activated, so every level recomputes.
    for (QWidget* w : body_->findChildren<QWidget*>()) {
        w->updateGeometry();
        if (QLayout* inner = w->layout())
            inner->invalidate();
    }
    body_->layout()->invalidate();
    body_->layout()->activate();
    // The larger of the layout's hint and minimum plus the chrome becomes a fixed size, so minimum
    // and maximum are equal afterwards.
    setFixedSize(windowSizeForBody(body_->layout()->sizeHint().expandedTo(body_->layout()->minimumSize())));
}

QSize SkinnedWindow::windowSizeForBody(QSize bodySize) const
{
    // Uses the top area's size hint, not its current height, so the result does not depend on an
    // earlier layout.
    const int top = topArea_ ? topArea_->sizeHint().height() : 0;
    return QSize(bodySize.width() + leftBorderWidth() + rightBorderWidth(),
                 bodySize.height() + headerHeight() + top + bottomBarHeight());
}

void SkinnedWindow::applySkin()
{
    body_->setCursor(theme_.cursor(CursorSlot::Arrow));
    measure();
    update();
}

void SkinnedWindow::headerClose() { close(); }
void SkinnedWindow::headerMinimize() { showMinimized(); }

void SkinnedWindow::headerMaximizeOrRestore()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

bool SkinnedWindow::movableByHeader() const { return !isMaximized(); }
bool SkinnedWindow::sizable() const { return number_ == 0 || number_ == 8; }

QRect SkinnedWindow::headerRect() const { return QRect(0, 0, width(), headerHeight()); }

QRect SkinnedWindow::bottomBarRect() const
{
    const int h = bottomBarHeight();
    return QRect(0, height() - h, width(), h);
}

void SkinnedWindow::layoutChrome()
{
    // Stacks downward from the header: the top area takes its hinted height, then the body fills
    // what is left above the bottom bar between the borders.
    int top = headerHeight();
    if (topArea_) {
        const int h = topArea_->sizeHint().height();
        topArea_->setGeometry(0, top, width(), h);
        top += h;
    }
    const int l = leftBorderWidth(), r = rightBorderWidth();
    // Widths and heights are clamped to 0, so a window smaller than its chrome gets an empty body
    // instead of a negative size.
    body_->setGeometry(l, top, std::max(0, width() - l - r), std::max(0, height() - top - bottomBarHeight()));
}

void SkinnedWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChrome();
}

// ---- painting ----

void SkinnedWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Header, borders and bottom bar cover separate rectangles, so their order does not matter;
    // the body and top area paint themselves.
    paintHeader(p);
    paintBorders(p);
    paintBottomBar(p);
}

void SkinnedWindow::paintHeader(QPainter& p)
{
    const HeaderValues& h = theme_.values().header;
    const QRect area = headerRect();
    if (area.isEmpty())
        return;
    const bool active = activeLook();
    const QImage face = theme_.bitmap(active ? h.activeBitmap : h.passiveBitmap);
    if (face.isNull())
        p.fillRect(area, SkinTheme::color(active ? h.backgroundActiveColor : h.backgroundPassiveColor));
    else
        PaintThreeSlice(p, face, h.slices, area);

    // Buttons first: the caption is kept clear of them.
    QList<HeaderHit> shown{HeaderHit::Close};
    // Close is always shown; minimize and maximize only for windows where HasSizeButtons holds.
    if (HasSizeButtons(number_))
        shown << HeaderHit::Minimize << HeaderHit::Maximize;
    const QImage system = WithTransparentColor(theme_.bitmap(h.systemBitmap), theme_.values().transparentColor);
    // Start as an empty span so that after the loop buttonsRight > buttonsLeft only if some button
    // covers at least one pixel.
    int buttonsLeft = area.width(), buttonsRight = 0;
    for (HeaderHit which : shown) {
        const QRect r = HeaderButtonRect(h, which, area.width());
        buttonsLeft = std::min(buttonsLeft, r.left());
        buttonsRight = std::max(buttonsRight, r.right() + 1);
        int index = 0;  // close, minimize, restore, maximize
        if (which == HeaderHit::Minimize)
            index = 1;
        else if (which == HeaderHit::Maximize)
            index = (isMaximized() || isMinimized()) ? 2 : 3;
        // The strip must hold index + 1 frames; e.g. maximize (index 3) with 16-pixel buttons
        // needs a bitmap at least 64 wide.
        if (!system.isNull() && system.width() >= (index + 1) * h.buttonsWidth) {
            p.drawImage(r.topLeft(), system, imagePart(index, h.buttonsWidth, h.buttonsHeight));
        } else {
            // No usable bitmap: a plain framed box with a mark, in the caption colour.
            const QColor ink = SkinTheme::color(active ? h.activeColor : h.passiveColor);
            p.save();
            p.setPen(ink);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            // The mark is inset 4 pixels: a cross for close, a bottom line for minimize, a box for
            // maximize and restore.
            const QRect m = r.adjusted(4, 4, -5, -5);
            if (index == 0) {
                p.drawLine(m.topLeft(), m.bottomRight());
                p.drawLine(m.topRight(), m.bottomLeft());
            } else if (index == 1) {
                p.drawLine(m.bottomLeft(), m.bottomRight());
            } else {
                p.drawRect(m);
            }
            p.restore();
        }
    }

    if (caption_.isEmpty())
        return;
    const QFont font = theme_.font(h.font, SkinTheme::FontUnit::Points);
    const QFontMetrics fm(font);
    // A caption too long for the header is shortened rather than run under the
    // buttons; the buttons sit at one end (or in the middle), so keep clear of
    // the side they take on both ends when centred.
    int room = area.width();
    // Buttons count as on the right when their left edge is past the middle; e.g. width 300 and
    // buttons 250 to 296 give taken 50, so centred room is 300 - 2*54 = 192, left room 246 -
    // captionX, right room 242.
    if (buttonsRight > buttonsLeft) {
        const bool buttonsRightSide = buttonsLeft > area.width() / 2;
        const int taken = buttonsRightSide ? area.width() - buttonsLeft : buttonsRight;
        switch (h.align) {
        case Alignment::Center:
            room = area.width() - 2 * (taken + 4);
            break;
        case Alignment::Left:
            room = (buttonsRightSide ? buttonsLeft : area.width()) - 4 - std::max(0, h.captionX);
            break;
        case Alignment::Right:
            room = buttonsRightSide ? buttonsLeft - 8 : area.width() - taken - 8;
            break;
        }
    }
    // Elided only when the full caption does not fit, so short captions keep their exact text.
    const QString text = fm.horizontalAdvance(caption_) > room
                             ? fm.elidedText(caption_, Qt::ElideRight, std::max(0, room))
                             : caption_;
    const int textWidth = fm.horizontalAdvance(text);
    const int textHeight = fm.height();
    // HeaderCaptionLeft places the text per the skin's alignment; only a right-aligned caption is
    // moved, and only if it would reach into the buttons.
    int left = HeaderCaptionLeft(h, area.width(), textWidth);
    // A right-aligned caption is kept left of the buttons it would cover.
    if (h.align == Alignment::Right && buttonsRight > buttonsLeft && left + textWidth > buttonsLeft - 4
        && left < buttonsRight)
        left = buttonsLeft - 4 - textWidth;
    // captionY is the caption's vertical centre; e.g. a 15-pixel font gives lround(7.5) = 8, so
    // the text starts at captionY - 8.
    const int top = h.captionY - static_cast<int>(std::lround(textHeight / 2.0));
    // With clearBackground the caption gets a plain backing widened by spacing on each side, over
    // the header bitmap.
    if (h.clearBackground)
        p.fillRect(QRect(left - h.spacing, top, textWidth + 2 * h.spacing, textHeight),
                   SkinTheme::color(active ? h.backgroundActiveColor : h.backgroundPassiveColor));
    p.setFont(font);
    p.setPen(SkinTheme::color(active ? h.activeColor : h.passiveColor));
    p.drawText(QRect(left, top, textWidth, textHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void SkinnedWindow::paintBorders(QPainter& p)
{
    const BorderValues& b = theme_.values().border;
    const int top = headerHeight() + (topArea_ ? topArea_->height() : 0);
    const int boxHeight = height() - top - bottomBarHeight();
    if (boxHeight <= 0)
        return;
    const QRect left(0, top, leftBorderWidth(), boxHeight);
    const QRect right(width() - rightBorderWidth(), top, rightBorderWidth(), boxHeight);
    const QImage border = theme_.bitmap("Border.bmp");
    // Falls back to a flat fill when the border bitmap is missing, its tile height is not
    // positive, or it is too narrow for both strips: the left strip is columns 0 to lWidth-1, the
    // right strip the next rWidth.
    if (border.isNull() || b.height <= 0 || border.width() < b.lWidth + b.rWidth) {
        const QColor fill = SkinTheme::color(activeLook() ? theme_.values().header.backgroundActiveColor
                                                          : theme_.values().header.backgroundPassiveColor);
        p.fillRect(left, fill);
        p.fillRect(right, fill);
        return;
    }
    // One extra tile covers the remainder; e.g. 100 pixels with 30-pixel tiles draws 4 tiles, the
    // last cut by the clip rectangle.
    const int count = boxHeight / b.height + 1;
    p.save();
    p.setClipRect(left);
    for (int i = 0; i < count; ++i)
        p.drawImage(QPoint(left.x(), top + i * b.height), border, QRect(0, 0, b.lWidth, b.height));
    p.setClipRect(right);
    for (int i = 0; i < count; ++i)
        p.drawImage(QPoint(right.x(), top + i * b.height), border, QRect(b.lWidth, 0, b.rWidth, b.height));
    p.restore();
}

void SkinnedWindow::paintBottomBar(QPainter& p)
{
    const SkinValues& v = theme_.values();
    const QRect bar = bottomBarRect();
    if (bar.isEmpty())
        return;
    const bool main = number_ == 0;
    const QImage face = theme_.bitmap(main ? "StatusBar.bmp" : "SimpleStatusBar.bmp");
    if (face.isNull())
        p.fillRect(bar, SkinTheme::color(v.dialogs.textBackground));
    else
        PaintThreeSlice(p, face, main ? v.statusBar.slices : v.simpleStatusBar.slices, bar);

    auto drawField = [&](const FontSpec& spec, Color color, int x, int y, int right, const QString& text) {
        if (text.isEmpty())
            return;
        const QFont font = theme_.font(spec, SkinTheme::FontUnit::Pixels);
        const QFontMetrics fm(font);
        // room is clamped, so a field whose end lies left of its start draws nothing but "..." or
        // nothing.
        const int room = std::max(0, right - x);
        const QString shown = fm.horizontalAdvance(text) > room ? fm.elidedText(text, Qt::ElideRight, room) : text;
        p.setFont(font);
        p.setPen(SkinTheme::color(color));
        p.drawText(QRect(bar.x() + x, bar.y() + y, room, fm.height()), Qt::AlignLeft | Qt::AlignTop, shown);
    };
    if (main) {
        const auto& fields = v.statusBar.fields;
        for (int i = 0; i < StatusFieldCount; ++i) {
            // Each field ends short of the next field to its right, the last at
            // the bar's right slice.
            int right = bar.width() - std::max(0, v.statusBar.slices.width3);
            // The nearest field starting further right ends this one FieldGap before its text;
            // e.g. fields at x 10, 200 and 400 give field 0 the range 10 to 188.
            for (int j = 0; j < StatusFieldCount; ++j)
                if (fields[j].textX > fields[i].textX)
                    right = std::min(right, fields[j].textX - FieldGap);
            // An alerted field takes the status list's error colour in place of its own.
            const Color color = hintAlert(i) ? v.statusList.error : fields[i].color;
            drawField(fields[i].font, color, fields[i].textX, fields[i].textY, right, hint(i));
        }
    } else {
        const SimpleStatusBarValues& s = v.simpleStatusBar;
        // The simple bar ends half its left inset from the right; e.g. width 400 and textX 10 give
        // a right end of 394.
        drawField(s.font, s.fontColor, s.textX, s.textY, bar.width() - s.textX / 2 - 1, hint(barField()));
    }
}

// ---- moving and sizing ----

Qt::Edges SkinnedWindow::sizingEdgesAt(QPoint pos) const
{
    // Non-sizable and maximized windows never offer sizing edges, so the hover cursor stays the
    // arrow.
    if (!sizable() || isMaximized())
        return {};
    // On the main window the status bar decides by zone, and a point in the bar never falls
    // through to the border test.
    if (number_ == 0 && bottomBarRect().contains(pos)) {
        switch (StatusBarZone(bottomBarRect().size(), pos - bottomBarRect().topLeft())) {
        case BarZone::Bottom:
            return Qt::BottomEdge;
        case BarZone::BottomLeft:
            return Qt::BottomEdge | Qt::LeftEdge;
        case BarZone::BottomRight:
            return Qt::BottomEdge | Qt::RightEdge;
        case BarZone::None:
            return {};
        }
    }
    const int top = headerHeight() + (topArea_ ? topArea_->height() : 0);
    // Borders size only in the band between the top area and the bottom bar; header and top area
    // never start a resize.
    if (pos.y() < top || pos.y() >= height() - bottomBarHeight())
        return {};
    if (pos.x() < leftBorderWidth())
        return Qt::LeftEdge;
    if (pos.x() >= width() - rightBorderWidth())
        return Qt::RightEdge;
    return {};
}

void SkinnedWindow::updateHoverCursor(QPoint pos)
{
    CursorSlot slot = CursorSlot::Arrow;
    const Qt::Edges edges = sizingEdgesAt(pos);
    // Bottom edge alone maps to the vertical cursor, bottom corners to the diagonal one, side
    // borders to the horizontal one; otherwise the close button shows its own cursor.
    if (edges == Qt::BottomEdge)
        slot = CursorSlot::SizeNS;
    else if (edges == (Qt::BottomEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        slot = CursorSlot::Size;
    else if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
        slot = CursorSlot::SizeWE;
    else if (headerRect().contains(pos)
             && HeaderHitTest(theme_.values().header, number_, width(), pos) == HeaderHit::Close)
        slot = CursorSlot::Close;
    setCursor(theme_.cursor(slot));
}

void SkinnedWindow::startMoveOrFallback(QPoint globalPos)
{
    QWindow* handle = windowHandle();
    // When the platform takes over the drag, press_ is reset so later move events are not also
    // applied here.
    if (handle && handle->startSystemMove()) {
        press_ = Press::None;
        return;
    }
    // No window manager that moves for us (offscreen, bare X): follow the mouse.
    selfMoving_ = true;
    // Self-moving places the window at its press position plus the mouse's travel since the press.
    move(pressGeometry_.topLeft() + (globalPos - pressGlobal_));
}

void SkinnedWindow::startResizeOrFallback(Qt::Edges edges, QPoint globalPos)
{
    QWindow* handle = windowHandle();
    if (handle && handle->startSystemResize(edges)) {
        press_ = Press::None;
        return;
    }
    selfResizing_ = true;
    resizeEdges_ = edges;
    // The fallback resize measures from the point and geometry at the moment it starts.
    pressGlobal_ = globalPos;
    pressGeometry_ = geometry();
}

void SkinnedWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Stored for every left press, so both move and resize start from this press.
    pressGlobal_ = event->globalPosition().toPoint();
    pressGeometry_ = geometry();
    // A press on the header never reaches the base handler, whether it hits a button, starts a
    // move or does nothing.
    if (headerRect().contains(pos)) {
        const HeaderHit hit = HeaderHitTest(theme_.values().header, number_, width(), pos);
        if (hit != HeaderHit::None) {
            press_ = Press::HeaderButton;
            pressedButton_ = static_cast<int>(hit);
        } else if (movableByHeader()) {
            press_ = Press::Header;  // the move starts with the first drag
        }
        return;
    }
    const Qt::Edges edges = sizingEdgesAt(pos);
    if (edges) {
        press_ = Press::Resize;
        startResizeOrFallback(edges, pressGlobal_);
        return;
    }
    QWidget::mousePressEvent(event);
}

void SkinnedWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (press_ == Press::Header && (event->buttons() & Qt::LeftButton)) {
        // Nothing happens until the mouse has actually moved, so a plain click on the header never
        // starts a move.
        if (selfMoving_)
            move(pressGeometry_.topLeft() + (global - pressGlobal_));
        else if (global != pressGlobal_)
            startMoveOrFallback(global);
        return;
    }
    if (press_ == Press::Resize && selfResizing_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = global - pressGlobal_;
        QRect g = pressGeometry_;
        const QSize minimum = minimumSize();
        // Each dragged edge stops where the window would go below minimumSize; right and bottom
        // are inclusive, hence the -1, e.g. left 100 and minimum width 120 keep right at 219 or
        // more.
        if (resizeEdges_ & Qt::LeftEdge)
            g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - minimum.width()));
        if (resizeEdges_ & Qt::RightEdge)
            g.setRight(std::max(g.right() + d.x(), g.left() + minimum.width() - 1));
        if (resizeEdges_ & Qt::BottomEdge)
            g.setBottom(std::max(g.bottom() + d.y(), g.top() + minimum.height() - 1));
        setGeometry(g);
        return;
    }
    // The hover cursor is updated only when no press is active, so a drag keeps its cursor.
    if (press_ == Press::None)
        updateHoverCursor(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void SkinnedWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // All press state is cleared first, so any release ends a drag whatever the button.
    const Press was = press_;
    press_ = Press::None;
    selfMoving_ = false;
    selfResizing_ = false;
    if (event->button() != Qt::LeftButton || was != Press::HeaderButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A header button acts when the mouse is let go over the button it went down on.
    const HeaderHit hit = HeaderHitTest(theme_.values().header, number_, width(), event->position().toPoint());
    // Releasing over another button or off the buttons does nothing, so dragging away cancels the
    // click.
    if (static_cast<int>(hit) != pressedButton_)
        return;
    switch (hit) {
    case HeaderHit::Close:
        headerClose();
        break;
    case HeaderHit::Minimize:
        headerMinimize();
        break;
    case HeaderHit::Maximize:
        headerMaximizeOrRestore();
        break;
    case HeaderHit::None:
        break;
    }
}

void SkinnedWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Every window with a maximise button maximises and restores on a
    // double-click of its title bar.
    if (HasSizeButtons(number_) && event->button() == Qt::LeftButton && headerRect().contains(pos)
        && HeaderHitTest(theme_.values().header, number_, width(), pos) == HeaderHit::None) {
        // Clears the header press the first click left, so a following move does not drag the
        // window it just maximized or restored.
        press_ = Press::None;
        headerMaximizeOrRestore();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void SkinnedWindow::leaveEvent(QEvent* event)
{
    // During a press the sizing cursor is kept when the mouse leaves the window.
    if (press_ == Press::None)
        setCursor(theme_.cursor(CursorSlot::Arrow));
    QWidget::leaveEvent(event);
}

void SkinnedWindow::changeEvent(QEvent* event)
{
    // The header, borders and bar change between the active and the passive look,
    // and the maximize button becomes restore.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange)
        update();
    QWidget::changeEvent(event);
}

bool SkinnedWindow::event(QEvent* event)
{
    // Repaints on the window's own activation events as well as in changeEvent, so the active and
    // passive looks switch.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    // The top area asks for another height (a skin switch re-measured the
    // menu bar or toolbar after this window had laid itself out).
    if (event->type() == QEvent::LayoutRequest)
        measure();
    return QWidget::event(event);
}

}  // namespace skins
