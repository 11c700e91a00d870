/*
 * Paints the skin's menu bar and drives its QMenus. relayout turns each menu title into a slot
 * rectangle, paintEvent draws the three-slice background and colours each caption by its open or
 * hover state, and mouse presses, opener shortcuts and the event filter on each menu open, close
 * and switch menus. openIndex_ tracks the open menu and is cleared by that menu's aboutToHide
 * handler. switchTo_ carries the menu to open next across that hide, and the handler opens it on
 * the next event-loop turn.
 */
#include "skins/widgets/SkinMenuBar.h"

#include "skins/widgets/ChromeGeometry.h"
#include "skins/widgets/SkinTheme.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <cmath>

namespace skins {

namespace {

constexpr int FirstItemX = 10, ItemPadding = 20, ItemGap = 2;

}  // namespace

SkinMenuBar::SkinMenuBar(SkinTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    setObjectName(QStringLiteral("menuBar"));
    setMouseTracking(true);
    // The click that closes an open menu must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    connect(&theme_, &SkinTheme::changed, this, &SkinMenuBar::applySkin);
    relayout();
}

// Strips mnemonic markers for measuring: "&File" becomes "File" and "A&&B" becomes "A&B". A lone
// trailing '&' is kept, since no character follows it.
QString SkinMenuBar::plainCaption(const QString& title)
{
    QString plain;
    for (int i = 0; i < title.size(); ++i) {
        if (title[i] == QLatin1Char('&') && i + 1 < title.size())
            ++i;  // "&&" stands for one ampersand, "&x" underlines x
        plain += title[i];
    }
    return plain;
}

void SkinMenuBar::setMenus(const QList<QMenu*>& menus)
{
    // Menus that still exist stop reporting to this bar before they are forgotten; QPointer
    // entries of deleted menus are null and are skipped.
    for (const auto& m : std::as_const(menus_))
        if (m)
            m->removeEventFilter(this);
    menus_.clear();
    for (QMenu* m : menus) {
        menus_ << m;
        m->installEventFilter(this);
        // The handler compares against its own menu, so hiding a menu that is no longer the open
        // one leaves openIndex_ alone.
        connect(m, &QMenu::aboutToHide, this, [this, m] {
            if (openIndex_ >= 0 && openIndex_ < menus_.size() && menus_[openIndex_] == m) {
                openIndex_ = -1;
                update();
            }
            if (switchTo_ >= 0) {
                const int next = switchTo_;
                switchTo_ = -1;
                // The switch is queued so the next popup starts only after the current one has
                // finished hiding.
                QTimer::singleShot(0, this, [this, next] { openMenu(next); });
            }
        });
    }
    // Both indices referred to the old list.
    openIndex_ = hoverIndex_ = -1;
    relayout();
}

void SkinMenuBar::setOpenerKey(int index, const QKeySequence& key)
{
    if (index < 0)
        return;
    // The list is padded with nulls so any index can be addressed. Deleting the old shortcut first
    // means a new key replaces it and an empty key only removes it.
    while (openers_.size() <= index)
        openers_ << nullptr;
    delete openers_[index];
    openers_[index] = nullptr;
    if (key.isEmpty())
        return;
    auto* shortcut = new QShortcut(key, this, nullptr, nullptr, Qt::WindowShortcut);
    shortcut->setObjectName(QStringLiteral("menuOpener%1").arg(index));
    connect(shortcut, &QShortcut::activated, this, [this, index] { openMenu(index); });
    openers_[index] = shortcut;
}

void SkinMenuBar::openMenu(int index)
{
    if (index < 0 || index >= menus_.size() || !menus_[index])
        return;
    // The other menu's aboutToHide clears openIndex_ during hide(); the next line sets it again.
    if (openIndex_ >= 0 && openIndex_ < menus_.size() && menus_[openIndex_] && openIndex_ != index)
        menus_[openIndex_]->hide();
    openIndex_ = index;
    hoverIndex_ = -1;
    repaint();
    QMenu* menu = menus_[index];
    // The popup is placed one pixel below the slot's bottom-left corner, in screen coordinates.
    menu->popup(mapToGlobal(itemRect(index).bottomLeft() + QPoint(0, 1)));
}

QRect SkinMenuBar::itemRect(int index) const
{
    return index >= 0 && index < slots_.size() ? slots_[index] : QRect();
}

int SkinMenuBar::itemAt(QPoint p) const
{
    for (int i = 0; i < slots_.size(); ++i)
        if (slots_[i].contains(p))
            return i;
    return -1;
}

QSize SkinMenuBar::sizeHint() const
{
    // An empty bar is 20 wide; otherwise the width is the last slot's right edge plus a 10-pixel
    // margin.
    const int right = slots_.isEmpty() ? FirstItemX : slots_.last().right() + 1;
    return QSize(right + FirstItemX, std::max(0, theme_.values().menu.height));
}

void SkinMenuBar::applySkin()
{
    relayout();
    update();
}

void SkinMenuBar::relayout()
{
    // Uses the same pixel-sized font as paintEvent, so slots fit the drawn text. A 40-pixel
    // caption gets a slot 60 wide, and the next slot starts at 10 + 60 + 2 = 72.
    const QFontMetrics fm(theme_.font(theme_.values().menu.font, SkinTheme::FontUnit::Pixels));
    const int h = std::max(0, theme_.values().menu.height);
    slots_.clear();
    int x = FirstItemX;
    for (const auto& m : std::as_const(menus_)) {
        const int w = fm.horizontalAdvance(plainCaption(m ? m->title() : QString())) + ItemPadding;
        slots_ << QRect(x, 0, w, h);
        x += w + ItemGap;
    }
    // The bar is held to exactly the skin's menu height.
    setMinimumHeight(h);
    setMaximumHeight(h);
    updateGeometry();
}

void SkinMenuBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const MenuValues& m = theme_.values().menu;
    const QImage background = theme_.bitmap("MenuBackground.bmp");
    // Without a background bitmap, the bar is filled with the dialogs' text background colour.
    if (background.isNull())
        p.fillRect(rect(), SkinTheme::color(theme_.values().dialogs.textBackground));
    else
        PaintThreeSlice(p, background, m.background, rect());
    const QFont font = theme_.font(m.font, SkinTheme::FontUnit::Pixels);
    const QFontMetrics fm(font);
    p.setFont(font);
    // Vertical centring: a height of 20 and a font height of 15 give lround(2.5) = 3.
    const int y = static_cast<int>(std::lround((m.height - fm.height()) / 2.0));
    for (int i = 0; i < slots_.size() && i < menus_.size(); ++i) {
        if (!menus_[i])
            continue;
        const QString title = menus_[i]->title();
        const int textWidth = fm.horizontalAdvance(plainCaption(title));
        const QRect& slot = slots_[i];
        // The text is centred in its slot, which leaves 10 pixels on each side since the slot is
        // the text width plus 20.
        const int x = slot.x() + static_cast<int>(std::lround((slot.width() - textWidth) / 2.0));
        // The open colour takes precedence over the hover colour.
        const Color c = i == openIndex_ ? m.downColor : i == hoverIndex_ ? m.overColor : m.color;
        p.setPen(SkinTheme::color(c));
        // TextShowMnemonic turns '&' markers into underlines, matching the width plainCaption
        // measured.
        p.drawText(QRect(x, y, textWidth, fm.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                   title);
    }
}

void SkinMenuBar::mouseMoveEvent(QMouseEvent* event)
{
    const int at = itemAt(event->position().toPoint());
    if (at != hoverIndex_) {
        hoverIndex_ = at;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SkinMenuBar::mousePressEvent(QMouseEvent* event)
{
    const int at = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at >= 0) {
        // A click on the open menu's caption closes that menu instead of reopening it.
        if (at == openIndex_ && menus_[at])
            menus_[at]->hide();
        else
            openMenu(at);
        return;
    }
    QWidget::mousePressEvent(event);
}

void SkinMenuBar::leaveEvent(QEvent* event)
{
    if (hoverIndex_ != -1) {
        hoverIndex_ = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

bool SkinMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    // Only events of the currently open menu are acted on; all others pass through unchanged.
    const bool isOpen = menu && openIndex_ >= 0 && openIndex_ < menus_.size() && menus_[openIndex_] == menu;
    if (isOpen && event->type() == QEvent::MouseMove) {
        // With a menu open the mouse belongs to it; sliding onto another caption
        // of the bar opens that menu instead, as a menu bar does.
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Moving onto another caption records it in switchTo_ and hides the open menu; the
        // aboutToHide handler then opens the recorded one.
        const int at = itemAt(mapFromGlobal(global));
        if (at >= 0 && at != openIndex_) {
            switchTo_ = at;
            menu->hide();
        }
    } else if (isOpen && event->type() == QEvent::KeyPress && !menus_.isEmpty()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QAction* active = menu->activeAction();
        const bool opensSubmenu = active && active->menu();
        // Right switches menus only when the active item has no submenu, so Right still opens
        // submenus. Steps wrap around: with 5 menus and menu 0 open, Left gives (0 - 1 + 5) % 5 =
        // 4. Returning true keeps the menu from handling the key as well.
        if (key == Qt::Key_Left || (key == Qt::Key_Right && !opensSubmenu)) {
            const int step = key == Qt::Key_Left ? -1 : 1;
            switchTo_ = (openIndex_ + step + menus_.size()) % menus_.size();
            menu->hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace skins
