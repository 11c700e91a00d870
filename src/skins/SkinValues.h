#pragma once
// Everything "skin.ini" says about how the windows look, after conversion.
#include <array>
#include <cstdint>
#include <string>

namespace skins {

// A Windows colour value: red in the low byte, then green, then blue; top byte 0.
using Color = std::uint32_t;

constexpr Color MakeColor(int red, int green, int blue)
{
    return static_cast<Color>(red & 0xFF) | (static_cast<Color>(green & 0xFF) << 8)
           | (static_cast<Color>(blue & 0xFF) << 16);
}
constexpr int ColorRed(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int ColorGreen(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColorBlue(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

// Pixels of this colour are not drawn in button and sprite bitmaps.
constexpr Color TransparentColor = MakeColor(255, 0, 255);

enum class Alignment { Left, Center, Right };

struct FontSpec {
    std::string name;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int size = 0;  // points for the header, pixels (font height) everywhere else
};

// Left, tiled middle and right slice widths of a three-slice bitmap.
struct SliceWidths {
    int width1 = 0;
    int width2 = 0;
    int width3 = 0;
};

struct HeaderButton {
    int x = 0;
    int y = 0;
    Alignment align = Alignment::Right;
};

struct HeaderValues {
    int height = 0;
    SliceWidths slices;
    FontSpec font;
    int captionX = 0;
    int captionY = 0;
    Alignment align = Alignment::Center;
    Color activeColor = 0;
    Color passiveColor = 0;
    bool clearBackground = false;
    Color backgroundActiveColor = 0;
    Color backgroundPassiveColor = 0;
    int spacing = 0;
    int buttonsHeight = 0;
    int buttonsWidth = 0;
    HeaderButton buttonClose;
    HeaderButton buttonMini;
    HeaderButton buttonMaxi;
    // The bitmaps the header is cut from; fixed names, set on every load.
    std::string activeBitmap;
    std::string passiveBitmap;
    std::string systemBitmap;
};

struct BorderValues {
    int lWidth = 0;
    int rWidth = 0;
    int height = 0;
};

// Colours of the log lines by kind.
struct StatusListValues {
    Color background = 0;
    Color command = 0;
    Color success = 0;
    Color error = 0;
    Color status = 0;
    Color message = 0;
    Color fatal = 0;
    Color other = 0;
};

struct DirListValues {
    Color background = 0;
    Color text = 0;
    Color selBackground = 0;
    Color selText = 0;
};

constexpr int StatusFieldCount = 5;

struct StatusFieldValues {
    FontSpec font;
    Color color = 0;
    int textX = 0;
    int textY = 0;
};

struct StatusBarValues {
    int height = 0;
    SliceWidths slices;
    std::array<StatusFieldValues, StatusFieldCount> fields;
};

struct SimpleStatusBarValues {
    int height = 0;
    SliceWidths slices;
    FontSpec font;
    Color fontColor = 0;
    int textX = 0;
    int textY = 0;
};

struct MenuValues {
    int height = 0;
    SliceWidths background;
    FontSpec font;
    Color color = 0;
    Color overColor = 0;
    Color downColor = 0;
};

// The twelve toolbar buttons in toolbar order.
enum class ToolButton { Connect, Disconnect, Upload, Download, Abort, Refresh, Delete, MkDir,
                        View, Rename, Skin, Exit };
constexpr int ToolButtonCount = 12;

struct Point {
    int x = 0;
    int y = 0;
};

struct ToolBarValues {
    int height = 0;
    std::string background;
    SliceWidths backgroundSlices;
    std::string quickBackground;
    SliceWidths quickBackgroundSlices;
    std::array<Point, ToolButtonCount> buttons;  // indexed by ToolButton
    const Point& button(ToolButton b) const { return buttons[static_cast<int>(b)]; }
};

// The site manager's buttons, edit fields and labels.
enum class BookmarkButton { Folder, Site, URL, Delete, Connect, Close, Separator, WebSite };
constexpr int BookmarkButtonCount = 8;
enum class BookmarkField { Label, Host, User, Password, Port, Local, Remote };
constexpr int BookmarkFieldCount = 7;

struct BookmarkButtonValues {
    std::string bitmap;
    int x = 0;
    int y = 0;
};

struct BookmarkEditValues {
    int x = 0;
    int y = 0;
    int width = 0;
};

struct BookmarkLabelValues {
    int x = 0;  // anchor: left edge, centre or right edge by `align`
    int y = 0;
    Alignment align = Alignment::Right;
    Color color = 0;
};

// Left edge of a label of `width` pixels whose anchor is `label.x`.
int BookmarkLabelLeft(const BookmarkLabelValues& label, int width);

struct BookmarksValues {
    Color listBackground = 0;
    Color listText = 0;
    std::string background;
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    std::array<BookmarkButtonValues, BookmarkButtonCount> buttons;  // indexed by BookmarkButton
    std::array<BookmarkEditValues, BookmarkFieldCount> edits;       // indexed by BookmarkField
    std::array<BookmarkLabelValues, BookmarkFieldCount> labels;     // indexed by BookmarkField
    const BookmarkButtonValues& button(BookmarkButton b) const { return buttons[static_cast<int>(b)]; }
    const BookmarkEditValues& edit(BookmarkField f) const { return edits[static_cast<int>(f)]; }
    const BookmarkLabelValues& label(BookmarkField f) const { return labels[static_cast<int>(f)]; }
};

struct TextColorsValues {
    Color text = 0;
    Color textBackground = 0;
};

struct SkinValues {
    int skinVersion = 0;
    Color transparentColor = TransparentColor;
    HeaderValues header;
    BorderValues border;
    StatusListValues statusList;
    DirListValues dirList;
    StatusBarValues statusBar;
    SimpleStatusBarValues simpleStatusBar;
    MenuValues menu;
    ToolBarValues toolBar;
    BookmarksValues bookmarks;
    TextColorsValues prefences;  // the settings pages
    TextColorsValues dialogs;
};

}  // namespace skins
