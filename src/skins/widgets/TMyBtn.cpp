/*
 * Draws a skinned push button from a bitmap strip of four equal frames, one per `State`, with an
 * optional caption, a keyboard mnemonic and a focus mark drawn over the chosen frame. The mouse,
 * enter/leave and enable handlers keep `over_` and `down_` up to date, and `state()` turns them
 * into the frame and text colour that `paintEvent` uses. `clicked` is emitted on a left release
 * inside the button, on Space/Enter while keyboard-reachable, or through the lazily created
 * mnemonic shortcut. Setters that change the bitmap, caption, font, horizontal anchor or growth
 * call `updateSize`, because the widget is held at a fixed size.
 */
#include "skins/widgets/TMyBtn.h"

#include "skins/widgets/ChromeGeometry.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace skins {

namespace {

// Room kept between a caption and the button's edges.
constexpr int CaptionMargin = 8;

}  // namespace

TMyBtn::TMyBtn(QWidget* parent) : QWidget(parent)
{
    // The index order follows `State` (Normal, Over, Pressed, Disabled), which is how `textColor`
    // looks colours up; only disabled text starts grey.
    colors_[0] = colors_[1] = colors_[2] = QColor(Qt::black);
    colors_[3] = QColor(Qt::gray);
    setAttribute(Qt::WA_Hover);
    updateSize();
}

void TMyBtn::setImage(const QImage& image)
{
    image_ = image;
    // The keyed copy is always rebuilt from the untouched `image_`, so changing the blend colour
    // later starts from the original pixels rather than from an already keyed image.
    keyed_ = WithTransparentColor(image, blendColor_);
    updateSize();
    update();
}

void TMyBtn::setBlendColor(Color color)
{
    blendColor_ = color;
    keyed_ = WithTransparentColor(image_, blendColor_);
    update();
}

void TMyBtn::setCaption(const QString& caption)
{
    // Only a real change of text drops the mnemonic; setting the same caption again keeps it and
    // its shortcut.
    const bool renamed = caption != caption_;
    caption_ = caption;
    if (renamed && mnemonic_ >= 0)
        setMnemonicIndex(-1);  // the letter belonged to the old caption
    setAccessibleName(caption);
    updateSize();
    update();
}

void TMyBtn::setTextFont(const QFont& font)
{
    font_ = font;
    updateSize();
    update();
}

void TMyBtn::setTextColors(const QColor& normal, const QColor& over, const QColor& pressed, const QColor& grayed)
{
    colors_[0] = normal;
    colors_[1] = over;
    colors_[2] = pressed;
    colors_[3] = grayed;
    update();
}

// Casting the enum gives 0 to 3, which indexes `colors_` directly.
QColor TMyBtn::textColor(State state) const { return colors_[static_cast<int>(state)]; }

void TMyBtn::setHorizontalAlign(HAlign align, int point)
{
    hAlign_ = align;
    hPoint_ = point;
    updateSize();
    update();
}

void TMyBtn::setVerticalAlign(VAlign align, int point)
{
    vAlign_ = align;
    vPoint_ = point;
    // No `updateSize` here, because `sizeHint` uses only the horizontal anchor, so the vertical
    // anchor never changes the size.
    update();
}

void TMyBtn::setGrowToCaption(bool grow)
{
    grow_ = grow;
    updateSize();
}

TMyBtn::State TMyBtn::state() const
{
    // Disabled wins over every mouse state.
    if (!isEnabled())
        return State::Disabled;
    // Held down and dragged off the button it shows normal until the mouse returns.
    if (down_)
        return over_ ? State::Pressed : State::Normal;
    return over_ ? State::Over : State::Normal;
}

int TMyBtn::captionWidthNeeded() const
{
    if (caption_.isEmpty())
        return 0;
    // Width the caption needs so it fits with its anchor and margins. For example, Left with
    // hPoint_ 10 and 50 px of text gives 10 + 50 + 8 = 68, and a negative anchor counts as 0.
    const int text = QFontMetrics(font_).horizontalAdvance(caption_);
    switch (hAlign_) {
    case HAlign::Left:
    case HAlign::Right:
        return std::max(0, hPoint_) + text + CaptionMargin;
    case HAlign::Center:
        break;
    }
    // Center leaves equal room on both sides: 50 px of text with hPoint_ -4 gives 50 + 8 + 16 =
    // 74.
    return text + 2 * std::abs(hPoint_) + 2 * CaptionMargin;
}

QSize TMyBtn::sizeHint() const
{
    // With a bitmap, the height is the bitmap's and the width is one frame, widened to the caption
    // only when growth is on. Without one, the size is at least 75x25, or the font height plus 8
    // if that is taller.
    if (!image_.isNull()) {
        int w = image_.width() / 4;
        if (grow_)
            w = std::max(w, captionWidthNeeded());
        return QSize(w, image_.height());
    }
    return QSize(std::max(PlainWidth, captionWidthNeeded()),
                 std::max(PlainHeight, QFontMetrics(font_).height() + 8));
}

// A fixed size means a layout cannot stretch the button, so every change that affects the hint has
// to come through here.
void TMyBtn::updateSize() { setFixedSize(sizeHint()); }

QImage TMyBtn::frame(int index) const
{
    // Frame `index` starts at index * w. In a 160-px strip each frame is 40 px wide, so Pressed
    // (2) is copied from x = 80.
    const int w = keyed_.width() / 4;
    return keyed_.copy(index * w, 0, w, keyed_.height());
}

void TMyBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const State s = state();
    const int frameWidth = keyed_.width() / 4;
    if (!keyed_.isNull() && frameWidth > 0) {
        const QImage f = frame(static_cast<int>(s));
        // A button no wider than a frame shows the frame as is, clipped by the widget.
        if (width() <= frameWidth) {
            p.drawImage(0, 0, f);
        } else {
            // Wider than the frame: both halves as drawn, the column between
            // them stretched, so edges, corners and any mark keep their shape.
            const int half = frameWidth / 2;
            p.drawImage(0, 0, f, 0, 0, half, f.height());
            // The one-pixel column at x = half is stretched across the extra width. With a 40-px
            // frame and a 100-px button, 20 px are drawn at the left, the column fills 20..80, and
            // the right 20 px are drawn at 80.
            p.drawImage(QRect(half, 0, width() - frameWidth, f.height()), f, QRect(half, 0, 1, f.height()));
            p.drawImage(width() - (frameWidth - half), 0, f, half, 0, frameWidth - half, f.height());
        }
    } else {
        // No bitmap: a grey raised plate, sunk while pressed.
        const QRect r = rect();  // bottomRight() is the last pixel inside
        p.fillRect(rect(), QColor(192, 192, 192));
        const bool sunk = s == State::Pressed;
        p.setPen(sunk ? QColor(128, 128, 128) : QColor(Qt::white));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(sunk ? QColor(Qt::white) : QColor(64, 64, 64));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if (caption_.isEmpty())
        return;
    p.setFont(font_);
    p.setPen(textColor(s));
    const QFontMetrics fm(font_);
    const int tw = fm.horizontalAdvance(caption_), th = fm.height();
    int x = 0, y = 0;
    switch (hAlign_) {
    case HAlign::Left:
        x = hPoint_;
        break;
    case HAlign::Right:
        x = width() - hPoint_ - tw;
        break;
    case HAlign::Center:
        // Centre anchor: width 100, text 40 and hPoint_ 0 put the text at x = 30.
        x = width() / 2 + hPoint_ - tw / 2;
        break;
    }
    switch (vAlign_) {
    case VAlign::Top:
        y = vPoint_;
        break;
    case VAlign::Bottom:
        // Bottom anchor measures from the bottom edge to the text's bottom, so vPoint_ 0 sits the
        // text on the edge.
        y = height() - vPoint_ - th;
        break;
    case VAlign::Center:
        y = height() / 2 + vPoint_ - th / 2;
        break;
    }
    if (s == State::Pressed && keyed_.isNull())
        x += 1, y += 1;
    if (mnemonic_ >= 0 && mnemonic_ < caption_.size()) {
        QString marked = caption_;
        // Ampersands already in the caption are doubled so they show literally, then the insert
        // index moves right by one for each `&` before the mnemonic. For "R&D Run" with index 4,
        // "R&&D Run" gets `&` at 5, giving "R&&D &Run".
        marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
        marked.insert(mnemonic_ + static_cast<int>(caption_.left(mnemonic_).count(QLatin1Char('&'))), QLatin1Char('&'));
        p.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic,
                   marked);
    } else {
        p.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
    }
    if (hasFocus()) {
        // The button Enter and Space press.
        p.setPen(QPen(textColor(s), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The dotted box hugs the text rather than the button, so it moves with the anchors.
        p.drawRect(QRect(x - 3, y - 1, tw + 5, th + 1));
    }
}

void TMyBtn::setMnemonicIndex(int index)
{
    // An index outside the caption, including any index for an empty caption, becomes -1 and
    // clears the shortcut's key.
    mnemonic_ = index >= 0 && index < caption_.size() ? index : -1;
    if (mnemonic_ < 0) {
        if (shortcut_)
            shortcut_->setKey(QKeySequence());
    } else {
        // `QKeySequence::mnemonic` on "&" plus the letter gives the Alt+letter sequence.
        const QKeySequence key(QKeySequence::mnemonic(QStringLiteral("&") + caption_.at(mnemonic_)));
        if (!shortcut_) {
            // The shortcut is created once and then only re-keyed; as a child of the button it
            // goes away with it, and WindowShortcut makes it fire anywhere in the button's window.
            shortcut_ = new QShortcut(this);
            shortcut_->setContext(Qt::WindowShortcut);
            connect(shortcut_, &QShortcut::activated, this, [this] {
                // Hidden or disabled buttons swallow the shortcut.
                if (isEnabled() && isVisible())
                    emit clicked();
            });
        }
        shortcut_->setKey(key);
    }
    update();
}

void TMyBtn::setKeyboardReachable(bool reachable)
{
    setFocusPolicy(reachable ? Qt::StrongFocus : Qt::NoFocus);
}

void TMyBtn::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && focusPolicy() != Qt::NoFocus) {
        // A disabled button still consumes the key without emitting.
        if (isEnabled())
            emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMyBtn::focusInEvent(QFocusEvent* event)
{
    // Repaints so the focus box appears or disappears.
    update();
    QWidget::focusInEvent(event);
}

void TMyBtn::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void TMyBtn::enterEvent(QEnterEvent* event)
{
    over_ = true;
    update();
    QWidget::enterEvent(event);
}

void TMyBtn::leaveEvent(QEvent* event)
{
    over_ = false;
    update();
    QWidget::leaveEvent(event);
}

void TMyBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        down_ = true;
        // Hover is taken from the press point itself, in case no enter event came first.
        over_ = rect().contains(event->position().toPoint());
        update();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TMyBtn::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    // Without mouse tracking these events arrive only while a button is held, and a repaint
    // happens only when crossing the edge.
    if (inside != over_) {
        over_ = inside;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TMyBtn::mouseReleaseEvent(QMouseEvent* event)
{
    // Other buttons, or a release with no press of ours, go to the base class.
    if (event->button() != Qt::LeftButton || !down_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    down_ = false;
    const bool inside = rect().contains(event->position().toPoint());
    over_ = inside;
    update();
    // Released outside the button: the press is taken back.
    if (inside && isEnabled())
        emit clicked();
}

void TMyBtn::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabling mid-press drops the press, so enabling again does not show a stale pressed
        // frame or click on the next release.
        if (!isEnabled())
            down_ = false;
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace skins
