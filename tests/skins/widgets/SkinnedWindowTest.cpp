// The skinned window: where header, borders, bar and body lie, what it paints
// from the skin, and moving and sizing through the chrome without a window
// manager (offscreen), where the window moves and sizes itself.
#include "skins/widgets/SkinnedWindow.h"

#include "skins/widgets/ChromeGeometry.h"
#include "skins/widgets/Boxes.h"
#include "skins/widgets/SkinToolBar.h"
#include "skins/widgets/TMyBtn.h"

#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include <QFile>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace skins;
using widgettest::Rgb;

namespace {

// Each test runs with the skin named by the parameter, loaded fresh for every test. bitmap
// converts the skin picture to RGB32 so that its pixels compare directly with a rendered shot
// through Rgb.
class SkinnedWindowTest : public ::testing::TestWithParam<const char*> {
protected:
    widgettest::LoadedSkin skin{GetParam()};
    QImage bitmap(const char* name) { return skin.theme().bitmap(name).convertToFormat(QImage::Format_RGB32); }
};

// Sends a mouse event with the button state a real drag has.
void Mouse(QWidget& w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons buttons)
{
    // Press and release carry the left button as the event's button, while a move carries
    // NoButton. The buttons argument carries what is held, as in a real drag. sendEvent delivers
    // the event synchronously, so the window's reaction is visible as soon as it returns.
    QMouseEvent e(type, QPointF(local), QPointF(global),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    QApplication::sendEvent(&w, &e);
}

// Cursors of the same shape match; bitmap cursors must also have pixel-identical pixmaps.
bool SameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape())
        return false;
    return a.shape() != Qt::BitmapCursor || a.pixmap().toImage() == b.pixmap().toImage();
}

// A dialog's body sits between the left and right borders, below the header and above the simple
// status bar. With a header 23 high, borders 4 wide and a bar 20 high, a 400×200 dialog gets a
// body of QRect(4, 23, 392, 157).
TEST_P(SkinnedWindowTest, BodyLiesInsideHeaderBordersAndBar)
{
    const SkinValues& v = skin.values();
    SkinnedWindow dialog(4, skin.theme());
    dialog.resize(400, 200);
    widgettest::Render(dialog);
    const int simple = v.simpleStatusBar.height;
    EXPECT_EQ(dialog.body()->geometry(),
              QRect(v.border.lWidth, v.header.height, 400 - v.border.lWidth - v.border.rWidth,
                    200 - v.header.height - simple));

    SkinnedWindow main(0, skin.theme());
    auto* tools = new SkinToolBar(skin.theme());
    main.setTopArea(tools);
    main.resize(700, 400);
    widgettest::Render(main);
    // The top area spans the full window width directly under the header. It is not inset by the
    // borders.
    EXPECT_EQ(tools->geometry(), QRect(0, v.header.height, 700, v.toolBar.height));
    EXPECT_EQ(main.body()->geometry().top(), v.header.height + v.toolBar.height);
    // QRect::bottom is top + height - 1, hence the - 1.
    EXPECT_EQ(main.body()->geometry().bottom(), 400 - v.statusBar.height - 1);
    // windowSizeForBody undoes the layout: the body's size maps back to the window's size.
    EXPECT_EQ(main.windowSizeForBody(main.body()->size()), QSize(700, 400));
}

TEST_P(SkinnedWindowTest, PaintsHeaderBordersAndBarFromTheSkinBitmaps)
{
    const SkinValues& v = skin.values();
    SkinnedWindow w(4, skin.theme());
    w.resize(360, 160);
    const QImage shot = widgettest::Render(w);
    // Whether the window is active cannot be assumed offscreen, so the expected header bitmap
    // follows the look the window reports.
    const QImage header = bitmap(w.activeLook() ? "Active.bmp" : "Passive.bmp");
    // Left slice and right slice of the header, clear of caption and buttons.
    EXPECT_EQ(Rgb(shot, 1, v.header.height - 1), Rgb(header, 1, v.header.height - 1));
    // The right slice is drawn flush right, so the window's last column matches the bitmap's last
    // column.
    EXPECT_EQ(Rgb(shot, 359, 1), Rgb(header, header.width() - 1, 1));
    // Borders repeat their piece from the top of the border box down.
    const QImage border = bitmap("Border.bmp");
    const int top = v.header.height;
    // Border rows repeat with the piece's height. A shot row y is compared with row y mod height,
    // so with a piece 10 high, y = 11 and y = 23 check rows 1 and 3.
    for (int y : {0, v.border.height + 1, 2 * v.border.height + 3})
        EXPECT_EQ(Rgb(shot, 0, top + y), Rgb(border, 0, y % v.border.height)) << y;
    // The border bitmap holds the left and right pieces side by side. Its column lWidth + rWidth -
    // 1 is the right piece's last column, which lands on the window's last column.
    EXPECT_EQ(Rgb(shot, 359, top + 2), Rgb(border, v.border.lWidth + v.border.rWidth - 1, 2));
    // The dialog's bottom bar, right slice.
    const QImage bar = bitmap("SimpleStatusBar.bmp");
    EXPECT_EQ(Rgb(shot, 359, 159), Rgb(bar, bar.width() - 1, bar.height() - 1));
    // A dialog draws the close button only: System.bmp's first image, without
    // its transparent pixels.
    const QImage system = bitmap("System.bmp");
    // System.bmp holds the button images side by side, each as wide as a button, so image index ×
    // width picks the image's first column. Key-coloured pixels are skipped, being the transparent
    // ones. A match needs at least one opaque pixel and every opaque pixel equal in the shot.
    auto drawnLike = [&](const QImage& img, HeaderHit which, int image) {
        const QRect r = HeaderButtonRect(v.header, which, 360);
        int opaque = 0, same = 0;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) {
                const QRgb want = Rgb(system, image * r.width() + x, y);
                if (want == 0xFF00FFu)
                    continue;
                ++opaque;
                same += Rgb(img, r.x() + x, r.y() + y) == want;
            }
        return opaque > 0 && same == opaque;
    };
    EXPECT_TRUE(drawnLike(shot, HeaderHit::Close, 0));
    // A dialog draws no minimize or maximize button, so those images must not appear where such
    // buttons would sit.
    EXPECT_FALSE(drawnLike(shot, HeaderHit::Minimize, 1));
    EXPECT_FALSE(drawnLike(shot, HeaderHit::Maximize, 3));

    // The main window has all three; maximize shows the maximize image until maximized.
    SkinnedWindow main(0, skin.theme());
    main.resize(360, 160);
    const QImage mainShot = widgettest::Render(main);
    EXPECT_TRUE(drawnLike(mainShot, HeaderHit::Close, 0));
    EXPECT_TRUE(drawnLike(mainShot, HeaderHit::Minimize, 1));
    EXPECT_TRUE(drawnLike(mainShot, HeaderHit::Maximize, 3));
}

TEST_P(SkinnedWindowTest, HintAndCaptionTextsAreDrawn)
{
    SkinnedWindow w(4, skin.theme());
    w.resize(360, 160);
    const QImage before = widgettest::Render(w);
    // Only requires that the bar strip and the left part of the header change once a hint and a
    // caption are set. Where exactly the text lands is tested further down.
    w.SetHint(w.barField(), QStringLiteral("Ready to go"), true);
    w.setCaption(QStringLiteral("A caption"));
    EXPECT_EQ(w.hint(8), QStringLiteral("Ready to go"));
    const QImage after = widgettest::Render(w);
    const int barTop = 160 - skin.values().simpleStatusBar.height;
    EXPECT_NE(before.copy(0, barTop, 360, 160 - barTop), after.copy(0, barTop, 360, 160 - barTop));
    EXPECT_NE(before.copy(0, 0, 250, skin.values().header.height),
              after.copy(0, 0, 250, skin.values().header.height));
}

// The press alone must not move the window. The two moves share a local point but differ in global
// position, and the window ends at the last global offset, (45, 25). So movement follows the
// global position taken at the press, not the local one.
TEST_P(SkinnedWindowTest, HeaderDragMovesTheWindowFromTheFirstMoveNotThePress)
{
    SkinnedWindow w(4, skin.theme());
    w.resize(300, 150);
    w.move(100, 100);
    widgettest::Render(w);
    const QPoint start = w.pos();
    const QPoint local(60, 5), global = w.mapToGlobal(local);
    Mouse(w, QEvent::MouseButtonPress, local, global, Qt::LeftButton);
    EXPECT_EQ(w.pos(), start);
    Mouse(w, QEvent::MouseMove, local + QPoint(30, 20), global + QPoint(30, 20), Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, local + QPoint(30, 20), global + QPoint(45, 25), Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, local, global + QPoint(45, 25), Qt::NoButton);
    EXPECT_EQ(w.pos(), start + QPoint(45, 25));
    // After the release moving the mouse moves nothing.
    Mouse(w, QEvent::MouseMove, local, global + QPoint(80, 80), Qt::NoButton);
    EXPECT_EQ(w.pos(), start + QPoint(45, 25));
}

// Maximizing may take effect asynchronously, hence qWaitFor. While maximized, a header drag leaves
// the position unchanged, and a second double click restores the window.
TEST_P(SkinnedWindowTest, MaximizedMainWindowStaysWhereItIsAndDoubleClickRestores)
{
    SkinnedWindow w(0, skin.theme());
    w.resize(500, 300);
    widgettest::Render(w);
    const QPoint onHeader(100, 4);
    QTest::mouseDClick(&w, Qt::LeftButton, {}, onHeader);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }, 2000));
    const QPoint pos = w.pos();
    const QPoint global = w.mapToGlobal(onHeader);
    Mouse(w, QEvent::MouseButtonPress, onHeader, global, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, onHeader + QPoint(40, 40), global + QPoint(40, 40), Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, onHeader, global + QPoint(40, 40), Qt::NoButton);
    EXPECT_EQ(w.pos(), pos);
    QTest::mouseDClick(&w, Qt::LeftButton, {}, onHeader);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isMaximized(); }, 2000));
}

// A button acts only when press and release fall on the same button. After maximizing, the
// rectangles are computed again from w.width(), because right-aligned buttons move with the
// window's width. A click on close hides the window.
TEST_P(SkinnedWindowTest, HeaderButtonsActOnReleaseOverTheSameButton)
{
    const HeaderValues& h = skin.values().header;
    SkinnedWindow w(0, skin.theme());
    w.resize(500, 300);
    widgettest::Render(w);
    const QPoint maxi = HeaderButtonRect(h, HeaderHit::Maximize, 500).center();
    const QPoint close = HeaderButtonRect(h, HeaderHit::Close, 500).center();
    // Pressed on maximize, let go on close: nothing happens.
    QTest::mousePress(&w, Qt::LeftButton, {}, maxi);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, close);
    QApplication::processEvents();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(&w, Qt::LeftButton, {}, maxi);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }, 2000));
    QTest::mouseClick(&w, Qt::LeftButton, {}, HeaderButtonRect(h, HeaderHit::Maximize, w.width()).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isMaximized(); }, 2000));
    QTest::mouseClick(&w, Qt::LeftButton, {}, HeaderButtonRect(h, HeaderHit::Close, w.width()).center());
    EXPECT_FALSE(w.isVisible());
}

// Each drag is one press, one move by `by`, and a release. The left border changes only x and
// width, so the 7-pixel vertical part is dropped. The right border adds width, the bar's bottom
// band adds height, and the bottom-right corner adds both. The bar's second row lies above the
// bottom band and outside both corners, so it sizes nothing.
TEST_P(SkinnedWindowTest, MainWindowSizesByBordersAndStatusBarZones)
{
    const SkinValues& v = skin.values();
    SkinnedWindow w(0, skin.theme());
    w.setGeometry(200, 200, 500, 300);
    widgettest::Render(w);
    auto drag = [&](QPoint local, QPoint by) {
        const QPoint global = w.mapToGlobal(local);
        Mouse(w, QEvent::MouseButtonPress, local, global, Qt::LeftButton);
        Mouse(w, QEvent::MouseMove, local, global + by, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, local, global + by, Qt::NoButton);
    };
    drag(QPoint(1, 100), QPoint(-20, 7));  // left border: only x and width change
    EXPECT_EQ(w.geometry(), QRect(180, 200, 520, 300));
    drag(QPoint(w.width() - 1, 100), QPoint(30, 0));
    EXPECT_EQ(w.geometry(), QRect(180, 200, 550, 300));
    drag(QPoint(200, w.height() - 2), QPoint(5, 40));  // bottom band of the status bar
    EXPECT_EQ(w.geometry(), QRect(180, 200, 550, 340));
    drag(QPoint(w.width() - 3, w.height() - v.statusBar.height + 2), QPoint(10, 10));  // bottom-right corner
    EXPECT_EQ(w.geometry(), QRect(180, 200, 560, 350));
    drag(QPoint(200, w.height() - v.statusBar.height + 1), QPoint(10, 10));  // upper part of the bar: no zone
    EXPECT_EQ(w.geometry(), QRect(180, 200, 560, 350));

    // A dialog is not sized through its borders.
    SkinnedWindow dialog(4, skin.theme());
    dialog.setGeometry(100, 100, 300, 200);
    widgettest::Render(dialog);
    const QPoint local(1, 100), global = dialog.mapToGlobal(local);
    Mouse(dialog, QEvent::MouseButtonPress, local, global, Qt::LeftButton);
    Mouse(dialog, QEvent::MouseMove, local, global + QPoint(-30, 0), Qt::LeftButton);
    Mouse(dialog, QEvent::MouseButtonRelease, local, global, Qt::NoButton);
    EXPECT_EQ(dialog.geometry(), QRect(100, 100, 300, 200));
}

// Hovering sends a move with no button held. The cursor then follows the zone under the pointer:
// SizeNS in the bottom band, Size in either bar corner, SizeWE on a side border, and the skin
// arrow elsewhere on the bar and over the body.
TEST_P(SkinnedWindowTest, SizingCursorsComeFromTheSkinSlots)
{
    SkinnedWindow w(0, skin.theme());
    w.resize(500, 300);
    widgettest::Render(w);
    const int barTop = 300 - skin.values().statusBar.height;
    auto hover = [&](QPoint p) {
        Mouse(w, QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton);
        return w.cursor();
    };
    EXPECT_TRUE(SameCursor(hover({200, 298}), skin.theme().cursor(CursorSlot::SizeNS)));
    EXPECT_TRUE(SameCursor(hover({3, barTop + 2}), skin.theme().cursor(CursorSlot::Size)));
    EXPECT_TRUE(SameCursor(hover({497, barTop + 2}), skin.theme().cursor(CursorSlot::Size)));
    EXPECT_TRUE(SameCursor(hover({1, 120}), skin.theme().cursor(CursorSlot::SizeWE)));
    EXPECT_TRUE(SameCursor(hover({200, barTop + 1}), skin.theme().cursor(CursorSlot::Arrow)));
    EXPECT_TRUE(SameCursor(w.body()->cursor(), skin.theme().cursor(CursorSlot::Arrow)));
}

// If the two bitmaps agreed at the sampled pixel, the test would prove nothing, hence the ASSERT.
// Activating the second window takes the active look from the first, which then repaints with the
// passive header.
TEST_P(SkinnedWindowTest, HeaderTakesTheActiveOrPassiveLook)
{
    const int h = skin.values().header.height;
    const QImage active = bitmap("Active.bmp"), passive = bitmap("Passive.bmp");
    ASSERT_NE(Rgb(active, 1, h / 2), Rgb(passive, 1, h / 2));
    SkinnedWindow first(4, skin.theme()), second(11, skin.theme());
    first.setGeometry(50, 50, 300, 120);
    second.setGeometry(400, 50, 300, 120);
    widgettest::Render(first);
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    EXPECT_TRUE(first.activeLook());
    EXPECT_EQ(Rgb(widgettest::Render(first), 1, h / 2), Rgb(active, 1, h / 2));
    widgettest::Render(second);
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    EXPECT_FALSE(first.activeLook());
    EXPECT_EQ(Rgb(widgettest::Render(first), 1, h / 2), Rgb(passive, 1, h / 2));
}

// cursorFiles is indexed with slot - 1, so the slots count from 1, and slots 0 and 7 fall back to
// the standard arrow. The hot spot is read from the file's first 14 bytes as little-endian 16-bit
// x and y at offsets 10 and 12, where a cursor file's first directory entry keeps them.
TEST_P(SkinnedWindowTest, SkinCursorsKeepTheirHotSpot)
{
    for (CursorSlot slot : {CursorSlot::Arrow, CursorSlot::SizeNS, CursorSlot::SizeWE, CursorSlot::Size,
                            CursorSlot::Hand, CursorSlot::Close}) {
        const QCursor c = skin.theme().cursor(slot);
        ASSERT_EQ(c.shape(), Qt::BitmapCursor) << static_cast<int>(slot);
        const std::string file = skin.theme().skin().cursorFiles()[static_cast<int>(slot) - 1].value();
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(14);
        const QPoint hot(quint8(head[10]) | quint8(head[11]) << 8, quint8(head[12]) | quint8(head[13]) << 8);
        EXPECT_EQ(c.hotSpot(), hot) << file;
        EXPECT_FALSE(c.pixmap().isNull());
    }
    EXPECT_EQ(skin.theme().cursor(0).shape(), Qt::ArrowCursor);
    EXPECT_EQ(skin.theme().cursor(7).shape(), Qt::ArrowCursor);
}

// Every TEST_P above runs once for "Default" and once for "Dark".
INSTANTIATE_TEST_SUITE_P(ShippedSkins, SkinnedWindowTest, ::testing::Values("Default", "Dark"));

// After a switch every skinned window takes the new skin's measures and pictures.
TEST(SkinnedWindowSwitch, ReMeasuresAndRepaintsAfterASkinSwitch)
{
    widgettest::LoadedSkin skin("Default");
    SkinnedWindow main(0, skin.theme());
    auto* tools = new SkinToolBar(skin.theme());
    main.setTopArea(tools);
    main.resize(640, 400);
    widgettest::Render(main);
    const int oldTop = main.body()->y();
    ASSERT_TRUE(skin.switchTo("Dark"));
    const SkinValues& v = skin.values();
    // Events are processed after the switch, before rendering. The body's new top must equal the
    // new header plus toolbar height and differ from the old one.
    QApplication::processEvents();
    const QImage shot = widgettest::Render(main);
    EXPECT_EQ(main.body()->y(), v.header.height + v.toolBar.height);
    EXPECT_NE(main.body()->y(), oldTop) << "the two skins have headers of different heights";
    const QImage header = skin.theme().bitmap(main.activeLook() ? "Active.bmp" : "Passive.bmp")
                              .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Rgb(shot, 1, v.header.height - 1), Rgb(header, 1, v.header.height - 1));
}

// A copy of the built Default skin in a scratch application folder, with some
// skin.ini lines replaced ("Key=Value", matched by the key at the line start).
std::string ScratchDefaultSkin(const kivtest::ScratchDir& app, const std::vector<std::string>& lines)
{
    // Copies every file of the built Default skin into the scratch folder. For each replacement,
    // the key is the text up to and including '=', so "Align=right" replaces rows starting with
    // "Align=" but not rows starting "AlignX=". Every matching row is replaced, and no row is
    // added for a key that is missing. The returned folder ends with '/'.
    const std::string folder = app.path() + "/Skins/Default/";
    std::filesystem::create_directories(folder);
    for (const auto& e : std::filesystem::directory_iterator(std::string(KIV_APP_DIR) + "/Skins/Default"))
        std::filesystem::copy_file(e.path(), folder + e.path().filename().string());
    QString ini = QString::fromStdString(kivtest::readFile(folder + "skin.ini"));
    for (const std::string& line : lines) {
        const QString key = QString::fromStdString(line.substr(0, line.find('=') + 1));
        QStringList rows = ini.split(QLatin1Char('\n'));
        for (QString& row : rows)
            if (row.startsWith(key))
                row = QString::fromStdString(line);
        ini = rows.join(QLatin1Char('\n'));
    }
    kivtest::writeFile(folder + "skin.ini", ini.toStdString());
    return app.path() + "/";
}

TEST(SkinnedWindowCaption, RightAlignedCaptionWithItsClearedBox)
{
    kivtest::ScratchDir app;
    widgettest::LoadedSkin skin("Default", "english.dll",
                               ScratchDefaultSkin(app, {"Align=right", "CaptionX=-60", "CaptionY=12",
                                                        "ClearBackground=1", "BackgroundActiveColor=00FF00",
                                                        "BackgroundPassiveColor=00FF00", "Spacing=5",
                                                        "ActiveColor=FF0000", "PassiveColor=FF0000"}));
    const HeaderValues& h = skin.values().header;
    ASSERT_TRUE(h.clearBackground);
    SkinnedWindow w(4, skin.theme());
    w.resize(400, 150);
    w.setCaption(QStringLiteral("WWWW"));
    const QImage shot = widgettest::Render(w);
    const QFontMetrics fm(skin.theme().font(h.font, SkinTheme::FontUnit::Points));
    const int textWidth = fm.horizontalAdvance(QStringLiteral("WWWW")), textHeight = fm.height();
    // A right-aligned caption starts at width - textWidth + CaptionX, and CaptionY is the text's
    // vertical centre. For a text 50 wide, left is 400 - 50 - 60 = 290.
    const int left = 400 - textWidth - 60;
    const int top = 12 - static_cast<int>(std::lround(textHeight / 2.0));
    ASSERT_GE(top, 0);
    const QRgb green = 0x00FF00;
    // The box reaches Spacing beyond the text on both sides and is as high as the text.
    EXPECT_EQ(Rgb(shot, left - 5, top), green);
    EXPECT_EQ(Rgb(shot, left + textWidth + 4, top + textHeight - 1), green);
    EXPECT_NE(Rgb(shot, left - 6, top), green);
    EXPECT_NE(Rgb(shot, left + textWidth + 5, top), green);
    if (top > 0) {
        EXPECT_NE(Rgb(shot, left, top - 1), green);
    }
    // The text itself: red ink inside the box, none left of it.
    int red = 0;
    // Counts strongly red, weakly green pixels in the box. More than 20 means the caption was
    // drawn in the red text colour.
    for (int y = top; y < top + textHeight; ++y)
        for (int x = left - 5; x < left + textWidth + 5; ++x)
            red += qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) < 60;
    EXPECT_GT(red, 20);
}

TEST(SkinnedWindowStatusBar, EachFieldIsDrawnFromItsOwnPosition)
{
    widgettest::LoadedSkin skin("Default");
    const StatusBarValues& bar = skin.values().statusBar;
    SkinnedWindow w(0, skin.theme());
    w.resize(800, 300);
    const int barTop = 300 - bar.height;
    const QImage empty = widgettest::Render(w).copy(0, barTop, 800, bar.height);
    // Each round fills one field with a long text and clears the others. It then finds the first
    // and last columns that differ from the empty bar. The first must lie within 2 pixels of the
    // field's textX, and the last must lie left of every field whose textX is greater.
    for (int field = 0; field < StatusFieldCount; ++field) {
        for (int i = 0; i < StatusFieldCount; ++i)
            w.SetHint(i, i == field ? QStringLiteral("00:00:42 and a long tail of text") : QString(), true);
        const QImage shot = widgettest::Render(w).copy(0, barTop, 800, bar.height);
        int first = -1, last = -1;
        for (int x = 0; x < 800; ++x)
            for (int y = 0; y < bar.height; ++y)
                if (shot.pixel(x, y) != empty.pixel(x, y)) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        ASSERT_GE(first, 0) << "field " << field << " not drawn";
        EXPECT_NEAR(first, bar.fields[field].textX, 2) << "field " << field;
        // A long text stops short of the next field's text.
        for (int j = 0; j < StatusFieldCount; ++j)
            if (bar.fields[j].textX > bar.fields[field].textX) {
                EXPECT_LT(last, bar.fields[j].textX) << "field " << field << " runs into field " << j;
            }
    }
}

// A skin whose bitmaps exist but cannot be read still draws: plain fills in
// the skin's colours where the pictures would be.
TEST(SkinnedWindowUnreadable, UnreadableBitmapsPaintPlainFills)
{
    kivtest::ScratchDir app;
    const std::string appFolder = ScratchDefaultSkin(app, {});
    const std::string folder = appFolder + "Skins/Default/";
    // Ten skin pictures are overwritten with bytes that are not a bitmap, while the files
    // themselves still exist.
    for (const char* broken : {"Active.bmp", "Passive.bmp", "Border.bmp", "SimpleStatusBar.bmp", "System.bmp",
                               "ButtonYes.bmp", "YesNoBackground.bmp", "MenuBackground.bmp", "ToolsBackground.bmp",
                               "ToolsConnect.bmp"}) {
        QFile f(QString::fromStdString(folder + broken));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a bitmap");
    }
    widgettest::LoadedSkin skin("Default", "english.dll", appFolder);
    // The theme reports the unreadable picture "Active.bmp", and a lookup of it yields a null
    // image.
    EXPECT_EQ(skin.theme().firstUnreadableBitmap(), "Active.bmp");
    EXPECT_TRUE(skin.theme().bitmap("active.BMP").isNull());

    const HeaderValues& h = skin.values().header;
    SkinnedWindow w(4, skin.theme());
    w.resize(300, 150);
    const QImage shot = widgettest::Render(w);
    // Where the pictures are missing, the header and the area below it show the header background
    // of the current look, and the bottom bar shows the dialogs' text background. Rgb gives 24-bit
    // values, so the alpha byte is masked off.
    const QColor header = SkinTheme::color(w.activeLook() ? h.backgroundActiveColor : h.backgroundPassiveColor);
    EXPECT_EQ(Rgb(shot, 1, 1), header.rgb() & 0xFFFFFF);
    EXPECT_EQ(Rgb(shot, 1, h.height + 5), header.rgb() & 0xFFFFFF);
    EXPECT_EQ(Rgb(shot, 150, 149), SkinTheme::color(skin.values().dialogs.textBackground).rgb() & 0xFFFFFF);

    // The toolbar's button without its picture still shows what it does; the
    // yes/no box gives its Yes button a plain plate wide enough for the caption.
    SkinToolBar tools(skin.theme());
    tools.resize(700, skin.values().toolBar.height);
    widgettest::Render(tools);
    // Without its picture, a toolbar button still carries its caption and is at least PlainWidth
    // wide.
    EXPECT_EQ(tools.button(ToolButton::Connect)->caption(), QStringLiteral("Connect"));
    EXPECT_GE(tools.button(ToolButton::Connect)->width(), TMyBtn::PlainWidth);
    YesNoBox box(skin.theme());
    // Inside the box, the Yes button has no image and is wide enough for its caption's advance.
    // Ending with No lets ask return that answer.
    SkinnedDialog::setNextAnswerHook([](SkinnedDialog& d) {
        auto* yes = d.findChild<TMyBtn*>(QStringLiteral("yesButton"));
        EXPECT_TRUE(yes->image().isNull());
        EXPECT_GE(yes->width(), QFontMetrics(yes->textFont()).horizontalAdvance(yes->caption()));
        EXPECT_FALSE(widgettest::Render(d).isNull());
        d.done(static_cast<int>(engine::DialogResult::No));
    });
    engine::DialogStrings question;
    question.message = "Still asked?";
    EXPECT_EQ(box.ask(question), engine::DialogResult::No);
}

}  // namespace
