/*
 * Tests the skin-folder functions: the required-file check, case-blind file lookup, the list of
 * valid skins, the startup check of the Default skin, and how CurrentSkin resolves, loads and
 * switches skins. Each test works under a scratch application folder into which SetUp copies the
 * built Default and Dark skins. Tests then copy Default under a new name and damage the copy by
 * removing or renaming files or by rewriting its skin.ini. Results are read from a sink callback
 * or from a RecordingHost, whose log, messages, cursor slots and counters the tests compare.
 */
#include "skins/Skin.h"
#include "skins/SkinFolder.h"

#include "SkinTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace skins;
using skintest::RecordingHost;

namespace {

class SkinFolderTest : public ::testing::Test {
protected:
    // SetUp runs before every test body, so each test starts with both shipped skins present under
    // Skins.
    void SetUp() override { skintest::installBuiltSkins(app.path()); }

    // These paths end in a slash so file names can be appended directly, and the expected strings
    // are built the same way. For example, skin("Dark") is the scratch path followed by
    // "/Skins/Dark/".
    std::string appFolder() const { return app.path() + "/"; }
    std::string skinsFolder() const { return app.path() + "/Skins/"; }
    std::string skin(const std::string& name) const { return skinsFolder() + name + "/"; }
    // A copy of Default under another name, to be damaged by the test.
    std::string copyOfDefault(const std::string& name) const
    {
        // Only regular files directly inside Default are copied, which is enough for a complete
        // skin.
        skintest::copyFolder(skin("Default"), skin(name));
        return skin(name);
    }
    void rename(const std::string& folder, const std::string& from, const std::string& to) const
    {
        // A fatal assertion inside a helper returns only from the helper, so the calling test goes
        // on after a failed rename.
        ASSERT_TRUE(QFile::rename(QString::fromStdString(folder + from), QString::fromStdString(folder + to)));
    }

    // The application folder for the fixture; its path() is the root under which Skins is built.
    kivtest::ScratchDir app;
};

TEST_F(SkinFolderTest, CompleteSkinPassesAndLetterCaseDoesNotMatter)
{
    const std::string folder = copyOfDefault("Upper");
    // Both a bitmap and skin.ini are renamed to other letter cases, so the check must find each of
    // them without regard to case.
    rename(folder, "Active.bmp", "ACTIVE.BMP");
    rename(folder, "skin.ini", "Skin.INI");
    std::vector<std::string> shown;
    // The report kind is dropped and only texts are kept; any text at all means a check spoke when
    // it should have stayed quiet.
    const auto sink = [&](SkinReport, const std::string& text) { shown.push_back(text); };
    EXPECT_TRUE(CheckSkinFolder(skin("Default"), SkinReport::PlainMessageBox, sink));
    EXPECT_TRUE(CheckSkinFolder(folder, SkinReport::PlainMessageBox, sink));
    EXPECT_TRUE(shown.empty());
    // The lookup returns the name as it is spelt on disk, not as it was asked for.
    EXPECT_EQ(FindInFolder(folder, "active.bmp"), folder + "ACTIVE.BMP");
    // The lower-case name "upper" must resolve to the folder "Upper".
    EXPECT_EQ(SkinFolderPath(appFolder(), "upper"), folder) << "the skin folder itself is matched too";
}

// Two files are removed, but the check stops at the first gap in its own order, so only one
// message comes out.
TEST_F(SkinFolderTest, FirstMissingFileIsReportedWithItsFullPath)
{
    const std::string folder = copyOfDefault("Broken");
    skintest::removeFile(folder + "ToolsView.bmp");
    skintest::removeFile(folder + "StatusBar.bmp");  // earlier in the checking order
    std::vector<std::pair<SkinReport, std::string>> shown;
    const auto sink = [&](SkinReport how, const std::string& text) { shown.emplace_back(how, text); };

    EXPECT_FALSE(CheckSkinFolder(folder, SkinReport::SkinnedMessage, sink));
    // Exactly one message per failing call: the check does not go on to report ToolsView.bmp.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, SkinReport::SkinnedMessage);
    // The message is "Cannot find", the two characters \n\r, then the full path of the missing
    // file.
    EXPECT_EQ(shown[0].second, "Cannot find\n\r" + folder + "StatusBar.bmp");

    // The second call uses the other report kind; the sink must receive whichever kind the caller
    // passed.
    EXPECT_FALSE(CheckSkinFolder(folder, SkinReport::PlainMessageBox, sink));
    EXPECT_EQ(shown.back().first, SkinReport::PlainMessageBox);
}

// A skin is listed only when its skin.ini says SkinVersion=2 and a preview bitmap is present. Each
// damaged copy below breaks one of these conditions.
TEST_F(SkinFolderTest, ListsOnlyValidVersionTwoSkins)
{
    copyOfDefault("Old");
    // A version of 1 is not enough.
    kivtest::writeFile(skin("Old") + "skin.ini", "[Version]\nSkinVersion=1\n");
    copyOfDefault("NoPreview");
    skintest::removeFile(skin("NoPreview") + "SkinPreview.bmp");
    copyOfDefault("NoIni");
    skintest::removeFile(skin("NoIni") + "skin.ini");
    copyOfDefault("NoVersionKey");
    // A skin.ini without a [Version] section counts as having no version.
    kivtest::writeFile(skin("NoVersionKey") + "skin.ini", "[Header]\nHeight=20\n");
    // Only skin.ini and the preview count for the list; other files are checked on switching.
    QDir().mkpath(QString::fromStdString(skin("lean")));
    // The lower-case section and key show that the version lookup ignores case.
    kivtest::writeFile(skin("lean") + "SKIN.INI", "[version]\nskinversion=2\n");
    kivtest::writeFile(skin("lean") + "skinpreview.bmp", "not even a bitmap");
    // A file lying directly in Skins is not a skin folder and must not appear in the list.
    kivtest::writeFile(skinsFolder() + "loose.ini", "[Version]\nSkinVersion=2\n");

    // The expected names follow their on-disk spelling, in alphabetical order.
    EXPECT_EQ(ListValidSkins(skinsFolder()), (std::vector<std::string>{"Dark", "Default", "lean"}));
    // A missing Skins folder gives an empty list rather than an error.
    EXPECT_TRUE(ListValidSkins(app.path() + "/NoSuchFolder").empty());
}

// The damage accumulates through the test, so the messages show the order of the checks. A missing
// skin.ini is reported before a missing version2.txt, which is reported before a missing bitmap.
TEST_F(SkinFolderTest, DefaultSkinStartupChecks)
{
    EXPECT_TRUE(CheckDefaultSkin(appFolder()).ok);

    skintest::removeFile(skin("Default") + "Border.bmp");
    DefaultSkinCheck check = CheckDefaultSkin(appFolder());
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.message, "Cannot find\n\r" + skin("Default") + "Border.bmp");

    // Border.bmp is still missing here, yet the version message wins, so the version marker is
    // checked before the required files.
    skintest::removeFile(skin("Default") + "version2.txt");
    check = CheckDefaultSkin(appFolder());
    EXPECT_EQ(check.message, "Fatal error: default skin has another version.");

    // With skin.ini gone, the not-found message replaces both earlier ones.
    skintest::removeFile(skin("Default") + "skin.ini");
    check = CheckDefaultSkin(appFolder());
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.message, "Fatal error: default skin not found.\n\rIt should be in Skins\\Default folder");
}

// A complete stored skin is kept as it is, and nothing is logged.
TEST_F(SkinFolderTest, ResolveKeepsAUsableStoredSkin)
{
    RecordingHost host;
    CurrentSkin current(appFolder());
    current.ResolveCurrentSkin("Dark", host);
    EXPECT_EQ(current.name(), "Dark");
    EXPECT_EQ(current.folder(), skin("Dark"));
    EXPECT_TRUE(host.log.empty());

    // A stored name in the wrong case still resolves to the folder as it is spelt on disk.
    current.ResolveCurrentSkin("dark", host);
    EXPECT_EQ(current.folder(), skin("Dark")) << "the stored name is matched without regard to case";
}

TEST_F(SkinFolderTest, ResolveFallsBackToDefault)
{
    copyOfDefault("Holey");
    skintest::removeFile(skin("Holey") + "System.bmp");
    // Each stored name must fall back to Default. "../Skins/Dark" would reach a complete skin, but
    // only a plain folder name directly below Skins is accepted.
    const struct {
        const char* stored;
        const char* why;
    } cases[] = {
        {"Vanished", "no such folder"},
        {"Holey", "skin.ini present but a required bitmap missing"},
        {"../Skins/Dark", "not a folder name below Skins"},
        {"", "empty name"},
    };
    for (const auto& c : cases) {
        // A fresh host and CurrentSkin per case, so the log holds only this case's line.
        RecordingHost host;
        CurrentSkin current(appFolder());
        current.ResolveCurrentSkin(c.stored, host);
        EXPECT_EQ(current.name(), "Default") << c.why;
        EXPECT_EQ(current.folder(), skin("Default")) << c.why;
        // The fallback changes the skin in use but not the name saved for the next start.
        EXPECT_EQ(current.nameToSave(), c.stored) << "the user's choice is kept for next time";
        // The log line is built from the host's getText strings. For "Vanished" this gives "Fatal
        // : Skin not found: Vanished - using the Default skin".
        EXPECT_EQ(host.log, (std::vector<std::string>{"Fatal : Skin not found: " + std::string(c.stored)
                                                      + " - using the Default skin"}))
            << c.why;
    }
}

TEST_F(SkinFolderTest, ChangeSkinSwitchesAndReloadsEverything)
{
    RecordingHost host;
    CurrentSkin current(appFolder());
    current.ResolveCurrentSkin("Default", host);
    // The host is shared, so the counts checked after the switch include whatever this LoadSkin
    // call recorded.
    current.LoadSkin(true, host);
    // 26 is the header height in the built Default skin; Dark's is 28.
    ASSERT_EQ(current.values().header.height, 26);

    ASSERT_TRUE(current.ChangeSkin("Dark", true, host));
    EXPECT_EQ(current.name(), "Dark");
    EXPECT_EQ(current.nameToSave(), "Dark");
    EXPECT_EQ(current.folder(), skin("Dark"));
    EXPECT_EQ(current.values().header.height, 28);
    EXPECT_EQ(host.log.back(), "Changing skin to Dark");
    // skinChanged is called once for the one successful switch.
    EXPECT_EQ(host.changes, 1);
    EXPECT_EQ(host.bitmapLoads, 2);
    ASSERT_EQ(host.dirListColors.size(), 2u);
    EXPECT_EQ(host.dirListColors.back().background, current.values().dirList.background);
    // Passing true loads the skin cursors, so slot 0 holds Dark's arrow.cur.
    EXPECT_EQ(host.cursors[0], skin("Dark") + "arrow.cur");

    // A skin that names few keys: nothing of Dark may survive the switch.
    copyOfDefault("Sparse");
    // Sparse sets only the header height. Every other value must come from the reader's defaults
    // rather than staying as Dark's, so captionY 13, a white list background and toolbar height 64
    // are default values.
    kivtest::writeFile(skin("Sparse") + "skin.ini", "[Version]\nSkinVersion=2\n[Header]\nHeight=40\n");
    skintest::removeFile(skin("Sparse") + "close.cur");
    // Passing false switches the skin cursors off, so every one of the six slots is emptied.
    ASSERT_TRUE(current.ChangeSkin("Sparse", false, host));
    EXPECT_EQ(current.values().header.height, 40);
    EXPECT_EQ(current.values().header.captionY, 13);
    EXPECT_EQ(current.values().dirList.background, 0xFFFFFFu);
    EXPECT_EQ(current.values().toolBar.height, 64);
    EXPECT_EQ(current.values().toolBar.quickBackground, "ToolsBackground.bmp");
    for (const auto& cursor : host.cursors)
        EXPECT_FALSE(cursor.has_value()) << "skin cursors switched off";

    // Loading again with cursors on fills the slots from Sparse. Slot 5 stays empty because
    // close.cur was removed.
    current.LoadSkin(true, host);
    EXPECT_EQ(host.cursors[0], skin("Sparse") + "arrow.cur");
    EXPECT_FALSE(host.cursors[5].has_value()) << "absent close.cur leaves its slot to the caller";
}

// An incomplete target is refused and the current skin, its saved name and its values stay
// untouched.
TEST_F(SkinFolderTest, ChangeSkinKeepsTheCurrentSkinWhenTheNewOneIsIncomplete)
{
    copyOfDefault("Broken");
    skintest::removeFile(skin("Broken") + "ToolsSkin.bmp");
    RecordingHost host;
    CurrentSkin current(appFolder());
    current.ResolveCurrentSkin("Dark", host);
    current.LoadSkin(true, host);

    EXPECT_FALSE(current.ChangeSkin("Broken", true, host));
    // A path form of the name is refused as well, before any switch happens.
    EXPECT_FALSE(current.ChangeSkin("../Skins/Broken", true, host));
    EXPECT_EQ(current.name(), "Dark");
    EXPECT_EQ(current.nameToSave(), "Dark");
    EXPECT_EQ(current.values().header.height, 28);
    // No log line and no skinChanged call: a refused switch leaves the host unchanged apart from
    // its messages.
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.changes, 0);
    // One message per refused call. Only the first message's kind and text are checked.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].first, SkinReport::SkinnedMessage);
    EXPECT_EQ(host.messages[0].second, "Cannot find\n\r" + skin("Broken") + "ToolsSkin.bmp");
}

}  // namespace
