// The main window's menu bar and toolbar.
#include "skins/widgets/SkinMenuBar.h"
#include "skins/widgets/SkinToolBar.h"
#include "skins/widgets/TMyBtn.h"

#include "WidgetTestSupport.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace skins;

namespace {

// Parameterised by skin name, so every test below runs once for Default and once for Dark.
class BarsTest : public ::testing::TestWithParam<const char*> {
protected:
    widgettest::LoadedSkin skin{GetParam()};
};

// Pixels within `tolerance` of `c` inside `r`.
int PixelsNear(const QImage& img, const QRect& r, const QColor& c, int tolerance = 40)
{
    // Counts pixels whose summed red, green and blue difference from c is below tolerance. For
    // example, a pixel 10 off in each channel sums to 30 and counts at the default 40. The loops
    // also stop at the image edge, so a rectangle reaching past the image is clipped.
    int n = 0;
    for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue())
                 < tolerance;
        }
    return n;
}

// Captions start at x 10 and are as wide as the caption text plus 20, as tall as the menu height.
// Each next caption starts at right() + 3, which leaves two free columns because QRect::right is
// left + width - 1.
TEST_P(BarsTest, MenuItemsAreLaidOutFromTenWithCaptionPlusTwentyAndTwoApart)
{
    QMenu file(QStringLiteral("&File")), command(QStringLiteral("&Command")), help(QStringLiteral("He&lp"));
    SkinMenuBar bar(skin.theme());
    bar.setMenus({&file, &command, &help});
    // The bar is measured with the menu font in pixel units; the & marker is not part of the
    // measured text.
    const QFontMetrics fm(skin.theme().font(skin.values().menu.font, SkinTheme::FontUnit::Pixels));
    const int h = skin.values().menu.height;
    const QRect first(10, 0, fm.horizontalAdvance(QStringLiteral("File")) + 20, h);
    EXPECT_EQ(bar.itemRect(0), first);
    EXPECT_EQ(bar.itemRect(1), QRect(first.right() + 3, 0, fm.horizontalAdvance(QStringLiteral("Command")) + 20, h));
    EXPECT_EQ(bar.itemRect(2).x(), bar.itemRect(1).right() + 3);
    EXPECT_EQ(bar.itemRect(2).width(), fm.horizontalAdvance(QStringLiteral("Help")) + 20);
    EXPECT_EQ(bar.itemAt(first.center()), 0);
    // A point left of the first caption hits no item.
    EXPECT_EQ(bar.itemAt(QPoint(5, 5)), -1);
    EXPECT_EQ(bar.sizeHint().height(), h);

    // A language switch renames the menus; the bar lays them out again.
    command.setTitle(QStringLiteral("&Befehle"));
    // After a menu title changes, applySkin lays the captions out again from the new texts.
    bar.applySkin();
    EXPECT_EQ(bar.itemRect(1).width(), fm.horizontalAdvance(QStringLiteral("Befehle")) + 20);
}

// Colours are checked by counting near pixels rather than matching exact pixels, which keeps the
// test independent of font antialiasing.
TEST_P(BarsTest, MenuCaptionsChangeColourUnderTheMouseAndWhileOpen)
{
    const MenuValues& m = skin.values().menu;
    QMenu file(QStringLiteral("&File")), command(QStringLiteral("&Command"));
    file.addAction(QStringLiteral("Connect"));
    command.addAction(QStringLiteral("Download"));
    SkinMenuBar bar(skin.theme());
    bar.setMenus({&file, &command});
    bar.resize(400, m.height);
    const QImage plain = widgettest::Render(bar);
    // The caption text in its normal colour must cover more than three pixels.
    EXPECT_GT(PixelsNear(plain, bar.itemRect(0), SkinTheme::color(m.color)), 3);

    QTest::mouseMove(&bar, bar.itemRect(1).center());
    // The move event is also sent straight to the bar, so the hover is registered whatever QTest's
    // synthetic move delivered.
    QMouseEvent move(QEvent::MouseMove, QPointF(bar.itemRect(1).center()),
                     QPointF(bar.mapToGlobal(bar.itemRect(1).center())), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&bar, &move);
    EXPECT_EQ(bar.hoverIndex(), 1);
    const QImage over = widgettest::Render(bar);
    EXPECT_GT(PixelsNear(over, bar.itemRect(1), SkinTheme::color(m.overColor)), 3);

    // A click opens that caption's menu and keeps it marked as open until the menu hides, after
    // which openIndex is -1.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.itemRect(0).center());
    EXPECT_EQ(bar.openIndex(), 0);
    EXPECT_TRUE(file.isVisible());
    const QImage down = widgettest::Render(bar);
    EXPECT_GT(PixelsNear(down, bar.itemRect(0), SkinTheme::color(m.downColor)), 3);
    file.hide();
    EXPECT_EQ(bar.openIndex(), -1);
}

// The opener key needs a shown, active window, since the key is typed into the window rather than
// into the bar.
TEST_P(BarsTest, OpenerKeyOpensItsMenu)
{
    QWidget window;
    QMenu file(QStringLiteral("&File")), settings(QStringLiteral("&Settings"));
    settings.addAction(QStringLiteral("Preferences"));
    auto* bar = new SkinMenuBar(skin.theme(), &window);
    bar->setMenus({&file, &settings});
    // Alt+S is bound to menu 1, Settings.
    bar->setOpenerKey(1, QKeySequence(Qt::ALT | Qt::Key_S));
    window.resize(400, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.isVisible(); }, 2000));
    EXPECT_EQ(bar->openIndex(), 1);
    settings.hide();
    // An empty key sequence removes the binding, so the same key then opens nothing.
    bar->setOpenerKey(1, QKeySequence());
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    // Pending events are processed so that a wrongly kept shortcut would have had its chance to
    // open the menu.
    QApplication::processEvents();
    EXPECT_FALSE(settings.isVisible()) << "an empty key removes the opener";
}

// The keys go to the open popup, not the bar, and the bar must follow them: Right opens the next
// menu and hides the current one.
TEST_P(BarsTest, ArrowKeysAndSlidingTheMouseMoveToTheNeighbouringMenu)
{
    QMenu file(QStringLiteral("&File")), command(QStringLiteral("&Command")), help(QStringLiteral("&Help"));
    for (QMenu* m : {&file, &command, &help})
        m->addAction(QStringLiteral("An item"));
    SkinMenuBar bar(skin.theme());
    bar.setMenus({&file, &command, &help});
    bar.resize(400, skin.values().menu.height);
    widgettest::Render(bar);
    bar.openMenu(0);
    ASSERT_TRUE(file.isVisible());
    QTest::keyClick(&file, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([&] { return command.isVisible(); }, 2000));
    EXPECT_FALSE(file.isVisible());
    EXPECT_EQ(bar.openIndex(), 1);
    QTest::keyClick(&command, Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return file.isVisible(); }, 2000));
    // Left from the first menu wraps to the last one, index 2.
    QTest::keyClick(&file, Qt::Key_Left);  // wraps round to the last menu
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.openIndex() == 2 && help.isVisible(); }, 2000));

    // With a menu open the mouse slides onto another caption of the bar.
    const QPoint onFile = bar.mapToGlobal(bar.itemRect(0).center());
    // The move is sent to the open Help popup, carrying a global position over the File caption;
    // the bar must switch to File from inside the popup.
    QMouseEvent slide(QEvent::MouseMove, QPointF(help.mapFromGlobal(onFile)), QPointF(onFile), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(&help, &slide);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.openIndex() == 0 && file.isVisible(); }, 2000));
    EXPECT_FALSE(help.isVisible());
    file.hide();
}

// Each tool button must exist under its object name, sit at the position from the skin and carry a
// tool tip. Clicking one must emit clicked with its own enum value.
TEST_P(BarsTest, ToolbarPlacesTwelveNamedButtonsAtTheSkinPositions)
{
    const ToolBarValues& t = skin.values().toolBar;
    SkinToolBar bar(skin.theme());
    EXPECT_EQ(bar.sizeHint().height(), t.height);
    QSignalSpy clicked(&bar, &SkinToolBar::clicked);
    // The names are in ToolButton order, so index i matches static_cast<ToolButton>(i).
    const char* names[] = {"toolConnect", "toolDisconnect", "toolUpload", "toolDownload", "toolAbort", "toolRefresh",
                           "toolDelete", "toolMkDir", "toolView", "toolRename", "toolSkin", "toolExit"};
    for (int i = 0; i < ToolButtonCount; ++i) {
        const auto which = static_cast<ToolButton>(i);
        TMyBtn* b = bar.button(which);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), QLatin1String(names[i]));
        EXPECT_EQ(bar.findChild<TMyBtn*>(QLatin1String(names[i])), b);
        EXPECT_EQ(b->pos(), QPoint(t.button(which).x, t.button(which).y)) << names[i];
        const QImage bitmap = skin.theme().bitmap(ToolButtonBitmap(which));
        // A button is one quarter of its bitmap's width and its full height, so a 128-pixel-wide
        // bitmap gives a 32-pixel-wide button.
        EXPECT_EQ(b->size(), QSize(bitmap.width() / 4, bitmap.height())) << names[i];
        EXPECT_FALSE(b->toolTip().isEmpty()) << names[i];
    }
    EXPECT_EQ(bar.button(ToolButton::Connect)->toolTip(), QStringLiteral("Connect"));
    EXPECT_EQ(bar.button(ToolButton::Exit)->toolTip(), QStringLiteral("Exit"));
    bar.resize(800, t.height);
    widgettest::Render(bar);
    TMyBtn* download = bar.button(ToolButton::Download);
    // The bar is sized and rendered first, then the Download button is clicked at its centre.
    QTest::mouseClick(download, Qt::LeftButton, {}, download->rect().center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<ToolButton>(), ToolButton::Download);
}

// Runs the suite on both shipped skins.
INSTANTIATE_TEST_SUITE_P(ShippedSkins, BarsTest, ::testing::Values("Default", "Dark"));

}  // namespace
