/*
 * Serialises a QImage as a one-image Windows cursor file. The layout is a 6-byte header, one
 * 16-byte directory entry that carries the hotspot, a 40-byte bitmap header, 32-bit BGRA pixel
 * rows and then a 1-bit AND mask. put16 and put32 append integers in little-endian order, which
 * every field of the format uses.
 */
#include "CursorFile.h"

#include <QtEndian>

namespace skingen {

namespace {
void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
}  // namespace

QByteArray curFile(const QImage& source, int hotspotX, int hotspotY)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Mask rows are padded to whole 32-bit words. A width of 20 gives 4 bytes per row and a width
    // of 33 gives 8.
    const int maskStride = ((w + 31) / 32) * 4;
    const quint32 pixelBytes = quint32(w * h * 4);
    const quint32 maskBytes = quint32(maskStride * h);
    const quint32 headerBytes = 40;

    QByteArray out;
    put16(out, 0);  // reserved
    put16(out, 2);  // type: cursor
    put16(out, 1);  // one image
    // The directory stores sizes in one byte, so a width or height of 256 or more is written as 0.
    out.append(char(w >= 256 ? 0 : w));
    out.append(char(h >= 256 ? 0 : h));
    out.append(char(0));  // no palette
    out.append(char(0));
    put16(out, quint16(hotspotX));
    put16(out, quint16(hotspotY));
    put32(out, headerBytes + pixelBytes + maskBytes);
    put32(out, 6 + 16);  // the image follows the directory

    // The image is a bottom-up DIB twice as high: colour rows, then the AND mask.
    put32(out, headerBytes);
    put32(out, quint32(w));
    // The height is doubled because the mask rows follow the colour rows inside the same bitmap.
    put32(out, quint32(2 * h));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);  // uncompressed
    put32(out, pixelBytes + maskBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // Rows are written bottom-up, last scan line first, with each pixel in blue, green, red, alpha
    // order.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
            out.append(char(qAlpha(line[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

}  // namespace skingen
