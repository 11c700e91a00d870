// The skins the build draws: complete, listed, and their bitmaps fit their skin.ini.
#include "skins/Skin.h"
#include "skins/SkinFolder.h"

#include "SkinTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace skins;

namespace {

// Each test runs once per skin name from INSTANTIATE_TEST_SUITE_P. The host records log messages
// and cursor paths for the tests to inspect after load().
class ShippedSkin : public ::testing::TestWithParam<const char*> {
protected:
    CurrentSkin load()
    {
        CurrentSkin current(std::string(KIV_APP_DIR) + "/");
        current.ResolveCurrentSkin(GetParam(), host);
        current.LoadSkin(true, host);
        return current;
    }
    // A null image means the file is missing or unreadable. The check is non-fatal and the image
    // is still returned, so the caller's size checks also fail and name the file.
    QImage image(const CurrentSkin& skin, const std::string& name)
    {
        const QImage img(QString::fromStdString(skin.filePath(name)));
        EXPECT_FALSE(img.isNull()) << name;
        return img;
    }
    skintest::RecordingHost host;
};

TEST_P(ShippedSkin, IsCompleteAndListed)
{
    const std::string folder = skintest::builtSkinsFolder() + GetParam() + "/";
    std::vector<std::string> shown;
    // The callback collects each report text, and the first one is shown if the folder check
    // fails.
    EXPECT_TRUE(CheckSkinFolder(folder, SkinReport::PlainMessageBox,
                                [&](SkinReport, const std::string& text) { shown.push_back(text); }))
        << (shown.empty() ? "" : shown[0]);
    const auto listed = ListValidSkins(skintest::builtSkinsFolder());
    EXPECT_NE(std::find(listed.begin(), listed.end(), GetParam()), listed.end());
    EXPECT_TRUE(CheckDefaultSkin(std::string(KIV_APP_DIR) + "/").ok);
}

TEST_P(ShippedSkin, BitmapsMatchTheMeasuresInSkinIni)
{
    const CurrentSkin skin = load();
    // gtest evaluates the streamed message only on failure, so host.log[0] is read only when the
    // log is non-empty.
    ASSERT_TRUE(host.log.empty()) << host.log[0];
    const SkinValues& v = skin.values();
    EXPECT_EQ(v.skinVersion, 2);

    // A sliced bitmap must be exactly as wide as its three slices together, for example 10+100+10
    // gives 120 pixels, and exactly as tall as its bar.
    auto slicesFit = [&](const std::string& name, const SliceWidths& s, int height) {
        const QImage img = image(skin, name);
        EXPECT_EQ(img.width(), s.width1 + s.width2 + s.width3) << name;
        EXPECT_EQ(img.height(), height) << name;
    };
    slicesFit(v.header.activeBitmap, v.header.slices, v.header.height);
    slicesFit(v.header.passiveBitmap, v.header.slices, v.header.height);
    slicesFit("StatusBar.bmp", v.statusBar.slices, v.statusBar.height);
    slicesFit("SimpleStatusBar.bmp", v.simpleStatusBar.slices, v.simpleStatusBar.height);
    slicesFit("MenuBackground.bmp", v.menu.background, v.menu.height);
    slicesFit(v.toolBar.background, v.toolBar.backgroundSlices, v.toolBar.height);
    // The quick background only has to be at least this wide, because the Dark skin reuses
    // ToolsBackground.bmp for it.
    EXPECT_GE(image(skin, v.toolBar.quickBackground).width(),
              v.toolBar.quickBackgroundSlices.width1 + v.toolBar.quickBackgroundSlices.width2
                  + v.toolBar.quickBackgroundSlices.width3);

    const QImage system = image(skin, v.header.systemBitmap);
    // The system bitmap holds four buttons side by side, each buttonsWidth wide.
    EXPECT_EQ(system.size(), QSize(4 * v.header.buttonsWidth, v.header.buttonsHeight));
    const QImage border = image(skin, "Border.bmp");
    EXPECT_EQ(border.size(), QSize(v.border.lWidth + v.border.rWidth, v.border.height));

    // Skinned buttons hold four frames side by side and use the transparent colour.
    std::vector<std::string> buttons = {"ButtonYes.bmp", "ButtonNo.bmp", "SettingsYes.bmp",
                                        "SettingsApply.bmp", "SettingsNo.bmp"};
    for (const ToolButtonFile& tool : ToolButtonFiles)
        buttons.push_back(tool.bitmap);
    for (const BookmarkButtonValues& b : v.bookmarks.buttons)
        buttons.push_back(b.bitmap);
    for (const std::string& name : buttons) {
        const QImage img = image(skin, name);
        EXPECT_EQ(img.width() % 4, 0) << name;
        // The alpha byte is masked off so that only the RGB value is compared with the transparent
        // colour.
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFFu, 0xFF00FFu) << name << ": corner not transparent";
    }
    // Toolbar buttons fit the bar.
    const QImage connect = image(skin, "ToolsConnect.bmp");
    // ToolsConnect.bmp's height stands for every toolbar button. Each button's y offset plus that
    // height must stay within the bar.
    for (const Point& at : v.toolBar.buttons)
        EXPECT_LE(at.y + connect.height(), v.toolBar.height);

    EXPECT_EQ(image(skin, "BookmarksBackground.bmp").size(),
              QSize(v.bookmarks.backgroundWidth, v.bookmarks.backgroundHeight));
    EXPECT_FALSE(image(skin, PrefencesBackgroundFile).isNull());
    EXPECT_FALSE(image(skin, "YesNoBackground.bmp").isNull());
    // Preview width to height must be 3:2. For example, 150x100 gives 300 == 300.
    EXPECT_EQ(image(skin, "SkinPreview.bmp").width() * 2, image(skin, "SkinPreview.bmp").height() * 3);
}

TEST_P(ShippedSkin, CursorsLoadWithTheirShape)
{
    load();
    // Every cursor slot the host records must have been filled by LoadSkin. The message numbers
    // slots from 1.
    for (std::size_t slot = 0; slot < host.cursors.size(); ++slot) {
        ASSERT_TRUE(host.cursors[slot].has_value()) << "slot " << slot + 1;
        const QImage cursor(QString::fromStdString(*host.cursors[slot]));
        ASSERT_FALSE(cursor.isNull()) << *host.cursors[slot];
        EXPECT_EQ(cursor.size(), QSize(32, 32));
        EXPECT_TRUE(cursor.hasAlphaChannel());
        EXPECT_EQ(qAlpha(cursor.pixel(31, 0)), 0) << "top right corner is see-through";
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkin, ::testing::Values("Default", "Dark"));

// Both skins are loaded side by side, and the checks cover only values in which the two skins must
// visibly differ.
TEST(ShippedSkins, TheTwoSkinsDifferWhereItShows)
{
    skintest::RecordingHost host;
    CurrentSkin light(std::string(KIV_APP_DIR) + "/");
    light.ResolveCurrentSkin("Default", host);
    light.LoadSkin(true, host);
    CurrentSkin dark(std::string(KIV_APP_DIR) + "/");
    dark.ResolveCurrentSkin("Dark", host);
    dark.LoadSkin(true, host);

    EXPECT_EQ(light.values().header.align, Alignment::Left);
    EXPECT_EQ(dark.values().header.align, Alignment::Center);
    EXPECT_GT(ColorRed(light.values().dirList.background), 200);
    EXPECT_LT(ColorRed(dark.values().dirList.background), 60);
    EXPECT_EQ(light.values().toolBar.quickBackground, "ToolsQuickBackground.bmp");
    EXPECT_EQ(dark.values().toolBar.quickBackground, "ToolsBackground.bmp");
    // Dark's quick background shares ToolsBackground.bmp, so its middle slice width must match the
    // main background's.
    EXPECT_EQ(dark.values().toolBar.quickBackgroundSlices.width2, dark.values().toolBar.backgroundSlices.width2);
}

}  // namespace
