// Draws the program's icon at the sizes of the desktop's hicolor theme:
//   kiv_icon_generator <output folder>
// writes <output>/<N>x<N>/apps/kivftp.png. The picture is the one of
// kivftp.svg (a window with two file panes and a transfer arrow), drawn on a
// 64-unit grid and scaled, so small sizes stay sharp without a SVG renderer.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor Blue(0x2d, 0x6c, 0xb5);
const QColor Yellow(0xf2, 0xb7, 0x05);

void drawIcon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawRoundedRect(QRectF(4, 10, 56, 44), 6, 6);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(10, 18, 20, 30), 2, 2);
    p.drawRoundedRect(QRectF(34, 18, 20, 30), 2, 2);
    p.setPen(QPen(Blue, 2));
    for (int x : {14, 38}) {
        p.drawLine(QLineF(x, 26, x + 12, 26));
        p.drawLine(QLineF(x, 32, x + 12, 32));
        p.drawLine(QLineF(x, 38, x + 8, 38));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Yellow);
    QPainterPath arrow;
    arrow.moveTo(27, 52);
    arrow.lineTo(32, 58);
    arrow.lineTo(37, 52);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kiv_icon_generator <output folder>\n");
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 64.0, size / 64.0);
        drawIcon(p);
        p.end();
        const QString folder = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        QDir().mkpath(folder);
        if (!image.save(folder + "/kivftp.png")) {
            std::fprintf(stderr, "cannot write %s/kivftp.png\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
