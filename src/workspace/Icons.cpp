/*
 * Draws every pane and queue icon in code with QPainter on a transparent 16 x 16 image, so no
 * image files are loaded. Each icon is a drawing function handed to Render: most file icons start
 * from Page and add a mark, the two program icons start from Window, and the six queue icons come
 * from Transfer with a direction and a phase. PaneIcon and QueueIcon build their arrays in
 * function-local statics on first call and share Pick for the index check.
 */
#include "workspace/Icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <functional>

namespace workspace {
namespace {

const QColor Outline(0x50, 0x50, 0x50);
const QColor Paper(0xFF, 0xFF, 0xFF);
const QColor Fold(0xD8, 0xD8, 0xD8);

using Drawing = std::function<void(QPainter&)>;

// Runs one drawing on a cleared, antialiased ARGB image and converts it to a pixmap; the painter
// is ended first so the image is no longer being painted on when it is converted.
QPixmap Render(const Drawing& draw)
{
    QImage image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
    p.end();
    return QPixmap::fromImage(image);
}

// A closed outline through the given corners.
QPainterPath ClosedPath(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(corners));
    path.closeSubpath();
    return path;
}

// A sheet of paper with its top right corner folded, the base of most file icons.
void Page(QPainter& p, const QColor& paper = Paper)
{
    // Coordinates on .5 put the 1-pixel outline on pixel centres so antialiasing keeps it sharp;
    // the fold triangle then fills the corner the sheet's outline cuts off.
    const QPainterPath sheet = ClosedPath({{2.5, 0.5}, {9.5, 0.5}, {13.5, 4.5}, {13.5, 15.5}, {2.5, 15.5}});
    p.setPen(QPen(Outline, 1));
    p.setBrush(paper);
    p.drawPath(sheet);
    const QPainterPath corner = ClosedPath({{9.5, 0.5}, {9.5, 4.5}, {13.5, 4.5}});
    p.setBrush(Fold);
    p.drawPath(corner);
}

// Rules every second pixel from fromY to toY inclusive, half a pixel down; Text's call with 5 and
// 13 gives rules at 5, 7, 9, 11 and 13.
void Lines(QPainter& p, const QColor& color, int fromY, int toY, int left = 5, int right = 11)
{
    p.setPen(QPen(color, 1));
    for (int y = fromY; y <= toY; y += 2)
        p.drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
}

void Folder(QPainter& p)
{
    // The back with its tab is drawn first, then the lighter front rectangle over its lower part.
    p.setPen(QPen(QColor(0xA0, 0x78, 0x10), 1));
    p.setBrush(QColor(0xE8, 0xB8, 0x30));
    const QPainterPath tab = ClosedPath({{0.5, 3.5}, {5.5, 3.5}, {7.5, 5.5}, {15.5, 5.5}, {15.5, 13.5}, {0.5, 13.5}});
    p.drawPath(tab);
    p.setBrush(QColor(0xFA, 0xD8, 0x60));
    p.drawRect(QRectF(0.5, 6.5, 15, 7));
}

void Archive(QPainter& p)
{
    Page(p, QColor(0xF3, 0xE6, 0xC8));
    // A zipper down the middle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x60, 0x48, 0x20));
    // Teeth at y 2, 4, 6, 8 and 10 alternate between x 7 and 8 (y % 4 is nonzero for 2, 6 and 10),
    // then a 3 x 3 pull sits below them.
    for (int y = 2; y <= 10; y += 2)
        p.drawRect(QRectF(y % 4 ? 7 : 8, y, 1, 1));
    p.drawRect(QRectF(6.5, 11, 3, 3));
}

void Audio(QPainter& p)
{
    Page(p);
    const QColor note(0x7A, 0x2E, 0xA0);
    p.setPen(QPen(note, 1.2));
    // Stem and flag are stroked; the note head is a filled ellipse at the stem's foot.
    p.drawLine(QPointF(9.5, 4), QPointF(9.5, 11.5));
    p.drawLine(QPointF(9.5, 4), QPointF(11.5, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(note);
    p.drawEllipse(QPointF(7.6, 11.8), 2.2, 1.7);
}

void Text(QPainter& p)
{
    Page(p);
    Lines(p, QColor(0x70, 0x70, 0x70), 5, 13);
}

void WebPage(QPainter& p)
{
    Page(p);
    const QColor globe(0x1E, 0x6F, 0xC8);
    p.setPen(QPen(globe, 1));
    p.setBrush(QColor(0xBF, 0xDD, 0xF7));
    // The globe is filled first, then the meridian ellipse and the equator are stroked without
    // fill so the globe's fill stays visible.
    p.drawEllipse(QPointF(8, 10), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 10), 1.6, 4);
    p.drawLine(QPointF(4, 10), QPointF(12, 10));
}

void Image(QPainter& p)
{
    Page(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9C, 0xCF, 0xF5));
    p.drawRect(QRectF(4, 6, 8, 8));
    p.setBrush(QColor(0xF5, 0xC0, 0x20));
    p.drawEllipse(QPointF(10, 8), 1.3, 1.3);
    p.setBrush(QColor(0x3A, 0x96, 0x3A));
    const QPainterPath hill = ClosedPath({{4, 14}, {7, 9}, {10, 14}});
    p.drawPath(hill);
}

// An application window with its title bar.
void Window(QPainter& p, const QColor& title, const QColor& inside)
{
    // The frame is stroked with the outline, then the title bar is filled inside it without a pen
    // so it does not cover the frame.
    p.setPen(QPen(Outline, 1));
    p.setBrush(inside);
    p.drawRect(QRectF(0.5, 2.5, 15, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(title);
    p.drawRect(QRectF(1, 3, 14, 3));
}

void Program(QPainter& p)
{
    Window(p, QColor(0x1E, 0x5F, 0xB4), QColor(0xE4, 0xE4, 0xE4));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    p.drawLine(QPointF(3, 8.5), QPointF(9, 8.5));
    p.drawLine(QPointF(3, 10.5), QPointF(12, 10.5));
}

void Batch(QPainter& p)
{
    Window(p, QColor(0x60, 0x60, 0x60), QColor(0x10, 0x10, 0x10));
    p.setPen(QPen(QColor(0x40, 0xE0, 0x40), 1.2));
    p.drawLine(QPointF(3, 7.5), QPointF(5.5, 9.5));
    p.drawLine(QPointF(5.5, 9.5), QPointF(3, 11.5));
    p.drawLine(QPointF(7, 11.5), QPointF(11, 11.5));
}

void Streaming(QPainter& p)
{
    Page(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0x20, 0x20));
    p.drawEllipse(QPointF(8, 10), 4.2, 4.2);
    p.setBrush(Paper);
    const QPainterPath play = ClosedPath({{6.6, 7.6}, {10.6, 10}, {6.6, 12.4}});
    p.drawPath(play);
}

void PortableDocument(QPainter& p)
{
    Page(p);
    Lines(p, QColor(0x80, 0x80, 0x80), 5, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0x18, 0x18));
    p.drawRect(QRectF(3, 10, 10.5, 4));
    p.setBrush(Paper);
    p.drawRect(QRectF(5, 11.5, 2, 1));
    p.drawRect(QRectF(8, 11.5, 3, 1));
}

void WordDocument(QPainter& p)
{
    Page(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x24, 0x5A, 0xB0));
    p.drawRect(QRectF(3, 2, 6.5, 4));
    Lines(p, QColor(0x24, 0x5A, 0xB0), 8, 14);
}

void Spreadsheet(QPainter& p)
{
    Page(p);
    const QColor grid(0x1F, 0x7A, 0x3A);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xEB, 0xD2));
    p.drawRect(QRectF(4, 6, 8, 8));
    p.setPen(QPen(grid, 1));
    // Three lines each way, at 4, 8 and 12, mark off a 2 x 2 table over the light cells.
    for (int x = 4; x <= 12; x += 4)
        p.drawLine(QPointF(x + 0.5, 6), QPointF(x + 0.5, 14));
    for (int y = 6; y <= 14; y += 4)
        p.drawLine(QPointF(4, y + 0.5), QPointF(12.5, y + 0.5));
}

void Animation(QPainter& p)
{
    // A strip of film: sprocket holes down both sides, two frames between.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRect(QRectF(2, 0, 12, 16));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    // Holes start at y 1, 4, 7, 10 and 13: five on each side of the strip.
    for (int y = 1; y < 16; y += 3) {
        p.drawRect(QRectF(3, y, 1.5, 1.5));
        p.drawRect(QRectF(11.5, y, 1.5, 1.5));
    }
    p.setBrush(QColor(0xF0, 0x90, 0x30));
    p.drawRect(QRectF(5.5, 1.5, 5, 5.5));
    p.setBrush(QColor(0x40, 0xA0, 0xE0));
    p.drawRect(QRectF(5.5, 9, 5, 5.5));
}

// The link mark: a small white tile with a curved arrow, in the lower left
// corner so the icon below stays recognisable.
void LinkOverlay(QPainter& p)
{
    // The tile is filled opaque so the icon under it does not show through the mark.
    p.setPen(QPen(Outline, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(0.5, 8.5, 7, 7));
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath curve;
    curve.moveTo(2.2, 14);
    curve.quadTo(2.2, 10.8, 5.6, 10.8);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x10, 0x10));
    const QPainterPath head = ClosedPath({{6.8, 10.8}, {4.8, 9.0}, {4.8, 12.6}});
    p.drawPath(head);
}

// Transfer arrows: down for downloads, up for uploads. A waiting transfer is an
// outline, a running one solid with a full bar, a resumed one solid with half a bar.
enum class Direction { Down, Up };
enum class Phase { Waiting, Resuming, Running };

void Transfer(QPainter& p, Direction direction, Phase phase)
{
    // Only the direction decides the colour; the phase decides the fill and the bar below.
    const QColor color = direction == Direction::Down ? QColor(0x1E, 0x8C, 0x3C) : QColor(0x1F, 0x5F, 0xD0);
    const QPainterPath arrow =
        direction == Direction::Down
            ? ClosedPath({{5.5, 0.5}, {10.5, 0.5}, {10.5, 5.5}, {14.0, 5.5}, {8.0, 11.5}, {2.0, 5.5}, {5.5, 5.5}})
            : ClosedPath({{8.0, 0.5}, {14.0, 6.5}, {10.5, 6.5}, {10.5, 11.5}, {5.5, 11.5}, {5.5, 6.5}, {2.0, 6.5}});
    // A waiting arrow is an outline on translucent white; resuming and running arrows are filled
    // with a darker edge.
    if (phase == Phase::Waiting) {
        p.setPen(QPen(color, 1));
        p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xC0));
    } else {
        p.setPen(QPen(color.darker(130), 1));
        p.setBrush(color);
    }
    p.drawPath(arrow);
    // The progress bar under the arrow.
    p.setPen(QPen(Outline, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(1.5, 13.5, 13, 2));
    if (phase != Phase::Waiting) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Running fills the whole 12-pixel bar and Resuming half of it (6); Waiting leaves the bar
        // empty.
        p.drawRect(QRectF(2, 14, phase == Phase::Running ? 12 : 6, 1.5));
    }
}

template <std::size_t N>
const QPixmap& Pick(const std::array<QPixmap, N>& icons, int index)
{
    // Out-of-range indexes, negative ones included, return this function-local static empty
    // pixmap, because the result is a reference that must outlive the call.
    static const QPixmap none;
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return none;
    return icons[static_cast<std::size_t>(index)];
}

}  // namespace

const QPixmap& PaneIcon(int index)
{
    // Built on the first call and kept. The order follows PaneIconOfKind, so slot 0 is the link
    // mark and slot kind + 1 the kind's icon, with a bare Page in slot 2.
    static const std::array<QPixmap, PaneIconCount> icons = {
        Render(LinkOverlay),     Render(Folder),           Render([](QPainter& p) { Page(p); }),
        Render(Archive),         Render(Audio),            Render(Text),
        Render(WebPage),         Render(Image),            Render(Program),
        Render(Batch),           Render(Streaming),        Render(PortableDocument),
        Render(WordDocument),    Render(Spreadsheet),      Render(Animation),
    };
    return Pick(icons, index);
}

const QPixmap& QueueIcon(int index)
{
    // Wraps Transfer in a Drawing; the array below follows QueueIconIndex: downloads, then
    // uploads, each waiting, resuming, running.
    const auto draw = [](Direction d, Phase ph) { return Render([d, ph](QPainter& p) { Transfer(p, d, ph); }); };
    static const std::array<QPixmap, QueueIconCount> icons = {
        draw(Direction::Down, Phase::Waiting), draw(Direction::Down, Phase::Resuming),
        draw(Direction::Down, Phase::Running), draw(Direction::Up, Phase::Waiting),
        draw(Direction::Up, Phase::Resuming),  draw(Direction::Up, Phase::Running),
    };
    return Pick(icons, index);
}

int QueueIconIndexOf(char kind, bool resumed)
{
    // Lower-case kinds are waiting and ignore resumed; upper-case kinds pick resuming or running
    // by it; any other character gives -1, which QueueIcon turns into the empty pixmap.
    switch (kind) {
    case 'd': return QueueDownloadWaiting;
    case 'D': return resumed ? QueueDownloadResuming : QueueDownloadRunning;
    case 'u': return QueueUploadWaiting;
    case 'U': return resumed ? QueueUploadResuming : QueueUploadRunning;
    default: return -1;
    }
}

}  // namespace workspace
