#pragma once
#include <QByteArray>
#include <QImage>

namespace skingen {

// A Windows cursor file (an icon file of type 2 whose entry carries the hotspot)
// holding one 32-bit image with alpha.
QByteArray curFile(const QImage& image, int hotspotX, int hotspotY);

}  // namespace skingen
