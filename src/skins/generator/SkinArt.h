#pragma once
// Drawing the pieces of a skin: three-slice bars, sprites keyed on the transparent
// colour, icons and button strips.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <functional>

namespace skingen {

// Colour of a vertical gradient at row y of h rows.
QColor gradientAt(const QColor& top, const QColor& bottom, int y, int h);

// A background colour per row, used to blend the soft edges of sprites.
using RowColor = std::function<QColor(int y)>;

// Turns an image drawn with alpha into an opaque bitmap whose empty pixels are the
// transparent colour RGB(255, 0, 255); partly covered pixels are blended onto
// `background` so no pink fringe shows.
QImage keyed(const QImage& sprite, const RowColor& background);

QImage newCanvas(int width, int height);  // fully transparent ARGB

// Fills `image` (ARGB) top to bottom with a gradient and an optional line at the bottom.
void fillBar(QImage& image, const QColor& top, const QColor& bottom, const QColor& bottomLine);

enum class Icon {
    Connect, Disconnect, Upload, Download, Abort, Refresh, Delete, MkDir, View, Rename, Skin, Exit,
    Check, Cross, Apply, Folder, Server, Link, Globe, Separator, Play,
};

struct IconInk {
    QColor ink;     // outlines and neutral parts
    QColor accent;  // arrows, pupils
    QColor good;    // connect, new
    QColor bad;     // abort, delete
    QColor warm;    // folders, pencil
    QColor paper;   // light fills
};

// Draws `icon` designed on a 24 × 24 grid into `box`.
void drawIcon(QPainter& p, Icon icon, const QRectF& box, const IconInk& ink);

// The four frames of a skinned button side by side: normal, over, pressed, disabled.
enum class ButtonFrame { Normal, Over, Pressed, Disabled };

struct ButtonLook {
    QColor fill[4];    // by frame; transparent for no plate
    QColor border[4];
};

// A strip of four frames of w × h, each a rounded plate with `icon` placed in
// `iconBox` (frame coordinates); the disabled frame fades the icon.
QImage buttonStrip(int w, int h, const ButtonLook& look, Icon icon, const QRectF& iconBox,
                   const IconInk& ink, const QColor& disabledWash);

}  // namespace skingen
