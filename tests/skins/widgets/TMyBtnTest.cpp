// The skinned button: size from its bitmap, one frame per state, the caption
// and the click.
#include "skins/widgets/TMyBtn.h"

#include "WidgetTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace skins;
using widgettest::Rgb;

namespace {

// One colour per frame, in the order Normal, Over, Pressed, Disabled, as the state test reads
// them; qRgb sets an opaque alpha, so tests mask with 0xFFFFFF before comparing against rendered
// pixels.
const QRgb FrameColors[4] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(90, 90, 90)};

// Four frames of `w` x `h`, each filled with its own colour, with a fuchsia
// (transparent) pixel in the top-left corner of every frame.
QImage FourFrames(int w, int h)
{
    // Frames sit side by side, so the image is four frames wide: FourFrames(48, 30) is 192 x 30.
    QImage img(4 * w, h, QImage::Format_RGB32);
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(f * w + x, y, x == 0 && y == 0 ? qRgb(255, 0, 255) : FrameColors[f]);
    return img;
}

// The button on a white parent, so transparent pixels show white.
struct Stage {
    QWidget parent;
    TMyBtn* button;
    Stage()
    {
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, Qt::white);
        parent.setPalette(pal);
        parent.setGeometry(300, 300, 300, 100);
        // Away from where an earlier test left the mouse, or the button starts "over".
        QCursor::setPos(0, 0);
        button = new TMyBtn(&parent);
        button->move(10, 10);
    }
    // Grabs the whole parent and cuts out the button's rectangle, so pixel (0,0) of the result is
    // the button's top-left corner.
    QImage shot() { return widgettest::Render(parent).copy(button->geometry()); }
};

// A 192-pixel-wide bitmap yields a 48-pixel button, a quarter of the width at full height; setting
// a second image must resize the button again.
TEST(TMyBtn, BitmapOf192PixelsGivesA48PixelButton)
{
    Stage s;
    s.button->setImage(FourFrames(48, 30));
    EXPECT_EQ(s.button->size(), QSize(48, 30));
    s.button->setImage(FourFrames(20, 11));
    EXPECT_EQ(s.button->size(), QSize(20, 11));
}

TEST(TMyBtn, EachStateDrawsItsFrameAndClickComesOnReleaseInside)
{
    Stage s;
    s.button->setImage(FourFrames(40, 20));
    QSignalSpy clicked(s.button, &TMyBtn::clicked);

    QImage img = s.shot();
    EXPECT_EQ(s.button->state(), TMyBtn::State::Normal);
    EXPECT_EQ(Rgb(img, 20, 10), FrameColors[0] & 0xFFFFFF);
    EXPECT_EQ(Rgb(img, 0, 0), 0xFFFFFFu) << "the blend colour is not drawn";

    QTest::mouseMove(s.button, QPoint(20, 10));
    // The Enter event is sent by hand after the move, so reaching Over does not rest on the move
    // alone.
    QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), s.button->mapToGlobal(QPointF(20, 10)));
    QApplication::sendEvent(s.button, &enter);
    EXPECT_EQ(s.button->state(), TMyBtn::State::Over);
    EXPECT_EQ(Rgb(s.shot(), 20, 10), FrameColors[1] & 0xFFFFFF);

    QTest::mousePress(s.button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(s.button->state(), TMyBtn::State::Pressed);
    EXPECT_EQ(Rgb(s.shot(), 20, 10), FrameColors[2] & 0xFFFFFF);
    EXPECT_EQ(clicked.count(), 0) << "the press alone does not click";
    QTest::mouseRelease(s.button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicked.count(), 1);

    // Pressed, then let go outside: no click.
    QTest::mousePress(s.button, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(s.button, QPoint(60, 10));
    // A move with the left button held, at x = 60, outside the 40-pixel-wide button, is sent
    // directly; the button must drop back to Normal, and the release there must not click.
    QMouseEvent away(QEvent::MouseMove, QPointF(60, 10), s.button->mapToGlobal(QPointF(60, 10)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(s.button, &away);
    EXPECT_EQ(s.button->state(), TMyBtn::State::Normal);
    QTest::mouseRelease(s.button, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(clicked.count(), 1);

    // Disabling alone, with no mouse event, must switch to the Disabled state and draw frame 3.
    s.button->setEnabled(false);
    EXPECT_EQ(s.button->state(), TMyBtn::State::Disabled);
    EXPECT_EQ(Rgb(s.shot(), 20, 10), FrameColors[3] & 0xFFFFFF);
    QTest::mouseClick(s.button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicked.count(), 1) << "a disabled button does not click";
}

TEST(TMyBtn, CaptionIsDrawnInTheStateColourAtItsAnchor)
{
    Stage s;
    s.button->setImage(FourFrames(120, 30));
    QFont font;
    font.setPixelSize(20);
    s.button->setTextFont(font);
    s.button->setTextColors(QColor(255, 255, 0), Qt::cyan, Qt::cyan, Qt::cyan);
    s.button->setCaption(QStringLiteral("MMMM"));
    const QImage plain = s.shot();
    // Returns the first and last columns holding a yellowish pixel (red and green above 200, blue
    // below 80), or -1, -1 when there is none; the red frame and cyan text fail this test, so only
    // the Normal caption colour counts.
    auto yellowColumns = [](const QImage& img) {
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) > 200 && qBlue(img.pixel(x, y)) < 80) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return std::pair(first, last);
    };
    auto [left, right] = yellowColumns(plain);
    ASSERT_GE(left, 0) << "caption not drawn";
    // With a 120-pixel-wide button, the middle of the yellow span should lie within 3 pixels of
    // 60.
    EXPECT_NEAR((left + right) / 2.0, 60, 3) << "centred by default";

    // The second argument is a margin: with Left and 6 the first yellow column should be near x =
    // 6, with Right the last near 120 - 6 = 114.
    s.button->setHorizontalAlign(TMyBtn::HAlign::Left, 6);
    std::tie(left, right) = yellowColumns(s.shot());
    EXPECT_NEAR(left, 6, 2);
    s.button->setHorizontalAlign(TMyBtn::HAlign::Right, 6);
    std::tie(left, right) = yellowColumns(s.shot());
    EXPECT_NEAR(right, 120 - 6, 3);
}

TEST(TMyBtn, GrowsForALongCaptionOnlyWhenAskedAndKeepsItsEdges)
{
    Stage s;
    s.button->setImage(FourFrames(40, 20));
    s.button->setCaption(QStringLiteral("A caption much wider than forty pixels"));
    // Without growth the width stays at the 40-pixel frame, even though the caption is wider.
    EXPECT_EQ(s.button->width(), 40);
    s.button->setGrowToCaption(true);
    // Once growing is on, the button must be wider than the caption's advance measured in the
    // button's own font.
    EXPECT_GT(s.button->width(), QFontMetrics(s.button->textFont()).horizontalAdvance(s.button->caption()));
    const QImage img = s.shot();
    // After growing, the top-left corner stays transparent and the bottom-right pixel (row 19, the
    // last of 20) still shows frame 0's colour, so both edges of the frame survive the stretch.
    EXPECT_EQ(Rgb(img, 0, 0), 0xFFFFFFu) << "the frame's corner is kept, transparent";
    EXPECT_EQ(Rgb(img, img.width() - 1, 19), FrameColors[0] & 0xFFFFFF);
}

TEST(TMyBtn, WithoutBitmapAGreyRaisedPlate)
{
    Stage s;
    // With no image set, the size comes from the class constants PlainWidth and PlainHeight.
    EXPECT_EQ(s.button->size(), QSize(TMyBtn::PlainWidth, TMyBtn::PlainHeight));
    const QImage img = s.shot();
    EXPECT_EQ(Rgb(img, 0, 0), 0xFFFFFFu);                                    // light upper edge
    EXPECT_EQ(Rgb(img, img.width() - 1, img.height() - 1), 0x404040u);       // dark lower edge
    EXPECT_EQ(Rgb(img, img.width() / 2, img.height() / 2), 0xC0C0C0u);       // grey face
}

}  // namespace
