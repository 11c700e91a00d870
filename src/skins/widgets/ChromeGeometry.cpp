/*
 * Computes and paints the skinned chrome's geometry: it tiles a three-slice bitmap into a
 * rectangle, places header buttons and captions by their alignment, hit-tests header buttons and
 * status-bar sizing zones, and keys a transparent colour out of a bitmap. The functions share no
 * state. HeaderHitTest builds on HeaderButtonRect, which uses the anonymous alignment helper, and
 * HasSizeButtons decides whether the minimise and maximise buttons are tested at all.
 */
#include "skins/widgets/ChromeGeometry.h"

#include <QPainter>
#include <cmath>

namespace skins {

void PaintThreeSlice(QPainter& p, const QImage& source, const SliceWidths& slices, const QRect& target)
{
    if (source.isNull() || target.isEmpty())
        return;
    // Negative widths from the skin are clamped to zero, so that slice is skipped instead of being
    // read from a negative source rectangle.
    const int w1 = std::max(0, slices.width1), w2 = std::max(0, slices.width2), w3 = std::max(0, slices.width3);
    // Only rows present in both the bitmap and the target are drawn.
    const int h = std::min(source.height(), target.height());
    const int x0 = target.left(), y0 = target.top(), width = target.width();
    // Left, middle, right: where the slices overlap (a target narrower than
    // them) the later one wins. Nothing is drawn outside the target.
    p.save();
    // The clip trims the tiles that run past the target; save and restore keep the caller's own
    // clip afterwards.
    p.setClipRect(target, Qt::IntersectClip);
    if (w1 > 0)
        p.drawImage(QPoint(x0, y0), source, QRect(0, 0, w1, h));
    if (w2 > 0) {
        // Two extra tiles make sure the tiling overshoots the right edge before the clip cuts it.
        // For example, width 100 and w2 30 give 5 tiles, covering 150 pixels from x0 + w1.
        const int count = width / w2 + 2;
        for (int i = 0; i < count; ++i)
            p.drawImage(QPoint(x0 + w1 + i * w2, y0), source, QRect(w1, 0, w2, h));
    }
    // The right slice is drawn last, so it covers the tail of the tiling. Its source starts after
    // the first two slices.
    if (w3 > 0)
        p.drawImage(QPoint(x0 + width - w3, y0), source, QRect(w1 + w2, 0, w3, h));
    p.restore();
}

bool HasSizeButtons(int windowNumber)
{
    return windowNumber == 0 || windowNumber == 8 || windowNumber == 10;
}

namespace {

// Right alignment counts b.x from the header's right edge. Center rounds half the width: a
// 201-pixel header gives lround(100.5) = 101, plus b.x.
int AlignedX(const HeaderButton& b, int headerWidth)
{
    switch (b.align) {
    case Alignment::Left:
        return b.x;
    case Alignment::Right:
        return headerWidth + b.x;
    case Alignment::Center:
        break;
    }
    return static_cast<int>(std::lround(headerWidth / 2.0)) + b.x;
}

}  // namespace

QRect HeaderButtonRect(const HeaderValues& h, HeaderHit which, int headerWidth)
{
    const HeaderButton* b = nullptr;
    switch (which) {
    case HeaderHit::Close:
        b = &h.buttonClose;
        break;
    case HeaderHit::Minimize:
        b = &h.buttonMini;
        break;
    case HeaderHit::Maximize:
        b = &h.buttonMaxi;
        break;
    // None has no button and yields an empty rectangle; every other case sets b before it is used.
    case HeaderHit::None:
        return {};
    }
    return QRect(AlignedX(*b, headerWidth), b->y, h.buttonsWidth, h.buttonsHeight);
}

HeaderHit HeaderHitTest(const HeaderValues& h, int windowNumber, int headerWidth, QPoint p)
{
    // A rectangle at x 10 and 16 wide is hit only for x from 11 to 25.
    auto strictlyInside = [&](HeaderHit which) {
        const QRect r = HeaderButtonRect(h, which, headerWidth);
        // Edges run from x to x + width and from y to y + height; a point on one is outside.
        return p.x() > r.x() && p.x() < r.x() + r.width() && p.y() > r.y() && p.y() < r.y() + r.height();
    };
    HeaderHit hit = HeaderHit::None;
    // Each later match overwrites the earlier one, so overlapping rectangles resolve to Maximize,
    // then Minimize, then Close.
    if (strictlyInside(HeaderHit::Close))
        hit = HeaderHit::Close;
    if (HasSizeButtons(windowNumber)) {
        if (strictlyInside(HeaderHit::Minimize))
            hit = HeaderHit::Minimize;
        if (strictlyInside(HeaderHit::Maximize))
            hit = HeaderHit::Maximize;
    }
    return hit;
}

BarZone StatusBarZone(QSize bar, QPoint p)
{
    if (p.x() < 0 || p.y() < 0 || p.x() >= bar.width() || p.y() >= bar.height())
        return BarZone::None;
    BarZone zone = BarZone::None;
    // The bottom band is the last 8 rows: with a bar 20 high, y runs from 13 to 19. The 10-pixel
    // corner columns apply at any height and override it; the right corner is tested last, so it
    // wins on a bar narrower than 20.
    if (bar.height() - p.y() < 8)
        zone = BarZone::Bottom;
    if (p.x() < 10)
        zone = BarZone::BottomLeft;
    if (bar.width() - p.x() < 10)
        zone = BarZone::BottomRight;
    return zone;
}

int HeaderCaptionLeft(const HeaderValues& h, int headerWidth, int textWidth)
{
    switch (h.align) {
    case Alignment::Left:
        return h.captionX;
    case Alignment::Right:
        return headerWidth - textWidth + h.captionX;
    case Alignment::Center:
        break;
    }
    // Centred example: header 300 and text 101 give lround(99.5) = 100, plus captionX.
    return static_cast<int>(std::lround(headerWidth / 2.0 - textWidth / 2.0)) + h.captionX;
}

QImage WithTransparentColor(const QImage& source, Color transparent)
{
    if (source.isNull())
        return source;
    // ARGB32 stores one QRgb per pixel, which lets each scan line be walked as a QRgb array. The
    // key compares only the RGB bits, ignoring alpha, and a match becomes 0, that is, fully
    // transparent.
    QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(ColorRed(transparent), ColorGreen(transparent), ColorBlue(transparent)) & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return img;
}

}  // namespace skins
