/*
 * Reads skin.ini section by section into one SkinValues and converts the raw key texts into
 * colours, alignments, fonts and three-slice widths. Each section reader builds a SectionReader
 * bound to one section name, and every lookup passes that key's default down to IniFile.
 * ReadSkinValues calls the section readers one after another and assigns every top-level field, so
 * each load rebuilds the whole value set. The SectionReader keeps a reference to the IniFile, so
 * it is only used as a local inside the read functions and never outlives the file object.
 */
#include "skins/SkinIni.h"

#include "skins/SkinFolder.h"

#include <algorithm>

namespace skins {

namespace {

// One section of skin.ini with the value kinds the skin uses.
class SectionReader {
public:
    // Every lookup made through this reader uses the section name given here. The reader stores
    // only a reference to the IniFile, so the file object must outlive it.
    SectionReader(const IniFile& ini, std::string section) : ini_(ini), section_(std::move(section)) {}

    int integer(const std::string& key, int def) const { return ini_.readInteger(section_, key, def); }
    std::string text(const std::string& key, const std::string& def) const
    {
        return ini_.readString(section_, key, def);
    }
    // Reads the same way as text. The separate name marks keys whose value is a bitmap file name,
    // and nothing here checks that name.
    std::string fileName(const std::string& key, const std::string& def) const { return text(key, def); }
    // Only exactly 1 sets a font style; 2, -1 or words leave it off.
    bool flag(const std::string& key) const { return integer(key, 0) == 1; }
    // Any nonzero integer counts as true. The bool default is turned into 1 or 0 before the
    // lookup, so an absent key gives back def.
    bool boolean(const std::string& key, bool def) const { return integer(key, def ? 1 : 0) != 0; }
    Alignment alignment(const std::string& key, const std::string& def) const
    {
        // When the key is absent, the default text goes through the same parser. Any word other
        // than left or right ends up as Center.
        return ParseAlignment(text(key, def));
    }
    // An unusable colour text falls back to the key's default rather than to black.
    Color color(const std::string& key, const std::string& def) const
    {
        // For example, "FF8000" gives red 255, green 128 and blue 0, while "12345" is too short
        // and takes the fallback. The fallback is dereferenced unchecked, so every default passed
        // in must itself parse, as all defaults in this file do.
        if (auto c = ParseSkinColor(text(key, def)))
            return *c;
        return *ParseSkinColor(def);
    }
    // Font name, the four style flags and the size under keys that share `prefix`.
    FontSpec font(const std::string& prefix, const std::string& sizeKey, int defaultSize) const
    {
        FontSpec f;
        // If the prefix key itself is absent, the font name is "Arial". The style keys append to
        // the same prefix, so prefix "Font0" reads "Font0Bold" and the other style keys.
        f.name = text(prefix, "Arial");
        f.bold = flag(prefix + "Bold");
        f.italic = flag(prefix + "Italic");
        f.underline = flag(prefix + "Underline");
        f.strikeout = flag(prefix + "Strikeout");
        // The size key is passed separately because callers use both "FontSize" and per-field
        // names such as "Font0Size".
        f.size = integer(sizeKey, defaultSize);
        return f;
    }
    SliceWidths slices(const std::string& prefix, SliceWidths def) const
    {
        // Reads prefix + "1", "2" and "3", for example Width1 to Width3. Each missing key keeps
        // its own part of def.
        return SliceWidths{integer(prefix + "1", def.width1), integer(prefix + "2", def.width2),
                           integer(prefix + "3", def.width3)};
    }

private:
    const IniFile& ini_;
    std::string section_;
};

HeaderButton readHeaderButton(const SectionReader& s, const std::string& name, int x, int y,
                              const std::string& align)
{
    // The keys are built from the name, so "Close" reads ButtonCloseX, ButtonCloseY and
    // ButtonCloseAlign. Each key falls back to the given x, y or alignment text.
    return HeaderButton{s.integer("Button" + name + "X", x), s.integer("Button" + name + "Y", y),
                        s.alignment("Button" + name + "Align", align)};
}

HeaderValues readHeader(const IniFile& ini)
{
    const SectionReader s(ini, "Header");
    HeaderValues h;
    h.height = s.integer("Height", 23);
    h.slices = s.slices("Width", {1, 1, 1});
    // If FontSize is absent, the header font size stays 0 and is passed on unchanged.
    h.font = s.font("Font", "FontSize", 0);
    h.captionX = s.integer("CaptionX", 0);
    h.captionY = s.integer("CaptionY", 13);
    h.align = s.alignment("Align", "Center");
    h.activeColor = s.color("ActiveColor", "000000");
    h.passiveColor = s.color("PassiveColor", "000000");
    h.clearBackground = s.boolean("ClearBackground", false);
    h.backgroundActiveColor = s.color("BackgroundActiveColor", "FFFFFF");
    h.backgroundPassiveColor = s.color("BackgroundPassiveColor", "FFFFFF");
    h.spacing = s.integer("Spacing", 0);
    h.buttonsHeight = s.integer("ButtonsHeight", 14);
    h.buttonsWidth = s.integer("ButtonsWidth", 16);
    h.buttonClose = readHeaderButton(s, "Close", -20, 6, "right");
    h.buttonMini = readHeaderButton(s, "Mini", -54, 6, "Right");
    h.buttonMaxi = readHeaderButton(s, "Maxi", -38, 6, "Right");
    // These three names are never read from the file. They are set again on every load.
    h.activeBitmap = "Active.bmp";
    h.passiveBitmap = "Passive.bmp";
    h.systemBitmap = "System.bmp";
    return h;
}

BorderValues readBorder(const IniFile& ini)
{
    const SectionReader s(ini, "Border");
    // This is aggregate initialisation, so the argument order must match BorderValues: lWidth,
    // rWidth, height.
    return BorderValues{s.integer("LWidth", 4), s.integer("RWidth", 4), s.integer("Height", 10)};
}

StatusListValues readStatusList(const IniFile& ini)
{
    const SectionReader s(ini, "StatusList");
    StatusListValues v;
    v.background = s.color("Background", "FFFFFF");
    v.command = s.color("Command", "00FF00");
    v.success = s.color("Success", "FF00FF");
    v.error = s.color("Error", "FF0000");
    v.status = s.color("Status", "0000FF");
    v.message = s.color("Message", "000000");
    v.fatal = s.color("Fatal", "FF8080");
    v.other = s.color("Other", "404040");
    return v;
}

DirListValues readDirList(const IniFile& ini)
{
    const SectionReader s(ini, "DirList");
    // The aggregate order is background, text, selBackground, selText, with defaults white, black,
    // grey and blue in that order.
    return DirListValues{s.color("Background", "FFFFFF"), s.color("Text", "000000"),
                         s.color("SelBackground", "808080"), s.color("SelText", "0000FF")};
}

StatusBarValues readStatusBar(const IniFile& ini)
{
    // One default text X per status field, indexed by field number. Its length is tied to
    // StatusFieldCount.
    static constexpr int defaultTextX[StatusFieldCount] = {97, 159, 218, 293, 302};
    const SectionReader s(ini, "StatusBar");
    StatusBarValues v;
    v.height = s.integer("Height", 23);
    v.slices = s.slices("Width", {300, 90, 10});
    for (int n = 0; n < StatusFieldCount; ++n) {
        // Field n reads the keys Font<n>, Font<n>Size, Font<n>Color, Text<n>X and Text<n>Y. Field
        // 2, for example, defaults to X 218, Y 10 and size 8.
        const std::string font = "Font" + std::to_string(n);
        const std::string text = "Text" + std::to_string(n);
        StatusFieldValues& field = v.fields[n];
        field.font = s.font(font, font + "Size", 8);
        field.color = s.color(font + "Color", "000000");
        field.textX = s.integer(text + "X", defaultTextX[n]);
        field.textY = s.integer(text + "Y", 10);
    }
    return v;
}

SimpleStatusBarValues readSimpleStatusBar(const IniFile& ini)
{
    const SectionReader s(ini, "SimpleStatusBar");
    SimpleStatusBarValues v;
    v.height = s.integer("Height", 23);
    v.slices = s.slices("Width", {10, 80, 10});
    v.font = s.font("Font", "FontSize", 8);
    v.fontColor = s.color("FontColor", "000000");
    v.textX = s.integer("TextX", 10);
    v.textY = s.integer("TextY", 10);
    return v;
}

MenuValues readMenu(const IniFile& ini)
{
    const SectionReader s(ini, "Menu");
    MenuValues v;
    v.height = s.integer("Height", 20);
    v.background = s.slices("BackgroundWidth", {10, 80, 10});
    v.font = s.font("Font", "FontSize", 8);
    v.color = s.color("Color", "000000");
    v.overColor = s.color("OverColor", "FF0000");
    v.downColor = s.color("DownColor", "0000FF");
    return v;
}

ToolBarValues readToolBar(const IniFile& ini)
{
    // The toolbar needs room for its buttons and the quick-connect bar below them.
    constexpr int minimumToolBarHeight = 30;
    const SectionReader s(ini, "ToolBar");
    ToolBarValues v;
    // The minimum applies to file values too. Height=20 becomes 30, and an absent key gives 64.
    v.height = std::max(s.integer("Height", 64), minimumToolBarHeight);
    v.background = SectionReader(ini, "Toolbar").fileName("Background", "ToolsBackground.bmp");
    v.backgroundSlices = s.slices("BackgroundWidth", {128, 128, 128});
    // The quick-connect background and its slices default to the values just read for the main
    // background. Those must therefore be filled in first.
    v.quickBackground = s.fileName("QuickBackground", v.background);
    v.quickBackgroundSlices = s.slices("QuickBackgroundWidth", v.backgroundSlices);
    for (int i = 0; i < ToolButtonCount; ++i) {
        // Button i takes its key prefix from ToolButtonFiles[i] and stores it in buttons[i], which
        // is read through ToolButton order. Absent keys put the button at 0,0.
        const std::string key = ToolButtonFiles[i].key;
        v.buttons[i] = Point{s.integer(key + "X", 0), s.integer(key + "Y", 0)};
    }
    return v;
}

// Key prefix, default bitmap and default position for one site-manager button. The table below is
// listed in BookmarkButton order.
struct BookmarkButtonDefault {
    const char* key;
    const char* bitmap;
    int x, y;
};
// "BookmakrsClose.bmp" is misspelt, but skins made for it ship a file of that name.
constexpr BookmarkButtonDefault bookmarkButtonDefaults[BookmarkButtonCount] = {
    {"Folder", "BookmarksNewFolder.bmp", 26, 273},
    {"Site", "BookmarksNewFTP.bmp", 26, 313},
    {"URL", "BookmarksAddUrl.bmp", 106, 273},
    {"Delete", "BookmarksDelete.bmp", 106, 313},
    {"Connect", "BookmarksConnect.bmp", 218, 273},
    {"Close", "BookmakrsClose.bmp", 218, 313},
    {"Separator", "BookmarksNewSeparator.bmp", 0, 0},
    {"WebSite", "BookmarksNewWeb.bmp", 0, 0},
};

// Default edit-field and label geometry for one bookmark field. The table below is listed in
// BookmarkField order.
struct BookmarkFieldDefault {
    const char* name;
    int editX, editY, editWidth;
    int labelX, labelY;
};
// The labels sit left of their edit fields, right-aligned, one row (40 px) apart.
constexpr BookmarkFieldDefault bookmarkFieldDefaults[BookmarkFieldCount] = {
    {"Label", 106, 41, 185, 98, 41},
    {"Host", 106, 81, 185, 98, 81},
    {"User", 106, 121, 185, 98, 121},
    {"Password", 106, 161, 185, 98, 161},
    {"Port", 210, 201, 81, 202, 201},
    {"Local", 210, 201, 81, 202, 201},
    {"Remote", 210, 201, 81, 202, 201},
};

BookmarksValues readBookmarks(const IniFile& ini)
{
    const SectionReader s(ini, "Bookmarks");
    BookmarksValues v;
    v.listBackground = s.color("ListBackground", "FFFFFF");
    v.listText = s.color("ListText", "000000");
    v.background = s.fileName("Background", "BookmarksBackground.bmp");
    // Both background sizes are 0 when their keys are absent.
    v.backgroundWidth = s.integer("BackgroundWidth", 0);
    v.backgroundHeight = s.integer("BackgroundHeight", 0);
    for (int i = 0; i < BookmarkButtonCount; ++i) {
        const BookmarkButtonDefault& d = bookmarkButtonDefaults[i];
        const std::string key = d.key;
        // The bare key names the bitmap, and key + "X" and key + "Y" give its position. For
        // example, Close defaults to BookmakrsClose.bmp at 218,313.
        v.buttons[i] = BookmarkButtonValues{s.fileName(key, d.bitmap), s.integer(key + "X", d.x),
                                            s.integer(key + "Y", d.y)};
    }
    for (int i = 0; i < BookmarkFieldCount; ++i) {
        const BookmarkFieldDefault& d = bookmarkFieldDefaults[i];
        // Keys look like Edit_Host_X, Edit_Host_Width, Label_Host_Align and Label_Host_Color.
        const std::string edit = std::string("Edit_") + d.name + "_";
        const std::string label = std::string("Label_") + d.name + "_";
        v.edits[i] = BookmarkEditValues{s.integer(edit + "X", d.editX), s.integer(edit + "Y", d.editY),
                                        s.integer(edit + "Width", d.editWidth)};
        v.labels[i] = BookmarkLabelValues{s.integer(label + "X", d.labelX), s.integer(label + "Y", d.labelY),
                                          s.alignment(label + "Align", "Right"),
                                          s.color(label + "Color", "000000")};
    }
    return v;
}

TextColorsValues readTextColors(const IniFile& ini, const std::string& section)
{
    const SectionReader s(ini, section);
    // Used for both the Prefences and the Dialogs sections. Each gets black text on white unless
    // overridden.
    return TextColorsValues{s.color("Text", "000000"), s.color("TextBackground", "FFFFFF")};
}

}  // namespace

std::optional<Color> ParseSkinColor(std::string_view text)
{
    // Example: "00FF80" gives channels 0, 255 and 128. Characters after the sixth are ignored, so
    // "00FF80xyz" parses the same.
    if (text.size() < 6)
        return std::nullopt;
    int channel[3];
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        // A negative digit value from HexDigitValue rejects the whole text, so "00FG80" gives no
        // colour.
        if (high < 0 || low < 0)
            return std::nullopt;
        channel[i] = high * 16 + low;
    }
    // MakeColor puts red in the low byte, so "FF8000" becomes 0x0080FF.
    return MakeColor(channel[0], channel[1], channel[2]);
}

Alignment ParseAlignment(const std::string& text)
{
    // The comparison ignores case, so "RIGHT" and "Left" match. An empty text or "centre" falls
    // through to Center.
    if (EqualsNoCase(text, "left"))
        return Alignment::Left;
    if (EqualsNoCase(text, "right"))
        return Alignment::Right;
    return Alignment::Center;
}

int BookmarkLabelLeft(const BookmarkLabelValues& label, int width)
{
    // Example for a label anchored at x 98 that is 60 px wide: Left gives 98, Right gives 38 and
    // Center gives 68.
    switch (label.align) {
    case Alignment::Left:
        return label.x;
    case Alignment::Right:
        return label.x - width;
    case Alignment::Center:
        break;
    }
    // Center uses integer division, so a 61 px label at 98 also starts at 68.
    return label.x - width / 2;
}

int ReadSkinVersion(const IniFile& ini) { return ini.readInteger("Version", "SkinVersion", 0); }

SkinValues ReadSkinValues(const IniFile& ini)
{
    SkinValues v;
    // The version comes from section Version, key SkinVersion. The transparent colour below is a
    // constant and is never read from the file.
    v.skinVersion = ReadSkinVersion(ini);
    v.transparentColor = TransparentColor;
    v.header = readHeader(ini);
    v.border = readBorder(ini);
    v.statusList = readStatusList(ini);
    v.dirList = readDirList(ini);
    v.statusBar = readStatusBar(ini);
    v.simpleStatusBar = readSimpleStatusBar(ini);
    v.menu = readMenu(ini);
    v.toolBar = readToolBar(ini);
    v.bookmarks = readBookmarks(ini);
    v.prefences = readTextColors(ini, "Prefences");
    v.dialogs = readTextColors(ini, "Dialogs");
    return v;
}

}  // namespace skins
