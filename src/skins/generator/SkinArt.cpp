/*
 * Draws the art for generated skins: vector icons on a 24-unit grid, vertical gradient bars and
 * four-frame button strips. keyed then flattens antialiased ARGB art into opaque RGB32 bitmaps
 * that mark see-through pixels with magenta 255,0,255. newCanvas supplies transparent
 * premultiplied images to paint on. drawIcon scales its grid into any box and restores the painter
 * afterwards, so buttonStrip can call it once per frame on a shared painter.
 */
#include "SkinArt.h"

#include <QPainterPath>
#include <QtMath>
#include <algorithm>

namespace skingen {

QColor gradientAt(const QColor& top, const QColor& bottom, int y, int h)
{
    // Example: y=5 with h=11 gives t=0.5, so red going from 0 to 255 mixes to lround(127.5)=128. A
    // height of 1 or less always returns the top colour.
    const double t = h <= 1 ? 0.0 : std::clamp(double(y) / (h - 1), 0.0, 1.0);
    auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

QImage newCanvas(int width, int height)
{
    // A transparent premultiplied canvas lets icons and rounded frames composite over nothing.
    // Areas left untouched later become the magenta key in keyed.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The background is asked for per row, so a sprite can be flattened over a gradient bar and match
// it line by line.
QImage keyed(const QImage& sprite, const RowColor& background)
{
    const QImage src = sprite.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    const QRgb key = qRgb(255, 0, 255);
    for (int y = 0; y < src.height(); ++y) {
        const QColor bg = background(y);
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(in[x]);
            // Alpha below 24 counts as empty. This drops the faintest antialiased edge pixels to
            // the key colour instead of blending them.
            if (a < 24) {
                line[x] = key;
                continue;
            }
            // This is integer alpha blending over the row colour. For example, a=128 with
            // foreground 255 over 0 gives 32640/255=128.
            auto blend = [a](int fg, int b) { return (fg * a + b * (255 - a)) / 255; };
            QRgb c = qRgb(blend(qRed(in[x]), bg.red()), blend(qGreen(in[x]), bg.green()),
                          blend(qBlue(in[x]), bg.blue()));
            if (c == key)  // never let a drawn pixel turn transparent by accident
                c = qRgb(254, 0, 255);
            line[x] = c;
        }
    }
    return out;
}

void fillBar(QImage& image, const QColor& top, const QColor& bottom, const QColor& bottomLine)
{
    QPainter p(&image);
    // Paints one-pixel rows top to bottom, each taking its own gradient colour for that y.
    for (int y = 0; y < image.height(); ++y)
        p.fillRect(0, y, image.width(), 1, gradientAt(top, bottom, y, image.height()));
    // An invalid QColor skips the bottom line. A valid one overwrites the last gradient row.
    if (bottomLine.isValid())
        p.fillRect(0, image.height() - 1, image.width(), 1, bottomLine);
}

namespace {

QPen stroke(const QColor& c, double w = 2.0)
{
    // Round caps and joins keep short strokes soft when they are scaled down into small icon
    // boxes.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void plug(QPainter& p, const QColor& body, const QColor& outline)
{
    p.setPen(stroke(outline, 2.0));
    p.drawLine(QPointF(9.5, 3), QPointF(9.5, 8));
    p.drawLine(QPointF(14.5, 3), QPointF(14.5, 8));
    p.setBrush(body);
    QPainterPath b;
    b.moveTo(6, 8);
    b.lineTo(18, 8);
    b.lineTo(18, 12);
    // Two cubic curves round off the bottom of the plug body, and the cable leaves from its lowest
    // point at 12,17.
    b.cubicTo(18, 15.5, 15.5, 17, 12, 17);
    b.cubicTo(8.5, 17, 6, 15.5, 6, 12);
    b.closeSubpath();
    p.drawPath(b);
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(12, 17);
    cable.cubicTo(12, 21, 16, 21.5, 20, 21);
    p.drawPath(cable);
}

void arrow(QPainter& p, bool up, const QColor& c)
{
    p.setPen(stroke(c, 2.4));
    // Up and down swap the tip and tail and move the arrowhead, so both arrows share one vertical
    // line at x 12.
    const double tip = up ? 3.5 : 15.5;
    const double tail = up ? 15.5 : 3.5;
    const double head = up ? 8.5 : 10.5;
    p.drawLine(QPointF(12, tail), QPointF(12, tip));
    p.drawPolyline(QPolygonF({QPointF(7, head), QPointF(12, tip), QPointF(17, head)}));
}

void tray(QPainter& p, const QColor& c)
{
    p.setPen(stroke(c, 2.0));
    p.drawPolyline(QPolygonF({QPointF(4, 14.5), QPointF(4, 20), QPointF(20, 20), QPointF(20, 14.5)}));
}

void folder(QPainter& p, const IconInk& k)
{
    QPainterPath f;
    f.moveTo(3, 6.5);
    f.lineTo(9.5, 6.5);
    f.lineTo(11.5, 8.5);
    f.lineTo(21, 8.5);
    f.lineTo(21, 19);
    f.lineTo(3, 19);
    f.closeSubpath();
    // The outline is a darker shade of the warm fill. The lighter rectangle drawn next forms the
    // front of the folder.
    p.setPen(stroke(k.warm.darker(160), 1.4));
    p.setBrush(k.warm);
    p.drawPath(f);
    p.setBrush(k.warm.lighter(125));
    p.drawRect(QRectF(3, 10.5, 18, 8.5));
}

void badge(QPainter& p, const QColor& fill, const QColor& mark, bool plus)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A small disc at the lower right. The plus adds a vertical bar to the horizontal minus.
    p.drawEllipse(QPointF(18, 18), 5, 5);
    p.setPen(stroke(mark, 1.8));
    p.drawLine(QPointF(15.5, 18), QPointF(20.5, 18));
    if (plus)
        p.drawLine(QPointF(18, 15.5), QPointF(18, 20.5));
}

void cross(QPainter& p, const QColor& c, double from, double to, double width)
{
    p.setPen(stroke(c, width));
    p.drawLine(QPointF(from, from), QPointF(to, to));
    p.drawLine(QPointF(to, from), QPointF(from, to));
}

void check(QPainter& p, const QColor& c)
{
    p.setPen(stroke(c, 2.6));
    p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 6.5)}));
}

void refresh(QPainter& p, const QColor& c)
{
    p.setPen(stroke(c, 2.4));
    p.setBrush(Qt::NoBrush);
    const QRectF circle(5, 5, 14, 14);
    // Qt angles are in sixteenths of a degree. The arc starts at the top and turns 280 degrees
    // counter-clockwise, leaving an 80-degree gap for the arrowhead.
    p.drawArc(circle, 90 * 16, 280 * 16);
    // Arrowhead at the arc's open end, pointing along the turn.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(11, 1.5), QPointF(16.5, 5), QPointF(11, 8.5)}));
}

void trash(QPainter& p, const IconInk& k)
{
    p.setPen(stroke(k.ink, 1.8));
    p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
    p.drawPolyline(QPolygonF({QPointF(9.5, 6.5), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(14.5, 6.5)}));
    QPainterPath body;
    body.moveTo(6.5, 6.5);
    body.lineTo(7.8, 20);
    body.lineTo(16.2, 20);
    body.lineTo(17.5, 6.5);
    // The trash body uses a pale version of the bad colour with a full-strength outline, then two
    // slightly slanted ribs.
    p.setBrush(k.bad.lighter(170));
    p.setPen(stroke(k.bad, 1.8));
    p.drawPath(body);
    p.drawLine(QPointF(10.5, 10), QPointF(10.7, 16.5));
    p.drawLine(QPointF(13.5, 10), QPointF(13.3, 16.5));
}

void eye(QPainter& p, const IconInk& k)
{
    QPainterPath e;
    e.moveTo(2, 12);
    e.quadTo(12, 1.5, 22, 12);
    e.quadTo(12, 22.5, 2, 12);
    p.setPen(stroke(k.ink, 1.8));
    p.setBrush(k.paper);
    p.drawPath(e);
    p.setPen(Qt::NoPen);
    p.setBrush(k.accent);
    p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
    p.setBrush(k.ink);
    p.drawEllipse(QPointF(12, 12), 1.8, 1.8);
}

void pencil(QPainter& p, const IconInk& k)
{
    p.setPen(stroke(k.accent, 2.0));
    p.drawLine(QPointF(12, 21), QPointF(21, 21));
    QPolygonF body({QPointF(4, 20), QPointF(5.5, 14.5), QPointF(15.5, 4.5), QPointF(19.5, 8.5),
                    QPointF(9.5, 18.5)});
    p.setPen(stroke(k.ink, 1.5));
    p.setBrush(k.warm);
    p.drawPolygon(body);
    p.drawLine(QPointF(5.5, 14.5), QPointF(9.5, 18.5));
}

void palette(QPainter& p, const IconInk& k)
{
    QPainterPath pal;
    pal.moveTo(12, 3);
    pal.cubicTo(18, 3, 22, 7, 22, 11.5);
    pal.cubicTo(22, 15, 19, 15, 17, 15);
    pal.cubicTo(14.5, 15, 14, 17.5, 15, 19);
    pal.cubicTo(16, 21, 14, 21.5, 12, 21.5);
    pal.cubicTo(6.5, 21.5, 2, 17.5, 2, 12);
    pal.cubicTo(2, 6.5, 6.5, 3, 12, 3);
    p.setPen(stroke(k.ink, 1.5));
    p.setBrush(k.paper);
    p.drawPath(pal);
    p.setPen(Qt::NoPen);
    // Dot colours and positions are paired by index.
    const QColor dots[4] = {k.bad, k.warm, k.good, k.accent};
    const QPointF at[4] = {{7, 9}, {11.5, 6.5}, {16.5, 8}, {6.5, 14.5}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(at[i], 2.1, 2.1);
    }
}

void power(QPainter& p, const QColor& c)
{
    p.setPen(stroke(c, 2.4));
    p.setBrush(Qt::NoBrush);
    // The arc runs from 125 to 415 degrees, which leaves a 70-degree gap centred on the top where
    // the vertical bar goes.
    p.drawArc(QRectF(4.5, 5, 15, 15), 125 * 16, 290 * 16);
    p.drawLine(QPointF(12, 2.5), QPointF(12, 11));
}

void server(QPainter& p, const IconInk& k)
{
    p.setPen(stroke(k.ink, 1.5));
    p.setBrush(k.paper);
    p.drawRoundedRect(QRectF(4, 3.5, 16, 7), 1.5, 1.5);
    p.drawRoundedRect(QRectF(4, 13.5, 16, 7), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(k.good);
    p.drawEllipse(QPointF(16.5, 7), 1.5, 1.5);
    p.drawEllipse(QPointF(16.5, 17), 1.5, 1.5);
}

void link(QPainter& p, const QColor& c)
{
    p.setPen(stroke(c, 2.2));
    p.setBrush(Qt::NoBrush);
    p.save();
    // Rotating about the centre tilts the two overlapping rounded rectangles into a diagonal chain
    // link.
    p.translate(12, 12);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-10, -3.5, 11, 7), 3.5, 3.5);
    p.drawRoundedRect(QRectF(-1, -3.5, 11, 7), 3.5, 3.5);
    p.restore();
}

void globe(QPainter& p, const IconInk& k)
{
    p.setPen(stroke(k.accent, 1.6));
    p.setBrush(k.paper);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 4, 9);
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    p.drawLine(QPointF(12, 3), QPointF(12, 21));
}

void separator(QPainter& p, const IconInk& k)
{
    p.setPen(stroke(k.ink, 2.0));
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    p.setPen(stroke(k.ink.lighter(150), 1.5));
    p.drawLine(QPointF(6, 6), QPointF(18, 6));
    p.drawLine(QPointF(6, 18), QPointF(18, 18));
}

}  // namespace

void drawIcon(QPainter& p, Icon icon, const QRectF& box, const IconInk& k)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // The scale maps the 24-unit design grid onto the box; a 32 px box uses a factor of 32/24.
    // save and restore undo the transform for the caller.
    p.scale(box.width() / 24.0, box.height() / 24.0);
    switch (icon) {
    case Icon::Connect:
        plug(p, k.good, k.good.darker(150));
        break;
    case Icon::Disconnect:
        plug(p, k.paper, k.ink);
        p.setPen(stroke(k.bad, 2.6));
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case Icon::Upload:
        arrow(p, true, k.accent);
        tray(p, k.ink);
        break;
    case Icon::Download:
        arrow(p, false, k.accent);
        tray(p, k.ink);
        break;
    case Icon::Abort:
        p.setPen(Qt::NoPen);
        p.setBrush(k.bad);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        cross(p, QColor(255, 255, 255), 8.3, 15.7, 2.6);
        break;
    case Icon::Refresh:
        refresh(p, k.accent);
        break;
    case Icon::Delete:
        trash(p, k);
        break;
    case Icon::MkDir:
        folder(p, k);
        badge(p, k.good, QColor(255, 255, 255), true);
        break;
    case Icon::View:
        eye(p, k);
        break;
    case Icon::Rename:
        pencil(p, k);
        break;
    case Icon::Skin:
        palette(p, k);
        break;
    case Icon::Exit:
        power(p, k.bad);
        break;
    case Icon::Check:
        check(p, k.good);
        break;
    case Icon::Cross:
        cross(p, k.bad, 6, 18, 2.6);
        break;
    case Icon::Apply:
        p.setPen(stroke(k.accent, 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // The check is shrunk to fit inside the ring. Its centre near 12 maps to
        // 0.7*(12+5.2)=12.04, so it stays centred.
        p.scale(0.7, 0.7);
        p.translate(5.2, 5.2);
        check(p, k.accent);
        break;
    case Icon::Folder:
        folder(p, k);
        badge(p, k.good, QColor(255, 255, 255), true);
        break;
    case Icon::Server:
        server(p, k);
        break;
    case Icon::Link:
        link(p, k.accent);
        break;
    case Icon::Globe:
        globe(p, k);
        break;
    case Icon::Separator:
        separator(p, k);
        break;
    case Icon::Play:
        p.setPen(stroke(k.good.darker(140), 1.5));
        p.setBrush(k.good);
        p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(20, 12), QPointF(7, 20)}));
        break;
    }
    p.restore();
}

QImage buttonStrip(int w, int h, const ButtonLook& look, Icon icon, const QRectF& iconBox,
                   const IconInk& ink, const QColor& disabledWash)
{
    // Four frames sit side by side, frame f occupying x from f*w to (f+1)*w, in ButtonFrame order.
    QImage strip = newCanvas(4 * w, h);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < 4; ++f) {
        const QRectF frame(f * w, 0, w, h);
        const bool pressed = f == int(ButtonFrame::Pressed);
        // The frame shape is skipped when both its fill and border are fully transparent, leaving
        // only the icon.
        if (look.fill[f].alpha() > 0 || look.border[f].alpha() > 0) {
            p.setPen(look.border[f].alpha() > 0 ? QPen(look.border[f], 1.0) : QPen(Qt::NoPen));
            p.setBrush(look.fill[f]);
            // The 1.5 px inset keeps the 1 px border inside the frame, so neighbouring frames do
            // not overlap.
            p.drawRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        }
        QRectF box = iconBox.translated(frame.left(), 0);
        // In the pressed frame, the icon moves one pixel right and down.
        if (pressed)
            box.translate(1, 1);
        if (f == int(ButtonFrame::Disabled)) {
            // Draw the icon apart and wash it out so a disabled button reads as such.
            QImage faded = newCanvas(w, h);
            {
                QPainter fp(&faded);
                drawIcon(fp, icon, iconBox, ink);
                // SourceAtop tints only pixels the icon already covers. The wash at alpha 170
                // greys the icon without filling the empty area around it.
                fp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
                QColor wash = disabledWash;
                wash.setAlpha(170);
                fp.fillRect(faded.rect(), wash);
            }
            p.drawImage(frame.topLeft(), faded);
        } else {
            drawIcon(p, icon, box, ink);
        }
    }
    return strip;
}

}  // namespace skingen
