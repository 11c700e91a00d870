// english.dll and german.dll as the program sees them: through the loader,
// from the application folder the build fills.
#include "engine/TlsPolicy.h"
#include "language/Language.h"
#include "language/LanguageList.h"
#include "language/TextNumbers.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <map>
#include <set>

using language::LanguageLibrary;

namespace {

// One expected pack: its file name, the name it reports, and the shortcut for each menu-bar entry,
// indexed like language::kMenuTextNumbers.
struct Pack {
    const char* fileName;
    const char* languageName;
    std::uint16_t menuKeys[5];  // File, Command, Bookmarks, Settings, Help
};

// Lets gtest show a failing parameter by its file name.
void PrintTo(const Pack& pack, std::ostream* out) { *out << pack.fileName; }

// 32768 plus a letter is the Alt-letter shortcut, as the ShortcutToKeyCombination cases show.
const Pack kPacks[] = {
    {"english.dll", "English", {32768 + 'F', 32768 + 'C', 32768 + 'B', 32768 + 'S', 32768 + 'H'}},
    {"german.dll", "Deutsch", {32768 + 'D', 32768 + 'B', 32768 + 'L', 32768 + 'E', 32768 + 'H'}},
};

class LanguagePackTest : public ::testing::TestWithParam<Pack> {
protected:
    // ASSERT in SetUp stops the test when the pack doesn't load, so no test body runs against an
    // empty library that answers "error".
    void SetUp() override { ASSERT_TRUE(library.LoadLanguage(GetParam().fileName)); }
    LanguageLibrary library{KIV_APP_DIR};
};

// Counts overlapping hits too, since each search restarts one character after the last hit: "%%%"
// holds "%%" twice.
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST_P(LanguagePackTest, AnswersEveryNumberTheProgramAsksFor)
{
    EXPECT_EQ(library.LanguageName(), GetParam().languageName);
    for (const auto& range : language::kTextRanges)
        for (int number = range.first; number <= range.last; ++number) {
            const std::string text = library.GetText(number);
            EXPECT_FALSE(text.empty()) << number << " (" << range.usedBy << ")";
            EXPECT_NE(text, "error") << number;
            // GetText keeps at most 256 characters, so a text of exactly 256 could be a cut one;
            // every text must stay below that.
            EXPECT_LT(text.size(), 256u) << number;
        }
}

TEST_P(LanguagePackTest, OnlyTheFormattedTextsCarryPlaceholders)
{
    // The program fills 371 with a path and 1004 with a number, and the
    // failure texts with names, replies and counts; a stray or missing
    // directive would break that formatting.
    const std::map<int, std::size_t> formatted = {
        {371, 1},  {1004, 1}, {4250, 1}, {4251, 1}, {4252, 1}, {4253, 2}, {4254, 2}, {4255, 1},
        {4256, 1}, {4257, 4}, {4258, 2}, {4259, 3}, {4260, 1}, {4261, 2}, {4262, 1}, {4263, 1},
    };
    for (const auto& range : language::kTextRanges)
        for (int number = range.first; number <= range.last; ++number) {
            const std::string text = library.GetText(number);
            const auto it = formatted.find(number);
            const std::size_t expected = it == formatted.end() ? 0 : it->second;
            // Every "%" counts, "%%" included; a number absent from the map must carry none.
            EXPECT_EQ(count(text, "%"), expected) << number << ": " << text;
        }
    // Beyond the count, 371 must hold its directive as %s and 1004 as %d.
    EXPECT_EQ(count(library.GetText(371), "%s"), 1u);
    EXPECT_EQ(count(library.GetText(1004), "%d"), 1u);
}

// The encrypted-connection texts (some carry %s for a host or fingerprints).
TEST_P(LanguagePackTest, EncryptedConnectionTextsAreAnswered)
{
    for (int number = engine::kTlsTextFirst; number <= engine::kTlsTextLast; ++number)
        EXPECT_FALSE(library.GetText(number).empty()) << number;
    for (int number : {engine::TextTlsDowngradeRefused, engine::TextTlsCertificateRefused})
        EXPECT_GE(count(library.GetText(number), "%s"), 1u) << number;
    // The changed-certificate text must carry exactly three %s.
    EXPECT_EQ(count(library.GetText(engine::TextTlsCertificateChanged), "%s"), 3u);
}

TEST_P(LanguagePackTest, SettingsPagesHaveDistinctNames)
{
    // The settings dialog finds a page by its caption.
    std::set<std::string> names;
    for (int page : {710, 720, 790, 1710, 1700, 750, 760, 780})
        names.insert(library.GetText(page));
    // Eight captions in a set of size 8 means no two pages share a caption.
    EXPECT_EQ(names.size(), 8u);
}

TEST_P(LanguagePackTest, MenuBarHasCaptionsAndDistinctKeys)
{
    std::set<std::uint16_t> keys;
    for (std::size_t i = 0; i < language::kMenuTextNumbers.size(); ++i) {
        const int number = language::kMenuTextNumbers[i];
        EXPECT_EQ(library.GetKey(number), GetParam().menuKeys[i]) << number;
        EXPECT_FALSE(library.GetText(number).empty());
        // A key of 0 means no shortcut and is left out; five distinct keys means all five menu
        // entries have different shortcuts.
        if (library.GetKey(number))
            keys.insert(library.GetKey(number));
    }
    EXPECT_EQ(keys.size(), 5u);
}

TEST_P(LanguagePackTest, TextsAreInTheLibrarysCodePage)
{
    EXPECT_EQ(library.CharSet(), 0);  // ANSI: Windows-1252
    // UTF-8 read as Windows-1252 would show up as "Ã" followed by another character.
    for (const auto& range : language::kTextRanges)
        for (int number = range.first; number <= range.last; ++number)
            EXPECT_FALSE(library.GetDisplayText(number).contains(QChar(0xC3))) << number;
}

INSTANTIATE_TEST_SUITE_P(LanguagePacks, LanguagePackTest, ::testing::ValuesIn(kPacks),
                         [](const auto& info) { return std::string(info.param.languageName); });

TEST(LanguageGermanPack, UmlautsAreWindows1252Bytes)
{
    LanguageLibrary german{KIV_APP_DIR};
    ASSERT_TRUE(german.LoadLanguage("german.dll"));
    // GetText returns raw bytes, so the umlaut is the single byte 0xF6; GetDisplayText decodes it.
    EXPECT_EQ(german.GetText(217), "L\xF6schen");
    EXPECT_EQ(german.GetDisplayText(453), QString::fromUtf8("Nach Größe"));
    EXPECT_EQ(german.GetDisplayText(254), QString::fromUtf8("Über KivFTP"));
}

TEST(LanguagePacks, BothAreListedInTheApplicationFolder)
{
    LanguageLibrary library{KIV_APP_DIR};
    const auto entries = language::ListLanguages(library);
    for (const Pack& pack : kPacks) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const auto& e) { return e.fileName == pack.fileName; });
        ASSERT_NE(it, entries.end()) << pack.fileName;
        EXPECT_EQ(it->languageName, pack.languageName);
        EXPECT_FALSE(it->info.empty());
    }
    // The two differ in more than their names.
    LanguageLibrary english{KIV_APP_DIR}, german{KIV_APP_DIR};
    // "English.dll" is given with a capital, while the name listed is english.dll, so the load
    // relies on the case-insensitive lookup.
    ASSERT_TRUE(english.LoadLanguage("English.dll"));
    ASSERT_TRUE(german.LoadLanguage("german.dll"));
    EXPECT_NE(english.GetText(211), german.GetText(211));
}
