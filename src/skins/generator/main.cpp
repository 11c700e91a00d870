// Draws the skins that ship with KivFTP into <output>/Skins-like folders:
//   kiv_skin_generator <skins folder>
// Files are rewritten only when their content changes, so repeated builds leave
// the skin folders alone.
#include "CursorFile.h"
#include "SkinArt.h"
#include "SkinDesigns.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainterPath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace skingen;

namespace {

// Measures shared by both skins.
constexpr int SliceW = 32;            // header slices
// System.bmp holds four SysW × SysH cells side by side in the order close, minimize, restore,
// maximize; the preview and skin.ini pick cells by this order.
constexpr int SysW = 20, SysH = 18;   // one header button
// Border.bmp is BorderL + BorderR = 8 columns wide: the left edge, then the right edge, each tiled
// down in BorderH steps.
constexpr int BorderL = 4, BorderR = 4, BorderH = 10;
constexpr int MenuH = 22;
// The toolbar background is 16 + 64 + 16 = 96 wide; skin.ini tells the program to stretch the
// middle slice, so only the 16-pixel ends keep their look.
constexpr int ToolH = 64, ToolSlice1 = 16, ToolSlice2 = 64, ToolSlice3 = 16;
constexpr int QuickH = 34;
// Square 50-pixel tool buttons sit 7 pixels below the toolbar top; the 30-pixel icon leaves a
// 10-pixel margin on each side.
constexpr int ToolBtn = 50, ToolBtnY = 7, ToolIcon = 30;
// The status bar image is 464 + 40 + 20 = 524 wide. The first slice holds four fixed panels and
// the start of the message panel, the middle 40 is tiled, and the last 20 carries the size grip.
constexpr int StatusH = 24, Status1 = 464, Status2 = 40, Status3 = 20;
constexpr int SimpleH = 22;
constexpr int DialogBtnW = 84, DialogBtnH = 26;
// Two columns of four buttons, wide enough for their captions in either language.
constexpr int BookBtnW = 144, BookBtnH = 28;
// The separator drawn at y 226 in bookmarksPanel sits above the button rows that skinIni places
// from y 236. Four rows of 28 with 6-pixel gaps end at 366, inside the 376-pixel height.
constexpr int BookPanelW = 310, BookPanelH = 376;

// Parallel to ToolIcons: index i gives the file Tools<name>.bmp, the ini keys <name>X and <name>Y,
// and the icon drawn on it. Both arrays and toolButtonXs assume 12 entries.
const char* const ToolNames[12] = {"Connect", "Disconnect", "Upload", "Download", "Abort", "Refresh",
                                   "Delete", "MkDir", "View", "Rename", "Skin", "Exit"};
const Icon ToolIcons[12] = {Icon::Connect, Icon::Disconnect, Icon::Upload, Icon::Download,
                            Icon::Abort, Icon::Refresh, Icon::Delete, Icon::MkDir,
                            Icon::View, Icon::Rename, Icon::Skin, Icon::Exit};

// Buttons in groups: connection, transfer, files, view, look, leave.
std::vector<int> toolButtonXs()
{
    // Each button advances 52 pixels (50 plus a 2-pixel gap), with 10 extra after indices 1, 4, 7,
    // 9 and 10 to split the groups. This gives 8, 60, 122, 174, 226, 288, …, ending with 630, so
    // the last button ends at 680.
    std::vector<int> xs;
    int x = 8;
    for (int i = 0; i < 12; ++i) {
        xs.push_back(x);
        x += ToolBtn + 2;
        if (i == 1 || i == 4 || i == 7 || i == 9 || i == 10)
            x += 10;
    }
    return xs;
}

// Status bar fields: bytes, elapsed, time left, rate, message.
const int PanelLeft[5] = {4, 98, 222, 346, 460};
// Only four right edges exist: the fifth, message panel has no fixed end and statusBar stops it 14
// pixels before the image's right edge. skinIni places each field's text at PanelLeft + 8.
const int PanelRight[4] = {94, 218, 342, 456};

IconInk inkOf(const Design& d)
{
    return IconInk{d.ink, d.accent, d.good, d.bad, d.warm, d.paper};
}

// Interpolates each channel linearly and truncates, dropping alpha. t 0 gives a and t 1 gives b;
// red 100 toward 200 at t 0.15 gives 115.
QColor blend(const QColor& a, const QColor& b, double t)
{
    return QColor(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                  int(a.blue() + (b.blue() - a.blue()) * t));
}

// Builds the 96-wide, three-slice title image. Active and passive use different gradient and line
// colours, while both get a lightened top row and one-pixel borderOuter columns at the far left
// and right.
QImage header(const Design& d, bool active)
{
    const QColor top = active ? d.headerTop : d.passiveTop;
    const QColor bottom = active ? d.headerBottom : d.passiveBottom;
    QImage img = newCanvas(3 * SliceW, d.headerHeight);
    fillBar(img, top, bottom, active ? d.headerLine : d.passiveLine);
    QPainter p(&img);
    // A soft highlight along the top edge and the window's outer edges left and right.
    p.fillRect(0, 0, img.width(), 1, top.lighter(118));
    p.fillRect(0, 0, 1, img.height(), d.borderOuter);
    p.fillRect(img.width() - 1, 0, 1, img.height(), d.borderOuter);
    // The program's mark in the left slice: two arrows passing each other.
    const int s = 16;
    // The 16-pixel mark is vertically centred, so a 26-row header puts it at y 5.
    const QRectF mark(8, (d.headerHeight - s) / 2.0, s, s);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(active ? d.accent.lighter(110) : d.passiveLine);
    p.drawRoundedRect(mark, 4, 4);
    p.setPen(QPen(active ? QColor(Qt::white) : d.passiveTop, 1.8, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    const double cx = mark.center().x(), cy = mark.center().y();
    // The left arrow points up and the right arrow points down, each a 9-pixel shaft with a
    // 2.5-pixel chevron head.
    p.drawLine(QPointF(cx - 3, cy + 4.5), QPointF(cx - 3, cy - 4.5));
    p.drawPolyline(QPolygonF({QPointF(cx - 5.5, cy - 2), QPointF(cx - 3, cy - 4.5), QPointF(cx - 0.5, cy - 2)}));
    p.drawLine(QPointF(cx + 3, cy - 4.5), QPointF(cx + 3, cy + 4.5));
    p.drawPolyline(QPolygonF({QPointF(cx + 0.5, cy + 2), QPointF(cx + 3, cy + 4.5), QPointF(cx + 5.5, cy + 2)}));
    return img;
}

// Centres the 18-pixel buttons with integer division: header 26 gives 4 and header 28 gives 5.
// skinIni and preview both use this value.
int systemButtonY(const Design& d) { return (d.headerHeight - SysH) / 2; }

QImage systemButtons(const Design& d)
{
    QImage img = newCanvas(4 * SysW, SysH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen pen(d.systemGlyph, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    const double cy = SysH / 2.0;
    // close
    p.setPen(QPen(d.systemGlyph, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, cy - 4.5), QPointF(14.5, cy + 4.5));
    p.drawLine(QPointF(14.5, cy - 4.5), QPointF(5.5, cy + 4.5));
    p.setPen(pen);
    // minimize
    p.drawLine(QPointF(SysW + 5.5, cy + 4), QPointF(SysW + 14.5, cy + 4));
    // restore: two overlapping windows
    p.drawRect(QRectF(2 * SysW + 5.5, cy - 2.5, 7, 7));
    p.drawPolyline(QPolygonF({QPointF(2 * SysW + 8.5, cy - 2.5), QPointF(2 * SysW + 8.5, cy - 5.5),
                              QPointF(2 * SysW + 15.5, cy - 5.5), QPointF(2 * SysW + 15.5, cy + 1.5),
                              QPointF(2 * SysW + 12.5, cy + 1.5)}));
    // maximize
    p.drawRect(QRectF(3 * SysW + 5.5, cy - 4.5, 9, 9));
    p.drawLine(QPointF(3 * SysW + 5.5, cy - 3.5), QPointF(3 * SysW + 14.5, cy - 3.5));
    p.end();
    // Each row y of the button strip is blended onto the header gradient at row top + y, so
    // antialiased edges match the header where the buttons sit. The active header colours are used
    // here.
    const int top = systemButtonY(d);
    return keyed(img, [&](int y) { return gradientAt(d.headerTop, d.headerBottom, top + y, d.headerHeight); });
}

QImage border(const Design& d)
{
    // Opaque and not keyed. Column 0 is pure borderOuter; columns 1 to 3 blend from borderInner
    // toward borderOuter by 0.15 per column (15%, 30%, 45%). The right half mirrors this through
    // fromEdge, so its last column is the outer colour.
    QImage img(BorderL + BorderR, BorderH, QImage::Format_RGB32);
    QPainter p(&img);
    for (int x = 0; x < BorderL; ++x)
        p.fillRect(x, 0, 1, BorderH, x == 0 ? d.borderOuter : blend(d.borderInner, d.borderOuter, 0.15 * x));
    for (int x = 0; x < BorderR; ++x) {
        const int fromEdge = BorderR - 1 - x;
        p.fillRect(BorderL + x, 0, 1, BorderH,
                   fromEdge == 0 ? d.borderOuter : blend(d.borderInner, d.borderOuter, 0.15 * fromEdge));
    }
    return img;
}

QImage menuBar(const Design& d)
{
    // 100 wide; skin.ini cuts it into 10, 80 and 10 pixel slices.
    QImage img = newCanvas(100, MenuH);
    fillBar(img, d.menuTop, d.menuBottom, d.menuLine);
    return img;
}

// Shared by the toolbar (height 64) and the quick-connect bar (height 34). The gradient always
// ends in the toolbar's bottom line, and its top row is overwritten with a faint highlight.
QImage toolBackground(const Design& d, int height, const QColor& top, const QColor& bottom)
{
    QImage img = newCanvas(ToolSlice1 + ToolSlice2 + ToolSlice3, height);
    fillBar(img, top, bottom, d.toolLine);
    QPainter p(&img);
    p.fillRect(0, 0, img.width(), 1, top.lighter(104));
    return img;
}

// Normal and disabled frames stay transparent, so after keying they show only the icon on the
// toolbar. Only hover and pressed frames get a plate.
ButtonLook toolLook(const Design& d)
{
    ButtonLook look;
    for (int f = 0; f < 4; ++f) {
        look.fill[f] = Qt::transparent;
        look.border[f] = Qt::transparent;
    }
    look.fill[1] = d.hoverFill;
    look.border[1] = d.hoverBorder;
    look.fill[2] = d.pressedFill;
    look.border[2] = d.pressedBorder;
    return look;
}

QImage toolButton(const Design& d, Icon icon)
{
    // off = (50 − 30) / 2 = 10, centring the icon in the square frame.
    const double off = (ToolBtn - ToolIcon) / 2.0;
    const QImage strip = buttonStrip(ToolBtn, ToolBtn, toolLook(d), icon,
                                     QRectF(off, off, ToolIcon, ToolIcon), inkOf(d), d.toolBottom);
    // The key background samples the toolbar gradient at ToolBtnY + y over ToolH rows, matching
    // where skin.ini places every button.
    return keyed(strip, [&](int y) { return gradientAt(d.toolTop, d.toolBottom, ToolBtnY + y, ToolH); });
}

ButtonLook plateLook(const QColor& fill, const QColor& borderColor, const Design& d)
{
    ButtonLook look;
    look.fill[0] = fill;
    look.border[0] = borderColor;
    // Dark fills (lightness 128 or less) are lightened more for hover, so the change stays visible
    // on dark plates.
    look.fill[1] = fill.lightness() > 128 ? fill.lighter(104) : fill.lighter(125);
    look.border[1] = d.accent;
    look.fill[2] = fill.darker(112);
    look.border[2] = d.accent.darker(120);
    // Disabled frames move 60% of the way toward the dialog background.
    look.fill[3] = blend(fill, d.dialogBg, 0.6);
    look.border[3] = blend(borderColor, d.dialogBg, 0.6);
    return look;
}

// Plate buttons keep their icon at the left so a caption fits beside it.
QImage plateButton(const Design& d, int w, int h, bool primary, Icon icon, const QColor& onColor)
{
    const QColor fill = primary ? d.yesFill : d.noFill;
    const QColor edge = primary ? d.yesBorder : d.noBorder;
    // The icon square is the plate height minus 10, at (7, 5): a 26-high button gets a 16-pixel
    // icon with 5 pixels above and below.
    const double s = h - 10;
    const QImage strip = buttonStrip(w, h, plateLook(fill, edge, d), icon, QRectF(7, 5, s, s), inkOf(d),
                                     d.dialogBg);
    // The whole strip is keyed onto one flat colour: the surface the button sits on, dialogBg for
    // dialogs and bookmarks and barTop for the settings buttons.
    return keyed(strip, [&](int) { return onColor; });
}

QImage statusBar(const Design& d)
{
    QImage img = newCanvas(Status1 + Status2 + Status3, StatusH);
    fillBar(img, d.barTop, d.barBottom, QColor());
    QPainter p(&img);
    p.fillRect(0, 0, img.width(), 1, d.panelBorder);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(d.panelBorder, 1));
    p.setBrush(d.panelFill);
    // Panels span y 3.5 to 20.5, and the 0.5 offsets put their 1-pixel antialiased outlines on
    // whole rows 3 and 20.
    const QRectF rows(0, 3.5, 0, StatusH - 7);
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(PanelLeft[i] + 0.5, rows.top(), PanelRight[i] - PanelLeft[i], rows.height()), 3, 3);
    // The message panel runs on through the tiled middle and ends in the right slice.
    const int messageRight = img.width() - 14;
    p.drawRoundedRect(QRectF(PanelLeft[4] + 0.5, rows.top(), messageRight - PanelLeft[4], rows.height()), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Repaints the tiled middle slice, x 464 to 504, as a plain panel interior with its top (row
    // 3) and bottom (row 20) border lines. Repeating tiles then continue the message panel without
    // showing rounded corners.
    p.fillRect(Status1, 5, Status2, StatusH - 9, d.panelFill);
    p.fillRect(Status1, 3, Status2, 1, d.panelBorder);
    p.fillRect(Status1, StatusH - 4, Status2, 1, d.panelBorder);
    // Size grip: dots in the bottom right corner.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(d.grip);
    // Six dots in a triangle: one in the top row up to three in the bottom row, spaced 4 pixels
    // from the bottom-right corner.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col <= row; ++col)
            p.drawEllipse(QPointF(img.width() - 3.5 - 4 * col, StatusH - 3.5 - 4 * (2 - row)), 1.1, 1.1);
    return img;
}

QImage simpleStatusBar(const Design& d)
{
    // 100 wide and cut 10/80/10 by skin.ini. Unlike the main status bar it draws the window edge
    // in borderOuter on its left, right and bottom.
    QImage img = newCanvas(100, SimpleH);
    fillBar(img, d.barTop, d.barBottom, QColor());
    QPainter p(&img);
    p.fillRect(0, 0, img.width(), 1, d.panelBorder);
    p.fillRect(0, 0, 1, img.height(), d.borderOuter);
    p.fillRect(img.width() - 1, 0, 1, img.height(), d.borderOuter);
    p.fillRect(0, img.height() - 1, img.width(), 1, d.borderOuter);
    return img;
}

// Flat, so that text boxes drawn in the background colour sit on it invisibly.
QImage flatPanel(const Design& d, int w, int h)
{
    // Opaque RGB32 filled with dialogBg, with a 2-pixel dialogAccent strip along the top.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(d.dialogBg);
    QPainter p(&img);
    p.fillRect(0, 0, w, 2, d.dialogAccent);
    return img;
}

QImage bookmarksPanel(const Design& d)
{
    QImage img = flatPanel(d, BookPanelW, BookPanelH);
    QPainter p(&img);
    p.fillRect(10, 226, BookPanelW - 20, 1, d.panelBorder);
    return img;
}

// Holds references only, so it must not outlive the painter or the design it was built from.
struct Lines {
    const Design& d;
    QPainter& p;
    // A line of "text" as a rounded bar: the preview stays free of any language.
    void bar(double x, double y, double w, const QColor& c, double h = 5)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(x, y, w, h), h / 2, h / 2);
    }
};

// Draws the w1-wide left slice, tiles the w2 middle from x + w1 up to the start of the right
// slice, clipping the last tile, then draws the w3 right slice. For the status bar at width 720,
// tiles start at 464, 504, …, 664 (cut to 36), and the right slice lands at 700. A width below w1
// + w3 makes the ends overlap.
void threeSlice(QPainter& p, const QImage& src, int w1, int w2, int w3, int x, int y, int width)
{
    p.drawImage(QPoint(x, y), src, QRect(0, 0, w1, src.height()));
    for (int i = 0, tx = x + w1; i < width / w2 + 2 && tx < x + width - w3; ++i, tx += w2)
        p.drawImage(QPoint(tx, y), src, QRect(w1, 0, std::min(w2, x + width - w3 - tx), src.height()));
    p.drawImage(QPoint(x + width - w3, y), src, QRect(w1 + w2, 0, w3, src.height()));
}

QImage withoutKey(const QImage& keyedImage, const QRect& part)
{
    // Copies only the requested frame and clears every pixel whose RGB is exactly the key colour
    // to fully transparent. The preview can then draw keyed bitmaps the way the program shows
    // them.
    QImage img = keyedImage.copy(part).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF00FF)
                line[x] = 0;
    }
    return img;
}

// The main window in miniature, made from the skin's own pieces.
QImage preview(const Design& d, const std::map<std::string, QImage>& art)
{
    const int W = 720, H = 480;
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(d.listBg);
    QPainter p(&img);
    Lines text{d, p};
    const int hh = d.headerHeight;
    // Later pieces are drawn over earlier ones in top-to-bottom order; art.at throws if drawSkin
    // has not yet produced a piece.
    threeSlice(p, art.at("Active.bmp"), SliceW, SliceW, SliceW, 0, 0, W);
    // A captionX of 0 centres the caption bar: 720 / 2 − 40 = 320.
    text.bar(d.captionX ? d.captionX : W / 2 - 40, hh / 2.0 - 3, 80, d.captionActive, 6);
    const QImage sys = withoutKey(art.at("System.bmp"), QRect(0, 0, 4 * SysW, SysH));
    const int sy = systemButtonY(d);
    // Cells 1, 3 and 0 (minimize, maximize, close) go at W − 70, W − 48 and W − 26. These are the
    // same right-aligned offsets skinIni writes for ButtonMiniX, ButtonMaxiX and ButtonCloseX, so
    // the two must change together.
    p.drawImage(QPoint(W - 70, sy), sys, QRect(SysW, 0, SysW, SysH));
    p.drawImage(QPoint(W - 48, sy), sys, QRect(3 * SysW, 0, SysW, SysH));
    p.drawImage(QPoint(W - 26, sy), sys, QRect(0, 0, SysW, SysH));
    int y = hh;
    threeSlice(p, art.at("MenuBackground.bmp"), 10, 80, 10, 0, y, W);
    // Five menu captions 64 apart starting at x 20, alternating 36 and 44 pixels wide.
    for (int i = 0, x = BorderL + 16; i < 5; ++i, x += 64)
        text.bar(x, y + MenuH / 2.0 - 2.5, 36 + (i % 2) * 8, d.menuText);
    y += MenuH;
    threeSlice(p, art.at("ToolsBackground.bmp"), ToolSlice1, ToolSlice2, ToolSlice3, 0, y, W);
    const std::vector<int> xs = toolButtonXs();
    for (int i = 0; i < 12; ++i) {
        const QImage strip = withoutKey(art.at(std::string("Tools") + ToolNames[i] + ".bmp"),
                                        QRect(i == 2 ? ToolBtn : 0, 0, ToolBtn, ToolBtn));
        p.drawImage(QPoint(BorderL + xs[i], y + ToolBtnY), strip);
    }
    y += ToolH;
    // Designs without their own quick bar reuse the toolbar background, just as skin.ini then
    // names no QuickBackground.
    const QImage& quick = art.count("ToolsQuickBackground.bmp") ? art.at("ToolsQuickBackground.bmp")
                                                                 : art.at("ToolsBackground.bmp");
    threeSlice(p, quick, ToolSlice1, ToolSlice2, ToolSlice3, 0, y, W);
    for (int i = 0, x = 14; i < 4; ++i, x += 150) {
        text.bar(x, y + 13, 30, d.menuText);
        p.setPen(d.panelBorder);
        p.setBrush(d.listBg);
        p.drawRect(QRectF(x + 36.5, y + 7.5, 100, 18));
    }
    y += QuickH;
    const int statusTop = H - StatusH;
    // The log takes the 110 rows above the status bar: 480 − 24 − 110 = 346.
    const int logTop = statusTop - 110;
    // Two file panes, each with a column header and a selected line.
    const int paneW = (W - BorderL - BorderR - 6) / 2;
    for (int pane = 0; pane < 2; ++pane) {
        const int x0 = BorderL + pane * (paneW + 6);
        p.fillRect(x0, y + 2, paneW, 20, d.listHeader);
        p.fillRect(x0, y + 22, paneW, 1, d.panelBorder);
        text.bar(x0 + 10, y + 9, 60, d.listText);
        text.bar(x0 + paneW - 150, y + 9, 40, d.listText);
        text.bar(x0 + paneW - 90, y + 9, 50, d.listText);
        for (int row = 0; row < 12; ++row) {
            const int ry = y + 26 + row * 18;
            // Stops rows that would reach into the 4-pixel strip above the log. With a 26-row
            // header the lists start at 146, so rows 0 to 8 fit and row 9 (at 334) does not.
            if (ry + 18 > logTop - 4)
                break;
            // Row 3 is selected in the left pane and row 5 in the right.
            const bool selected = row == 3 + pane * 2;
            if (selected)
                p.fillRect(x0 + 2, ry, paneW - 4, 17, d.selBg);
            const QColor c = selected ? d.selText : d.listText;
            const QColor icon = row < 3 ? d.warm : d.accent;
            p.setPen(Qt::NoPen);
            p.setBrush(icon);
            p.drawRoundedRect(QRectF(x0 + 8, ry + 3, 11, 11), 2, 2);
            // The modulo varies name widths between 70 and 179 pixels without randomness, so the
            // preview is the same on every run.
            text.bar(x0 + 26, ry + 6, 70 + (row * 37 + pane * 23) % 110, c);
            text.bar(x0 + paneW - 150, ry + 6, 36, c);
            text.bar(x0 + paneW - 90, ry + 6, 64, c);
        }
    }
    p.fillRect(BorderL + paneW, y, 6, logTop - y, d.barTop);
    // The log pane in its line colours.
    p.fillRect(BorderL, logTop - 4, W - BorderL - BorderR, 4, d.barTop);
    p.fillRect(BorderL, logTop, W, 1, d.panelBorder);
    const QColor logs[6] = {d.logStatus, d.logCommand, d.logStatus, d.logSuccess, d.logError, d.logOther};
    for (int i = 0; i < 6; ++i)
        text.bar(BorderL + 10, logTop + 10 + i * 16, 120 + (i * 53) % 200, logs[i]);
    threeSlice(p, art.at("StatusBar.bmp"), Status1, Status2, Status3, 0, statusTop, W);
    const QImage& b = art.at("Border.bmp");
    // Tiles both border edges from the header bottom to the status bar, cropping the last tile.
    // From 26 to 456 this is exactly 43 tiles; from 28 the last tile is 8 rows.
    for (int by = hh; by < statusTop; by += BorderH) {
        p.drawImage(QPoint(0, by), b, QRect(0, 0, BorderL, std::min(BorderH, statusTop - by)));
        p.drawImage(QPoint(W - BorderR, by), b, QRect(BorderL, 0, BorderR, std::min(BorderH, statusTop - by)));
    }
    return img;
}

// 32 × 32 and fully transparent, so only drawn pixels show in the cursor.
QImage cursorCanvas() { return newCanvas(32, 32); }

void outlined(QPainter& p, const QPainterPath& path)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// The tip sits at (1.5, 1.5), matching the (1, 1) hotspot set in cursor.
QPainterPath arrowPath()
{
    QPainterPath a;
    a.moveTo(1.5, 1.5);
    a.lineTo(1.5, 20);
    a.lineTo(6, 15.8);
    a.lineTo(9.2, 23);
    a.lineTo(12.2, 21.7);
    a.lineTo(9.1, 14.6);
    a.lineTo(15, 14.6);
    a.closeSubpath();
    return a;
}

// A double-headed arrow along the x axis, centred on the origin.
QPainterPath doubleArrow(double half)
{
    QPainterPath a;
    a.moveTo(-half, 0);
    a.lineTo(-half + 5, -5);
    a.lineTo(-half + 5, -2);
    a.lineTo(half - 5, -2);
    a.lineTo(half - 5, -5);
    a.lineTo(half, 0);
    a.lineTo(half - 5, 5);
    a.lineTo(half - 5, 2);
    a.lineTo(-half + 5, 2);
    a.lineTo(-half + 5, 5);
    a.closeSubpath();
    return a;
}

// Resize cursors keep the default hotspot at the canvas centre (16, 16), the arrow and close
// cursors use the tip (1, 1), and the hand uses the fingertip (11, 2). Any other name yields an
// empty canvas with the centre hotspot.
QByteArray cursor(const std::string& which)
{
    QImage img = cursorCanvas();
    QPainter p(&img);
    int hx = 16, hy = 16;
    if (which == "arrow" || which == "close") {
        outlined(p, arrowPath());
        hx = 1;
        hy = 1;
        if (which == "close") {
            p.setPen(QPen(QColor("#d64541"), 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(17, 17), QPointF(24, 24));
            p.drawLine(QPointF(24, 17), QPointF(17, 24));
        }
    } else if (which == "sizens" || which == "sizewe") {
        p.translate(16, 16);
        // The same horizontal arrow, turned 90° about the canvas centre, serves the vertical
        // resize cursor.
        if (which == "sizens")
            p.rotate(90);
        outlined(p, doubleArrow(10.5));
    } else if (which == "size") {
        p.translate(16, 16);
        // Uniting the horizontal and vertical arrows and simplifying merges their overlap, so the
        // outline pen traces only the outer contour of the cross.
        QPainterPath both = doubleArrow(11.5).united(QTransform().rotate(90).map(doubleArrow(11.5)));
        outlined(p, both.simplified());
    } else if (which == "hand") {
        // A pointing hand: the index finger up, the others folded in a rounded fist.
        QPainterPath h;
        h.addRoundedRect(QRectF(9, 2, 5.5, 16), 2.75, 2.75);
        QPainterPath fist;
        fist.addRoundedRect(QRectF(6.5, 11, 16, 14), 4, 4);
        QPainterPath thumb;
        thumb.addRoundedRect(QRectF(3, 14, 7, 5), 2.5, 2.5);
        outlined(p, h.united(fist).united(thumb).simplified());
        p.setPen(QPen(Qt::black, 1));
        // Two short lines mark the gaps between the folded fingers.
        p.drawLine(QPointF(14.5, 12), QPointF(14.5, 16));
        p.drawLine(QPointF(18.5, 12), QPointF(18.5, 16));
        hx = 11;
        hy = 2;
    }
    p.end();
    return curFile(img, hx, hy);
}

QByteArray bmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Converting to RGB32 first writes the BMP without an alpha channel; the buffer writes
    // straight into bytes.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return bytes;
}

std::string hex(const QColor& c)
{
    // Formats six uppercase hex digits RRGGBB with no '#', ignoring alpha; the 8-byte buffer fits
    // the 6 digits and the terminator.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.red(), c.green(), c.blue());
    return buf;
}

std::string line(const std::string& key, const std::string& value) { return key + "=" + value + "\n"; }
std::string line(const std::string& key, int value) { return line(key, std::to_string(value)); }

std::string skinIni(const Design& d)
{
    // Every position and size below comes from the same constants used for drawing, so changing a
    // measure moves the picture and its ini entry together.
    std::string s = "; " + std::string(d.name) + " skin of KivFTP, drawn by kiv_skin_generator.\n";
    s += "[Version]\n" + line("SkinVersion", 2);

    s += "\n[Header]\n" + line("Height", d.headerHeight);
    s += line("Width1", SliceW) + line("Width2", SliceW) + line("Width3", SliceW);
    s += line("Font", "Arial") + line("FontBold", 1) + line("FontItalic", 0) + line("FontUnderline", 0)
         + line("FontStrikeout", 0) + line("FontSize", d.headerFontSize);
    // CaptionY is the header's middle row: 13 for a 26-row header.
    s += line("CaptionX", d.captionX) + line("CaptionY", d.headerHeight / 2) + line("Align", d.captionAlign);
    s += line("ActiveColor", hex(d.captionActive)) + line("PassiveColor", hex(d.captionPassive));
    s += line("ClearBackground", 0) + line("BackgroundActiveColor", hex(d.headerTop))
         + line("BackgroundPassiveColor", hex(d.passiveTop)) + line("Spacing", 4);
    s += line("ButtonsHeight", SysH) + line("ButtonsWidth", SysW);
    const int sy = systemButtonY(d);
    // Negative X with right alignment counts from the window's right edge, matching the cells
    // drawn in preview.
    s += line("ButtonCloseX", -26) + line("ButtonCloseY", sy) + line("ButtonCloseAlign", "right");
    s += line("ButtonMiniX", -70) + line("ButtonMiniY", sy) + line("ButtonMiniAlign", "right");
    s += line("ButtonMaxiX", -48) + line("ButtonMaxiY", sy) + line("ButtonMaxiAlign", "right");

    s += "\n[Border]\n" + line("LWidth", BorderL) + line("RWidth", BorderR) + line("Height", BorderH);

    s += "\n[StatusList]\n" + line("Background", hex(d.listBg)) + line("Command", hex(d.logCommand))
         + line("Success", hex(d.logSuccess)) + line("Error", hex(d.logError)) + line("Status", hex(d.logStatus))
         + line("Message", hex(d.logMessage)) + line("Fatal", hex(d.logFatal)) + line("Other", hex(d.logOther));

    s += "\n[DirList]\n" + line("Background", hex(d.listBg)) + line("Text", hex(d.listText))
         + line("SelBackground", hex(d.selBg)) + line("SelText", hex(d.selText));

    s += "\n[StatusBar]\n" + line("Height", StatusH) + line("Width1", Status1) + line("Width2", Status2)
         + line("Width3", Status3);
    for (int n = 0; n < 5; ++n) {
        const std::string f = "Font" + std::to_string(n);
        s += line(f, "Arial") + line(f + "Bold", 0) + line(f + "Italic", 0) + line(f + "Underline", 0)
             + line(f + "Strikeout", 0) + line(f + "Size", 12) + line(f + "Color", hex(d.barText));
        // Text X is PanelLeft + 8: 12, 106, 230, 354 and 468.
        s += line("Text" + std::to_string(n) + "X", PanelLeft[n] + 8)
             + line("Text" + std::to_string(n) + "Y", 6);
    }

    s += "\n[SimpleStatusBar]\n" + line("Height", SimpleH) + line("Width1", 10) + line("Width2", 80)
         + line("Width3", 10) + line("Font", "Arial") + line("FontBold", 0) + line("FontItalic", 0)
         + line("FontUnderline", 0) + line("FontStrikeout", 0) + line("FontSize", 12)
         + line("FontColor", hex(d.barText)) + line("TextX", 10) + line("TextY", 5);

    s += "\n[Menu]\n" + line("Height", MenuH) + line("BackgroundWidth1", 10) + line("BackgroundWidth2", 80)
         + line("BackgroundWidth3", 10) + line("Font", "Arial") + line("FontBold", 0) + line("FontItalic", 0)
         + line("FontUnderline", 0) + line("FontStrikeout", 0) + line("FontSize", 13)
         + line("Color", hex(d.menuText)) + line("OverColor", hex(d.menuOver)) + line("DownColor", hex(d.menuDown));

    s += "\n[ToolBar]\n" + line("Height", ToolH) + line("Background", "ToolsBackground.bmp")
         + line("BackgroundWidth1", ToolSlice1) + line("BackgroundWidth2", ToolSlice2)
         + line("BackgroundWidth3", ToolSlice3);
    // Written only when drawSkin also produced ToolsQuickBackground.bmp.
    if (d.ownQuickBar)
        s += line("QuickBackground", "ToolsQuickBackground.bmp") + line("QuickBackgroundWidth1", ToolSlice1)
             + line("QuickBackgroundWidth2", ToolSlice2) + line("QuickBackgroundWidth3", ToolSlice3);
    const std::vector<int> xs = toolButtonXs();
    for (int i = 0; i < 12; ++i)
        s += line(std::string(ToolNames[i]) + "X", xs[i]) + line(std::string(ToolNames[i]) + "Y", ToolBtnY);

    s += "\n[Bookmarks]\n" + line("ListBackground", hex(d.listBg)) + line("ListText", hex(d.listText))
         + line("Background", "BookmarksBackground.bmp") + line("BackgroundWidth", BookPanelW)
         + line("BackgroundHeight", BookPanelH);
    // File names must match those drawn in drawSkin's bookmarkButtons. Positions follow X = 8 +
    // col × 150 and Y = 236 + row × 34, so column 1 sits at 158 and row 3 at 338.
    const struct {
        const char* key;
        const char* file;
        int col, row;
    } buttons[8] = {
        {"Folder", "BookmarksNewFolder.bmp", 0, 0}, {"Site", "BookmarksNewFTP.bmp", 1, 0},
        {"WebSite", "BookmarksNewWeb.bmp", 0, 1},   {"Separator", "BookmarksNewSeparator.bmp", 1, 1},
        {"URL", "BookmarksAddUrl.bmp", 0, 2},       {"Delete", "BookmarksDelete.bmp", 1, 2},
        {"Connect", "BookmarksConnect.bmp", 0, 3},  {"Close", "BookmarksClose.bmp", 1, 3},
    };
    for (const auto& b : buttons)
        s += line(b.key, b.file) + line(std::string(b.key) + "X", 8 + b.col * (BookBtnW + 6))
             + line(std::string(b.key) + "Y", 236 + b.row * (BookBtnH + 6));
    const char* fields[7] = {"Label", "Host", "User", "Password", "Port", "Local", "Remote"};
    for (int i = 0; i < 7; ++i) {
        const std::string f = fields[i];
        // Seven rows 30 pixels apart, from 14 to 194. Labels are right-aligned to x 118 and
        // dropped 3 pixels, and edits start at 124; Port gets a 70-pixel field, the others 178.
        const int y = 14 + i * 30;
        // The labels end at 118, room for the longest German caption.
        s += line("Edit_" + f + "_X", 124) + line("Edit_" + f + "_Y", y)
             + line("Edit_" + f + "_Width", f == "Port" ? 70 : 178);
        s += line("Label_" + f + "_X", 118) + line("Label_" + f + "_Y", y + 3) + line("Label_" + f + "_Align", "Right")
             + line("Label_" + f + "_Color", hex(d.dialogText));
    }

    s += "\n[Prefences]\n" + line("Text", hex(d.dialogText)) + line("TextBackground", hex(d.dialogBg));
    s += "\n[Dialogs]\n" + line("Text", hex(d.dialogText)) + line("TextBackground", hex(d.dialogBg));
    return s;
}

// Keys are the output file names. The preview is drawn last because it reads the other pieces from
// this same map.
std::map<std::string, QImage> drawSkin(const Design& d)
{
    std::map<std::string, QImage> art;
    art["Active.bmp"] = header(d, true);
    art["Passive.bmp"] = header(d, false);
    art["System.bmp"] = systemButtons(d);
    art["Border.bmp"] = border(d);
    art["MenuBackground.bmp"] = menuBar(d);
    art["ToolsBackground.bmp"] = toolBackground(d, ToolH, d.toolTop, d.toolBottom);
    if (d.ownQuickBar)
        art["ToolsQuickBackground.bmp"] = toolBackground(d, QuickH, d.quickTop, d.quickBottom);
    for (int i = 0; i < 12; ++i)
        art[std::string("Tools") + ToolNames[i] + ".bmp"] = toolButton(d, ToolIcons[i]);
    art["StatusBar.bmp"] = statusBar(d);
    art["SimpleStatusBar.bmp"] = simpleStatusBar(d);
    // Dialog Yes/No buttons are keyed onto dialogBg and settings buttons onto barTop.
    art["ButtonYes.bmp"] = plateButton(d, DialogBtnW, DialogBtnH, true, Icon::Check, d.dialogBg);
    art["ButtonNo.bmp"] = plateButton(d, DialogBtnW, DialogBtnH, false, Icon::Cross, d.dialogBg);
    art["SettingsYes.bmp"] = plateButton(d, DialogBtnW, DialogBtnH, true, Icon::Check, d.barTop);
    art["SettingsApply.bmp"] = plateButton(d, DialogBtnW, DialogBtnH, false, Icon::Apply, d.barTop);
    art["SettingsNo.bmp"] = plateButton(d, DialogBtnW, DialogBtnH, false, Icon::Cross, d.barTop);
    art["YesNoBackground.bmp"] = flatPanel(d, 360, 140);
    art["PrefencesBackground.bmp"] = flatPanel(d, 480, 360);
    art["AttrBackground.bmp"] = flatPanel(d, 320, 260);
    art["DirInfoBackground.bmp"] = flatPanel(d, 400, 260);
    art["BookmarksBackground.bmp"] = bookmarksPanel(d);
    const struct {
        const char* file;
        Icon icon;
        bool primary;
    } bookmarkButtons[8] = {
        {"BookmarksNewFolder.bmp", Icon::Folder, false}, {"BookmarksNewFTP.bmp", Icon::Server, false},
        {"BookmarksNewWeb.bmp", Icon::Globe, false},     {"BookmarksNewSeparator.bmp", Icon::Separator, false},
        {"BookmarksAddUrl.bmp", Icon::Link, false},      {"BookmarksDelete.bmp", Icon::Cross, false},
        {"BookmarksConnect.bmp", Icon::Play, true},      {"BookmarksClose.bmp", Icon::Cross, false},
    };
    for (const auto& b : bookmarkButtons)
        art[b.file] = plateButton(d, BookBtnW, BookBtnH, b.primary, b.icon, d.dialogBg);
    art["SkinPreview.bmp"] = preview(d, art);
    return art;
}

// Writes the file unless it already holds exactly these bytes.
bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    // A missing or unreadable file fails the open and falls through to writing. The read handle is
    // closed before the file is reopened for truncating.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    QFile out(path);
    // A short write counts as failure, as does failing to open.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "kiv_skin_generator: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeSkin(const QString& skinsFolder, const Design& d)
{
    const QString folder = skinsFolder + "/" + d.name;
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "kiv_skin_generator: cannot create %s\n", qPrintable(folder));
        return false;
    }
    bool ok = true;
    // ok &= keeps going after a failure, so every file is attempted and the result is false if any
    // write failed.
    for (const auto& [name, image] : drawSkin(d))
        ok &= writeIfChanged(folder + "/" + QString::fromStdString(name), bmp(image));
    ok &= writeIfChanged(folder + "/skin.ini", QByteArray::fromStdString(skinIni(d)));
    ok &= writeIfChanged(folder + "/version2.txt", QByteArray("KivFTP skin format 2\n"));
    for (const char* c : {"arrow", "sizens", "sizewe", "size", "hand", "close"})
        ok &= writeIfChanged(folder + "/" + c + ".cur", cursor(c));
    return ok;
}

}  // namespace

// Exit codes: 2 for wrong usage, 1 if any file could not be written, 0 otherwise. The dark skin is
// written even when the default one fails.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kiv_skin_generator <skins folder>\n");
        return 2;
    }
    // Decodes the path from the local 8-bit encoding of the command line.
    const QString skinsFolder = QString::fromLocal8Bit(argv[1]);
    bool ok = writeSkin(skinsFolder, DefaultDesign());
    ok &= writeSkin(skinsFolder, DarkDesign());
    return ok ? 0 : 1;
}
