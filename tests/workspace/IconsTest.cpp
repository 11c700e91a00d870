// The pane and queue icons: complete sets, all different, the link mark
// leaving the icon under it visible. KIV_ICON_SHEET=<file.png> also saves the
// whole set enlarged, to look at.
#include "workspace/Icons.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace workspace;

// Counts pixels with any nonzero alpha, to tell drawn pixels from empty ones.
int OpaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

// Pane icons come first, then queue icons. Both are converted to ARGB32 so that pixel reads and
// image equality compare like with like.
std::vector<QImage> AllIcons()
{
    std::vector<QImage> icons;
    for (int i = 0; i < PaneIconCount; ++i)
        icons.push_back(PaneIcon(i).toImage().convertToFormat(QImage::Format_ARGB32));
    for (int i = 0; i < QueueIconCount; ++i)
        icons.push_back(QueueIcon(i).toImage().convertToFormat(QImage::Format_ARGB32));
    return icons;
}

TEST(Icons, EverySlotHoldsItsOwnSixteenBySixteenPicture)
{
    const std::vector<QImage> icons = AllIcons();
    // Both sets together must hold 21 icons.
    ASSERT_EQ(icons.size(), 21u);
    for (size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(icons[i].size(), QSize(IconSize, IconSize));
        // Each icon needs more than 30 of its 256 pixels drawn and must differ from every earlier
        // icon, so each pair is compared once.
        EXPECT_GT(OpaquePixels(icons[i]), 30);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(icons[i], icons[j]) << "same picture as " << j;
    }
    // Outside the sets there is nothing to draw.
    for (int bad : {-1, PaneIconCount, 1000})
        EXPECT_TRUE(PaneIcon(bad).isNull()) << bad;
    for (int bad : {-1, QueueIconCount})
        EXPECT_TRUE(QueueIcon(bad).isNull()) << bad;
}

TEST(Icons, TheLinkMarkCoversLessThanHalfOfTheIconBelowIt)
{
    // Less than half means fewer than 16 * 16 / 2 = 128 drawn pixels.
    const QImage mark = PaneIcon(PaneLinkOverlay).toImage();
    EXPECT_LT(OpaquePixels(mark), IconSize * IconSize / 2);
    // Drawn over a folder, the folder's top right is untouched.
    QImage folder = PaneIcon(PaneIconOfKind(0)).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage combined = folder;
    QPainter p(&combined);
    p.drawPixmap(0, 0, PaneIcon(PaneLinkOverlay));
    p.end();
    EXPECT_NE(combined, folder);
    // ASSERT stops at the first pixel that differs instead of reporting all 64.
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            ASSERT_EQ(combined.pixel(x, y), folder.pixel(x, y)) << x << "," << y;
}

TEST(Icons, QueueItemKindsPickTheirIcon)
{
    struct Case {
        char kind;
        bool resumed;
        int icon;
    };
    // Lowercase kinds map to a waiting icon whether resumed or not. Uppercase kinds switch to the
    // resuming icon when resumed. Any other kind gives -1.
    const Case cases[] = {
        {'d', false, QueueDownloadWaiting}, {'d', true, QueueDownloadWaiting},
        {'D', false, QueueDownloadRunning}, {'D', true, QueueDownloadResuming},
        {'u', false, QueueUploadWaiting},   {'u', true, QueueUploadWaiting},
        {'U', false, QueueUploadRunning},   {'U', true, QueueUploadResuming},
        {'x', false, -1},                   {'\0', true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueueIconIndexOf(c.kind, c.resumed), c.icon) << c.kind << c.resumed;
}

TEST(Icons, SheetToLookAt)
{
    const QByteArray target = qgetenv("KIV_ICON_SHEET");
    if (target.isEmpty())
        GTEST_SKIP() << "set KIV_ICON_SHEET to a PNG path to get the sheet";
    // Each cell is 16 * 6 + 8 = 104 px: an icon enlarged to 96 px with a 4 px margin. Rows 0 and 1
    // hold the enlarged pane and queue icons, and row 2 the actual sizes.
    constexpr int Scale = 6, Cell = IconSize * Scale + 8;
    QImage sheet(Cell * PaneIconCount, Cell * 3, QImage::Format_ARGB32);
    sheet.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&sheet);
    for (int i = 0; i < PaneIconCount; ++i)
        p.drawPixmap(QRect(i * Cell + 4, 4, IconSize * Scale, IconSize * Scale), PaneIcon(i));
    for (int i = 0; i < QueueIconCount; ++i)
        p.drawPixmap(QRect(i * Cell + 4, Cell + 4, IconSize * Scale, IconSize * Scale), QueueIcon(i));
    // Actual size, and each file icon with the link mark over it.
    for (int i = 0; i < PaneIconCount; ++i) {
        // At actual size the icons are 24 px apart. Below them each pane icon from index 1 on is
        // repeated with the link mark drawn over it.
        p.drawPixmap(i * 24 + 4, 2 * Cell + 4, PaneIcon(i));
        if (i > 0) {
            p.drawPixmap(i * 24 + 4, 2 * Cell + 30, PaneIcon(i));
            p.drawPixmap(i * 24 + 4, 2 * Cell + 30, PaneIcon(PaneLinkOverlay));
        }
    }
    for (int i = 0; i < QueueIconCount; ++i)
        p.drawPixmap(i * 24 + 4, 2 * Cell + 56, QueueIcon(i));
    p.end();
    // Failing to write the requested PNG fails the test.
    ASSERT_TRUE(sheet.save(QString::fromLocal8Bit(target)));
}

}  // namespace
