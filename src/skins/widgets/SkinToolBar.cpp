/*
 * Builds the main toolbar from a fixed table that gives each ToolButton its bitmap file, object
 * name and tool-tip text number, indexed by the enum's integer value. The constructor creates one
 * TMyBtn per row and turns each button's click into clicked(which). It then calls applySkin at
 * once and again on every theme change. applySkin sets each button's image, caption, tool tip,
 * cursor and position, and pins the bar's height. sizeHint and paintEvent read the same theme
 * values, so all of them follow the current skin without keeping state of their own.
 */
#include "skins/widgets/SkinToolBar.h"

#include "skins/widgets/ChromeGeometry.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"

#include <QPainter>

namespace skins {

namespace {

// One row of the button table; text is a number handed to the theme's text lookup, used for the
// tool tip and also as the caption when the bitmap is missing.
struct ToolButtonInfo {
    const char* bitmap;
    const char* objectName;
    int text;  // language text of its tool tip
};

// In toolbar order. Connect shares its word with the quick-connect bar.
constexpr ToolButtonInfo ToolButtons[ToolButtonCount] = {
    {"ToolsConnect.bmp", "toolConnect", 403},       {"ToolsDisconnect.bmp", "toolDisconnect", 600},
    {"ToolsUpload.bmp", "toolUpload", 601},         {"ToolsDownload.bmp", "toolDownload", 602},
    {"ToolsAbort.bmp", "toolAbort", 603},           {"ToolsRefresh.bmp", "toolRefresh", 604},
    {"ToolsDelete.bmp", "toolDelete", 605},         {"ToolsMkDir.bmp", "toolMkDir", 606},
    {"ToolsView.bmp", "toolView", 607},             {"ToolsRename.bmp", "toolRename", 608},
    {"ToolsSkin.bmp", "toolSkin", 609},             {"ToolsExit.bmp", "toolExit", 610},
};

// Indexes the table by the enum's integer value, so the rows must stay in the enum's order and b
// must be below ToolButtonCount, which is not checked here.
const ToolButtonInfo& info(ToolButton b) { return ToolButtons[static_cast<int>(b)]; }

}  // namespace

const char* ToolButtonBitmap(ToolButton b) { return info(b).bitmap; }
int ToolButtonText(ToolButton b) { return info(b).text; }
const char* ToolButtonObjectName(ToolButton b) { return info(b).objectName; }

SkinToolBar::SkinToolBar(SkinTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    setObjectName(QStringLiteral("toolBar"));
    for (int i = 0; i < ToolButtonCount; ++i) {
        const auto which = static_cast<ToolButton>(i);
        auto* button = new TMyBtn(this);
        button->setObjectName(QLatin1String(ToolButtonObjectName(which)));
        // which is captured by value, so each lambda emits its own button and not the loop's last
        // index.
        connect(button, &TMyBtn::clicked, this, [this, which] { emit clicked(which); });
        buttons_[i] = button;
    }
    // Connected before the first applySkin, so every later skin switch restyles and moves the
    // buttons again.
    connect(&theme_, &SkinTheme::changed, this, &SkinToolBar::applySkin);
    applySkin();
}

void SkinToolBar::applySkin()
{
    const SkinValues& v = theme_.values();
    for (int i = 0; i < ToolButtonCount; ++i) {
        const auto which = static_cast<ToolButton>(i);
        TMyBtn* button = buttons_[i];
        button->setBlendColor(v.transparentColor);
        QImage image = theme_.bitmap(ToolButtonBitmap(which));
        button->setImage(image);
        if (image.isNull()) {
            // Without its picture the button still says what it does.
            button->setTextFont(theme_.font(v.menu.font, SkinTheme::FontUnit::Pixels));
            button->setCaption(theme_.text(ToolButtonText(which)));
        } else {
            // Clearing matters when a skin switch brings the bitmap back after a skin without it
            // had set the text caption.
            button->setCaption(QString());
        }
        button->setToolTip(theme_.text(ToolButtonText(which)));
        button->setCursor(theme_.cursor(CursorSlot::Hand));
        button->move(v.toolBar.button(which).x, v.toolBar.button(which).y);
    }
    // A negative skin height is clamped to 0; equal minimum and maximum fix the bar's height so a
    // layout cannot stretch it.
    const int h = std::max(0, v.toolBar.height);
    setMinimumHeight(h);
    setMaximumHeight(h);
    updateGeometry();
    update();
}

QSize SkinToolBar::sizeHint() const
{
    // Width runs to the rightmost button's right edge plus an 8-pixel margin; e.g. a button at x
    // 300 and 24 wide has right() 323, so right is 324 and the hint is 332 wide.
    int right = 0;
    for (const TMyBtn* b : buttons_)
        right = std::max(right, b->geometry().right() + 1);
    return QSize(right + 8, std::max(0, theme_.values().toolBar.height));
}

void SkinToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const ToolBarValues& t = theme_.values().toolBar;
    const QImage background = theme_.bitmap(t.background);
    // Without a background bitmap the bar is filled with the dialogs' text background colour.
    if (background.isNull())
        p.fillRect(rect(), SkinTheme::color(theme_.values().dialogs.textBackground));
    else
        PaintThreeSlice(p, background, t.backgroundSlices, rect());
}

}  // namespace skins
