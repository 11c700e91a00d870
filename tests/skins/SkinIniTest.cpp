/*
 * Tests of turning skin.ini text into SkinValues: colour and alignment parsing, a hand-written
 * file full of odd values, an empty file that yields every default, and the placement of bookmark
 * labels. The field tests are tables of Row. Each row pairs a description with a lambda that picks
 * one field out of SkinValues and widens it to long long. This lets ints, colours and alignments
 * share one EXPECT_EQ loop, and a failure names its row. IniFile::load reads the test data file,
 * while IniFile::parse takes text directly.
 */
#include "skins/IniFile.h"
#include "skins/SkinIni.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace skins;

namespace {

// RRGGBB text becomes a value whose lowest byte is the first pair. For example, "102030" gives
// 0x302010: 10 goes in the low byte, 20 in the middle and 30 in the high byte.
TEST(SkinColor, ParsesSixHexDigitsIntoWindowsByteOrder)
{
    // Inputs shorter than six characters or with a non-hex character in the first six give
    // nullopt; anything after six is ignored.
    const struct {
        const char* text;
        std::optional<Color> expected;
    } cases[] = {
        {"FF0000", 0x0000FFu},        // pure red is 255
        {"00FF00", 0x00FF00u},
        {"0000ff", 0xFF0000u},        // lower case digits
        {"102030", 0x302010u},
        {"0000FFxyz", 0xFF0000u},     // only the first six characters count
        {"FFF", std::nullopt},        // short: never read past the end
        {"12345", std::nullopt},
        {"", std::nullopt},
        {"GG0000", std::nullopt},     // not hexadecimal
        {"00FF0Z", std::nullopt},
        {" FF000", std::nullopt},
    };
    // The quoted text is printed on failure, so an empty input still shows as "".
    for (const auto& c : cases)
        EXPECT_EQ(ParseSkinColor(c.text), c.expected) << '"' << c.text << '"';
}

TEST(SkinColor, ShortValueIsNotReadBeyondItsEnd)
{
    // The characters after the short value in memory are valid hex digits; a reader
    // that ran past the end would accept them.
    const std::string_view backing = "ABCDEF";
    // Two and then five characters of the view must both fail. Six digits are needed, and the
    // bytes after the view may not stand in for the missing ones.
    EXPECT_EQ(ParseSkinColor(backing.substr(0, 2)), std::nullopt);
    EXPECT_EQ(ParseSkinColor(backing.substr(0, 5)), std::nullopt);
}

// Only left and right, in any letter case, are recognised; every other text, including empty,
// means Center.
TEST(SkinAlignment, OnlyLeftAndRightAreNotCentred)
{
    EXPECT_EQ(ParseAlignment("RIGHT"), Alignment::Right);
    EXPECT_EQ(ParseAlignment("left"), Alignment::Left);
    EXPECT_EQ(ParseAlignment("Center"), Alignment::Center);
    EXPECT_EQ(ParseAlignment("middle"), Alignment::Center);
    EXPECT_EQ(ParseAlignment(""), Alignment::Center);
}

using Field = std::function<long long(const SkinValues&)>;
// One table row: a description for the failure message, a field picker, and the expected value
// widened to long long.
struct Row {
    const char* what;
    Field field;
    long long expected;
};

// Converts the enum so alignments compare in the same long long tables as numbers.
long long al(Alignment a) { return static_cast<long long>(a); }

// The data file holds deliberately odd values. The rows show the rules: the first of duplicate
// keys wins, only 1 switches a flag on (2 and "yes" do not), malformed numbers and colours take
// the default, and "-$10" reads as hexadecimal -16.
TEST(SkinIni, HandWrittenFileIsConvertedKeyByKey)
{
    const SkinValues v = ReadSkinValues(IniFile::load(kivtest::testsPath("data/skins/skin.ini")));
    // Rows for the toolbar's quick-background slices expect the toolbar's own slice widths,
    // because the file gives none for the quick background.
    const Row rows[] = {
        {"[version] in lower case", [](auto& s) { return s.skinVersion; }, 2},
        {"first of two Height keys", [](auto& s) { return s.header.height; }, 30},
        {"FontBold=2 is not bold", [](auto& s) { return s.header.font.bold; }, 0},
        {"FontItalic=1 is italic", [](auto& s) { return s.header.font.italic; }, 1},
        {"FontUnderline=yes is off", [](auto& s) { return s.header.font.underline; }, 0},
        {"FontSize=12px takes the default", [](auto& s) { return s.header.font.size; }, 0},
        {"Align=RIGHT", [](auto& s) { return al(s.header.align); }, al(Alignment::Right)},
        {"ActiveColor FF0000 is 255", [](auto& s) { return s.header.activeColor; }, 255},
        {"PassiveColor with a tail", [](auto& s) { return s.header.passiveColor; }, 0xFF0000},
        {"short colour takes its default", [](auto& s) { return s.header.backgroundActiveColor; }, 0xFFFFFF},
        {"non-hex colour takes its default", [](auto& s) { return s.header.backgroundPassiveColor; }, 0xFFFFFF},
        {"ClearBackground=1", [](auto& s) { return s.header.clearBackground; }, 1},
        {"ButtonCloseAlign=Left", [](auto& s) { return al(s.header.buttonClose.align); }, al(Alignment::Left)},
        {"ButtonMiniAlign=middle", [](auto& s) { return al(s.header.buttonMini.align); }, al(Alignment::Center)},
        {"ButtonMaxiAlign default", [](auto& s) { return al(s.header.buttonMaxi.align); }, al(Alignment::Right)},
        {"ButtonMaxiX=-$10", [](auto& s) { return s.header.buttonMaxi.x; }, -16},
        {"ButtonCloseX default", [](auto& s) { return s.header.buttonClose.x; }, -20},
        {"CaptionY default", [](auto& s) { return s.header.captionY; }, 13},
        {"empty Command takes its default", [](auto& s) { return s.statusList.command; }, 0x00FF00},
        {"5-digit Error takes its default", [](auto& s) { return s.statusList.error; }, 0x0000FF},
        {"Fatal default FF8080", [](auto& s) { return s.statusList.fatal; }, 0x8080FF},
        {"DirList Background 102030", [](auto& s) { return s.dirList.background; }, 0x302010},
        {"DirList SelText default", [](auto& s) { return s.dirList.selText; }, 0xFF0000},
        {"Font3Bold=1", [](auto& s) { return s.statusBar.fields[3].font.bold; }, 1},
        {"Font2Bold default", [](auto& s) { return s.statusBar.fields[2].font.bold; }, 0},
        {"Font3Size=11", [](auto& s) { return s.statusBar.fields[3].font.size; }, 11},
        {"Font0Size default 8", [](auto& s) { return s.statusBar.fields[0].font.size; }, 8},
        {"Text4X=500", [](auto& s) { return s.statusBar.fields[4].textX; }, 500},
        {"Text2X default", [](auto& s) { return s.statusBar.fields[2].textX; }, 218},
        {"StatusBar Width1 default", [](auto& s) { return s.statusBar.slices.width1; }, 300},
        {"ToolBar Height 20 raised to 30", [](auto& s) { return s.toolBar.height; }, 30},
        {"ToolBar slice 1", [](auto& s) { return s.toolBar.backgroundSlices.width1; }, 5},
        {"Quick slices follow the toolbar", [](auto& s) { return s.toolBar.quickBackgroundSlices.width1; }, 5},
        {"Quick slice 3 follows too", [](auto& s) { return s.toolBar.quickBackgroundSlices.width3; }, 7},
        {"ExitX", [](auto& s) { return s.toolBar.button(ToolButton::Exit).x; }, 640},
        {"ConnectY default", [](auto& s) { return s.toolBar.button(ToolButton::Connect).y; }, 0},
        {"Label_Host_Align=left", [](auto& s) { return al(s.bookmarks.label(BookmarkField::Host).align); },
         al(Alignment::Left)},
        {"Label_User_Align=CENTER", [](auto& s) { return al(s.bookmarks.label(BookmarkField::User).align); },
         al(Alignment::Center)},
        {"Label_Port_Color 00ff80", [](auto& s) { return s.bookmarks.label(BookmarkField::Port).color; }, 0x80FF00},
        {"Edit_Remote_Width default", [](auto& s) { return s.bookmarks.edit(BookmarkField::Remote).width; }, 81},
        {"Close X default", [](auto& s) { return s.bookmarks.button(BookmarkButton::Close).x; }, 218},
        {"Dialogs TextBackground abcdef", [](auto& s) { return s.dialogs.textBackground; }, 0xEFCDAB},
        {"Prefences Text default", [](auto& s) { return s.prefences.text; }, 0},
        {"Menu OverColor default FF0000", [](auto& s) { return s.menu.overColor; }, 0x0000FF},
    };
    // Each row's picker runs on the same SkinValues, and its description labels any mismatch.
    for (const Row& row : rows)
        EXPECT_EQ(row.field(v), row.expected) << row.what;

    EXPECT_EQ(v.header.font.name, "Tahoma");
    // The file has the toolbar section twice under different spellings; values come from the first
    // one.
    EXPECT_EQ(v.toolBar.background, "Custom Tools.bmp") << "read from [Toolbar], first section wins";
    // With no QuickBackground key, the quick background reuses the toolbar's bitmap.
    EXPECT_EQ(v.toolBar.quickBackground, "Custom Tools.bmp") << "no QuickBackground: the toolbar's bitmap";
    EXPECT_EQ(v.bookmarks.button(BookmarkButton::Close).bitmap, "Quoted Close.bmp");
    // Keys absent from the file keep their default bitmap names.
    EXPECT_EQ(v.bookmarks.button(BookmarkButton::Folder).bitmap, "BookmarksNewFolder.bmp");
}

// With no keys at all, every field must hold its built-in default, including a SkinVersion of 0.
TEST(SkinIni, EmptyFileGivesEveryDefault)
{
    const SkinValues v = ReadSkinValues(IniFile::parse(""));
    // Rows such as the Password label's y on its own row pin each default number, so a change to a
    // default breaks this test.
    const Row rows[] = {
        {"SkinVersion", [](auto& s) { return s.skinVersion; }, 0},
        {"Header Height", [](auto& s) { return s.header.height; }, 23},
        {"Header Width2", [](auto& s) { return s.header.slices.width2; }, 1},
        {"Header align centred", [](auto& s) { return al(s.header.align); }, al(Alignment::Center)},
        {"Header BackgroundActiveColor", [](auto& s) { return s.header.backgroundActiveColor; }, 0xFFFFFF},
        {"ButtonsWidth", [](auto& s) { return s.header.buttonsWidth; }, 16},
        {"ButtonMiniX", [](auto& s) { return s.header.buttonMini.x; }, -54},
        {"ButtonMaxiX", [](auto& s) { return s.header.buttonMaxi.x; }, -38},
        {"ButtonCloseY", [](auto& s) { return s.header.buttonClose.y; }, 6},
        {"Border RWidth", [](auto& s) { return s.border.rWidth; }, 4},
        {"Border Height", [](auto& s) { return s.border.height; }, 10},
        {"StatusList Success", [](auto& s) { return s.statusList.success; }, 0xFF00FF},
        {"StatusList Other", [](auto& s) { return s.statusList.other; }, 0x404040},
        {"DirList SelBackground", [](auto& s) { return s.dirList.selBackground; }, 0x808080},
        {"StatusBar Text4Y", [](auto& s) { return s.statusBar.fields[4].textY; }, 10},
        {"SimpleStatusBar Width2", [](auto& s) { return s.simpleStatusBar.slices.width2; }, 80},
        {"SimpleStatusBar FontSize", [](auto& s) { return s.simpleStatusBar.font.size; }, 8},
        {"Menu Height", [](auto& s) { return s.menu.height; }, 20},
        {"Menu DownColor", [](auto& s) { return s.menu.downColor; }, 0xFF0000},
        {"ToolBar Height", [](auto& s) { return s.toolBar.height; }, 64},
        {"ToolBar slices", [](auto& s) { return s.toolBar.backgroundSlices.width3; }, 128},
        {"Bookmarks Site Y", [](auto& s) { return s.bookmarks.button(BookmarkButton::Site).y; }, 313},
        {"Bookmarks Edit_Label_X", [](auto& s) { return s.bookmarks.edit(BookmarkField::Label).x; }, 106},
        {"Bookmarks Label_Password_Y on its own row",
         [](auto& s) { return s.bookmarks.label(BookmarkField::Password).y; }, 161},
        {"Bookmarks Label_Local_X", [](auto& s) { return s.bookmarks.label(BookmarkField::Local).x; }, 202},
        {"Dialogs TextBackground", [](auto& s) { return s.dialogs.textBackground; }, 0xFFFFFF},
        {"transparent colour", [](auto& s) { return s.transparentColor; }, 0xFF00FF},
    };
    // Same loop as above.
    for (const Row& row : rows)
        EXPECT_EQ(row.field(v), row.expected) << row.what;
    EXPECT_EQ(v.header.font.name, "Arial");
    EXPECT_EQ(v.header.activeBitmap, "Active.bmp");
    EXPECT_EQ(v.toolBar.background, "ToolsBackground.bmp");
    EXPECT_EQ(v.toolBar.quickBackground, "ToolsBackground.bmp");
    EXPECT_EQ(v.bookmarks.background, "BookmarksBackground.bmp");
    // The default bitmap names are compared letter for letter with what the shipped skins use.
    EXPECT_EQ(v.bookmarks.button(BookmarkButton::Close).bitmap, "BookmakrsClose.bmp");
    EXPECT_EQ(v.bookmarks.button(BookmarkButton::WebSite).bitmap, "BookmarksNewWeb.bmp");
}

// The anchor is x for Left, x minus the width for Right, and x minus half the width for Center.
// With x 98 and width 40 this gives 58 and 98. With width 41, centring gives 98 - 20 = 78 by
// integer division.
TEST(SkinIni, BookmarkLabelAnchorFollowsAlignment)
{
    EXPECT_EQ(BookmarkLabelLeft({98, 0, Alignment::Right, 0}, 40), 58);
    EXPECT_EQ(BookmarkLabelLeft({98, 0, Alignment::Left, 0}, 40), 98);
    EXPECT_EQ(BookmarkLabelLeft({98, 0, Alignment::Center, 0}, 41), 78);  // 98 - 20.5 truncated
}

}  // namespace
