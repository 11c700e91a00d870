// Where the chrome's pieces lie: header buttons, hit test, sizing zones, and
// the three-slice copy checked pixel by pixel.
#include "skins/widgets/ChromeGeometry.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace skins;

namespace {

HeaderValues DefaultHeader()
{
    HeaderValues h;  // the skin.ini defaults
    h.height = 23;
    h.buttonsWidth = 16;
    h.buttonsHeight = 14;
    h.buttonClose = {-20, 6, Alignment::Right};
    h.buttonMini = {-54, 6, Alignment::Right};
    h.buttonMaxi = {-38, 6, Alignment::Right};
    return h;
}

TEST(HeaderButtons, EachButtonFollowsItsOwnAlignment)
{
    HeaderValues h = DefaultHeader();
    EXPECT_EQ(HeaderButtonRect(h, HeaderHit::Close, 300), QRect(280, 6, 16, 14));
    EXPECT_EQ(HeaderButtonRect(h, HeaderHit::Minimize, 300), QRect(246, 6, 16, 14));
    EXPECT_EQ(HeaderButtonRect(h, HeaderHit::Maximize, 300), QRect(262, 6, 16, 14));
    h.buttonClose = {4, 3, Alignment::Left};
    EXPECT_EQ(HeaderButtonRect(h, HeaderHit::Close, 300).topLeft(), QPoint(4, 3));
    h.buttonClose = {-8, 3, Alignment::Center};
    EXPECT_EQ(HeaderButtonRect(h, HeaderHit::Close, 301).x(), 151 - 8);  // round(150.5) + X
    EXPECT_TRUE(HeaderButtonRect(h, HeaderHit::None, 300).isNull());
}

TEST(HeaderButtons, OnlyMainViewerAndBrowserCanBeSized)
{
    for (int n = 0; n <= 11; ++n)
        EXPECT_EQ(HasSizeButtons(n), n == 0 || n == 8 || n == 10) << n;
}

TEST(HeaderHitTest, PointsInsideOnTheEdgeAndOutside)
{
    const HeaderValues h = DefaultHeader();
    struct Case {
        int window;
        QPoint p;
        HeaderHit expected;
    } cases[] = {
        {4, {288, 12}, HeaderHit::Close},      // close on a dialog
        {0, {288, 12}, HeaderHit::Close},      // close on the main window
        {4, {281, 7}, HeaderHit::Close},       // first pixel inside the edges
        {4, {280, 12}, HeaderHit::None},       // on the left edge
        {4, {296, 12}, HeaderHit::None},       // on the right edge (x + width)
        {4, {288, 6}, HeaderHit::None},        // on the top edge
        {4, {288, 20}, HeaderHit::None},       // on the bottom edge (y + height)
        {4, {295, 19}, HeaderHit::Close},      // last pixel inside
        {0, {250, 12}, HeaderHit::Minimize},   // minimize on the main window
        {8, {250, 12}, HeaderHit::Minimize},   // viewer
        {10, {270, 12}, HeaderHit::Maximize},  // browser
        {4, {250, 12}, HeaderHit::None},       // a dialog has no minimize button
        {1, {270, 12}, HeaderHit::None},       // nor maximize
        {0, {150, 12}, HeaderHit::None},       // plain header
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderHitTest(h, c.window, 300, c.p), c.expected)
            << "window " << c.window << " at " << c.p.x() << "," << c.p.y();
}

TEST(HeaderHitTest, LaterButtonsWinWhereTheyOverlap)
{
    HeaderValues h = DefaultHeader();
    h.buttonMini = {-24, 6, Alignment::Right};  // overlaps close at x 277..292
    h.buttonMaxi = {-22, 6, Alignment::Right};  // overlaps both at x 279..294
    EXPECT_EQ(HeaderHitTest(h, 0, 300, {285, 12}), HeaderHit::Maximize);
    EXPECT_EQ(HeaderHitTest(h, 4, 300, {285, 12}), HeaderHit::Close);
    EXPECT_EQ(HeaderHitTest(h, 0, 300, {278, 12}), HeaderHit::Minimize);
}

TEST(StatusBarZones, BottomBandAndCornersLaterTestWins)
{
    const QSize bar(400, 23);
    struct Case {
        QPoint p;
        BarZone expected;
    } cases[] = {
        {{200, 5}, BarZone::None},           // upper part of the bar
        {{200, 15}, BarZone::None},          // 8 pixels above the bottom: not yet
        {{200, 16}, BarZone::Bottom},        // less than 8 above the bottom
        {{200, 22}, BarZone::Bottom},
        {{9, 3}, BarZone::BottomLeft},       // the corner zones take the full height
        {{10, 20}, BarZone::Bottom},
        {{390, 3}, BarZone::None},           // 10 from the right end: not yet
        {{391, 3}, BarZone::BottomRight},
        {{399, 22}, BarZone::BottomRight},
        {{-1, 10}, BarZone::None},
        {{400, 10}, BarZone::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusBarZone(bar, c.p), c.expected) << c.p.x() << "," << c.p.y();
    // A bar narrower than both corners: the right corner is tested last.
    EXPECT_EQ(StatusBarZone(QSize(12, 23), {5, 20}), BarZone::BottomRight);
}

TEST(HeaderCaption, PlacedByAlignment)
{
    HeaderValues h;
    h.captionX = 5;
    h.align = Alignment::Left;
    EXPECT_EQ(HeaderCaptionLeft(h, 300, 100), 5);
    h.align = Alignment::Right;
    h.captionX = -30;
    EXPECT_EQ(HeaderCaptionLeft(h, 300, 100), 170);
    h.align = Alignment::Center;
    h.captionX = 0;
    EXPECT_EQ(HeaderCaptionLeft(h, 300, 101), 100);  // round(150 - 50.5) = round(99.5)
    h.captionX = 3;
    EXPECT_EQ(HeaderCaptionLeft(h, 300, 100), 103);
}

// A source bitmap of three slices, each its own colour: 2 red, 3 green, 1 blue.
QImage Slices()
{
    QImage src(6, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            src.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : x < 5 ? qRgb(0, x * 60, 0) : qRgb(0, 0, 255));
    return src;
}

QString Row(const QImage& img, int y)
{
    QString s;
    for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        s += qRed(c) == 255 ? QChar('R') : qBlue(c) == 255 ? QChar('B') : qGreen(c) ? QChar('0' + qGreen(c) / 60) : QChar('.');
    }
    return s;
}

TEST(ThreeSlice, LeftTiledMiddleAndRightSliceFlushRight)
{
    QImage target(14, 4, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        PaintThreeSlice(p, Slices(), SliceWidths{2, 3, 1}, QRect(0, 0, 14, 4));
    }
    // Middle slice columns are green 2, 3, 4; tiled from x = 2, right slice at 13.
    EXPECT_EQ(Row(target, 0), QString("RR23423423423B"));
    EXPECT_EQ(Row(target, 1), QString("RR23423423423B"));
    // Heights are copied one to one: below the bitmap nothing is drawn.
    EXPECT_EQ(Row(target, 2), QString(14, '.'));
}

TEST(ThreeSlice, DrawsIntoItsTargetOnlyAndSurvivesDegenerateInput)
{
    QImage target(20, 2, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        PaintThreeSlice(p, Slices(), SliceWidths{2, 3, 1}, QRect(5, 0, 8, 2));
        PaintThreeSlice(p, QImage(), SliceWidths{2, 3, 1}, QRect(0, 0, 20, 2));       // missing bitmap
        PaintThreeSlice(p, Slices(), SliceWidths{2, 0, 1}, QRect(15, 0, 3, 2));       // no middle slice
    }
    // Without a middle slice the right slice starts right after the left one in the bitmap.
    EXPECT_EQ(Row(target, 0), QString(".....RR23423B..RR2.."));
}

TEST(TransparentColor, KeyedPixelsBecomeClearOthersStay)
{
    QImage src(3, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 255));
    src.setPixel(1, 0, qRgb(255, 0, 254));
    src.setPixel(2, 0, qRgb(10, 20, 30));
    const QImage keyed = WithTransparentColor(src, TransparentColor);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(keyed.pixel(1, 0), qRgb(255, 0, 254));
    EXPECT_EQ(keyed.pixel(2, 0), qRgb(10, 20, 30));
}

}  // namespace
