#pragma once
// The measuring half of the skinned chrome: where slices, header buttons and
// sizing zones lie. Pure functions, so they are tested without a screen.
#include "skins/SkinValues.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

namespace skins {

// Left slice at 0, the middle slice tiled from W1 on, the right slice flush with
// the target's right edge; heights one to one.
void PaintThreeSlice(QPainter& p, const QImage& source, const SliceWidths& slices, const QRect& target);

enum class HeaderHit { None = 0, Close = 2, Minimize = 3, Maximize = 4 };

// Only the main window (0), the viewer (8) and the browser (10) can be
// minimised and maximised.
bool HasSizeButtons(int windowNumber);
// The button's rectangle in header coordinates (its x follows its own alignment).
QRect HeaderButtonRect(const HeaderValues& h, HeaderHit which, int headerWidth);
// A point strictly inside a button's rectangle hits it; later buttons win.
HeaderHit HeaderHitTest(const HeaderValues& h, int windowNumber, int headerWidth, QPoint p);

// Where the main status bar sizes the window: the bottom band and the two corners.
enum class BarZone { None, Bottom, BottomLeft, BottomRight };
BarZone StatusBarZone(QSize bar, QPoint p);

// Left edge of a caption `textWidth` wide in a header `headerWidth` wide.
int HeaderCaptionLeft(const HeaderValues& h, int headerWidth, int textWidth);

// The bitmap with every pixel of `transparent` made fully transparent.
QImage WithTransparentColor(const QImage& source, Color transparent);

}  // namespace skins
