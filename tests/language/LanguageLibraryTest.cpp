// The language loader against real shared objects in temporary folders.
#include "language/Language.h"
#include "language/LanguageList.h"
#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using language::LanguageLibrary;
using language::SwitchResult;

namespace {

// Joins the compile-time KIV_LANGUAGE_FIXTURES folder with a fixture's file name; each built
// variant of the fake language library is found there under its own name.
std::string fixture(const std::string& name) { return std::string(KIV_LANGUAGE_FIXTURES) + "/" + name; }

// Each test gets its own scratch folder and a LanguageLibrary rooted in it, so a bare file name
// given to LoadLanguage or CheckLanguage is looked up in that folder, and every line the library
// logs is collected in logged.
class LanguageLibraryTest : public ::testing::Test {
protected:
    // Puts a built fixture into the test's folder, under another name if asked.
    void install(const std::string& fixtureName, const std::string& asName = {})
    {
        // std::filesystem::copy_file with default options throws when the target already exists,
        // so a test can install each name only once.
        fs::copy_file(fixture(fixtureName), folder.file(asName.empty() ? fixtureName : asName));
    }
    void installAll()
    {
        // Installs the built variants under their own names; among them good.dll, CAPS.DLL and
        // bare.dll are the ones the tests expect to load.
        for (const char* name : {"good.dll", "CAPS.DLL", "version1.dll", "version3.dll", "noversion.dll",
                                 "nolanguage.dll", "noinfo.dll", "bare.dll"})
            install(name);
    }

    // folder is declared before library, so its path exists when library is built from it, and
    // members are destroyed in reverse order, so library goes before the folder does.
    kivtest::ScratchDir folder;
    LanguageLibrary library{folder.path()};
    std::vector<std::string> logged;

    void SetUp() override
    {
        // The sink is set in SetUp, before any test body loads a library, so even the first load's
        // log line lands in logged.
        library.setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
};

}  // namespace

// With nothing loaded, only number 1 still yields the program title; other numbers give "error",
// GetKey and CharSet give 0, and the program-wide language::GetText starts in the same state.
TEST(LanguageWithoutLibrary, GivesErrorForEveryTextButTheProgramTitle)
{
    LanguageLibrary library;
    EXPECT_EQ(library.GetText(1), "KivFTP 1.0");
    EXPECT_EQ(library.GetText(2), "error");
    EXPECT_EQ(library.GetText(300), "error");
    EXPECT_EQ(library.GetKey(210), 0);
    EXPECT_EQ(library.CharSet(), 0);
    EXPECT_FALSE(library.IsLoaded());
    // The program-wide library starts out empty as well.
    EXPECT_EQ(language::GetText(1), "KivFTP 1.0");
    EXPECT_EQ(language::GetText(406), "error");
}

TEST_F(LanguageLibraryTest, LoadsALibraryAndAnswersThroughIt)
{
    install("good.dll");
    ASSERT_TRUE(library.LoadLanguage("good.dll"));
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.FileName(), "good.dll");
    EXPECT_EQ(library.GetText(1), "KivFTP 1.0");  // never asked from the library
    EXPECT_EQ(library.GetText(5), "text 5 of Fakish");
    // The fake answers 10 with an empty buffer, and the empty string comes back instead of
    // "error", so an empty text counts as an answer.
    EXPECT_EQ(library.GetText(10), "");
    EXPECT_EQ(library.LanguageName(), "Fakish");
    EXPECT_EQ(library.CharSet(), 204);
    // GetDisplayText decodes the raw bytes in the library's character set: the fake reports 204
    // and answers 9 with Windows-1251 bytes, which must come out as the Cyrillic word.
    EXPECT_EQ(library.GetDisplayText(9), QString::fromUtf8("Привет"));
    EXPECT_EQ(library.GetKey(210), language::kShortcutAlt + 'X');
    // The whole vector is compared, so a load must log exactly this one line.
    EXPECT_EQ(logged, std::vector<std::string>{".log LoadingDLL - good.dll"});
}

TEST_F(LanguageLibraryTest, CutsTextsLongerThan256Characters)
{
    install("good.dll");
    ASSERT_TRUE(library.LoadLanguage("good.dll"));
    // The fake writes 259 'x' characters for number 7; only the first 256 come back.
    EXPECT_EQ(library.GetText(7), std::string(256, 'x'));
    // A library that fills the buffer without a terminator must not make us
    // read past it.
    EXPECT_EQ(library.GetText(8), std::string(256, 'y'));

    std::string name, info;
    // CheckLanguage also reads the info export: the fake fills 255 characters starting with
    // "Info:" and puts the terminator at index 255, so all 255 come back.
    ASSERT_TRUE(library.CheckLanguage("good.dll", name, info));
    EXPECT_EQ(info.size(), 255u);
    EXPECT_EQ(info.substr(0, 5), "Info:");
}

TEST_F(LanguageLibraryTest, RefusesWhatIsNotALanguageLibraryOfVersion2AndKeepsTheCurrentOne)
{
    installAll();
    fs::create_directory(folder.file("folder.dll"));
    kivtest::writeFile(folder.file("garbage.dll"), "this is not a shared object\n");
    ASSERT_TRUE(library.LoadLanguage("good.dll"));

    // Besides fixtures the loader must refuse, the list holds a folder and a text file named like
    // libraries, and a name with no file behind it. After each refusal, good.dll must still be
    // current and answering, and a failed CheckLanguage must leave its name output at the
    // "untouched" value.
    for (const char* refused : {"version1.dll", "version3.dll", "noversion.dll", "nolanguage.dll",
                                "noinfo.dll", "garbage.dll", "folder.dll", "missing.dll"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(library.LoadLanguage(refused));
        EXPECT_EQ(library.FileName(), "good.dll");
        EXPECT_EQ(library.GetText(5), "text 5 of Fakish");
        std::string name = "untouched", info = "untouched";
        EXPECT_FALSE(library.CheckLanguage(refused, name, info));
        EXPECT_EQ(name, "untouched");
    }
}

TEST_F(LanguageLibraryTest, FindsFixedNamesInAnyLetterCase)
{
    install("good.dll");
    install("CAPS.DLL");
    // good.dll is on disk but the name is given in capitals, so the file lookup ignores letter
    // case.
    ASSERT_TRUE(library.LoadLanguage("GOOD.DLL"));
    EXPECT_EQ(library.FileName(), "GOOD.DLL");  // kept as given: it is what gets stored
    EXPECT_EQ(library.GetText(3), "text 3 of Fakish");

    ASSERT_TRUE(library.LoadLanguage("caps.dll"));
    // "Capitals" in the answer shows that CAPS.DLL replaced good.dll as the loaded library.
    EXPECT_EQ(library.GetText(3), "text 3 of Capitals");

    // A name with a folder is looked up inside that folder.
    LanguageLibrary elsewhere;
    // elsewhere is default-constructed and has no folder of its own, so its load can only succeed
    // through the folder in the given path, with the mixed-case name still matched.
    EXPECT_TRUE(elsewhere.LoadLanguage(folder.path() + "/Good.Dll"));
}

TEST_F(LanguageLibraryTest, LibraryWithoutOptionalExportsLoadsButHasNoTexts)
{
    install("bare.dll");
    // bare.dll passes the load checks but answers like an empty library: "error" for texts, 0 for
    // key and character set, and the program title for number 1.
    ASSERT_TRUE(library.LoadLanguage("bare.dll"));
    EXPECT_EQ(library.GetText(2), "error");
    EXPECT_EQ(library.GetText(1), "KivFTP 1.0");
    EXPECT_EQ(library.GetKey(210), 0);
    EXPECT_EQ(library.CharSet(), 0);
}

TEST_F(LanguageLibraryTest, FreeingUnloadsAndLogsOnlyWhenSomethingWasLoaded)
{
    install("good.dll");
    // Freeing when nothing is loaded logs nothing; the second free after a load adds no second log
    // line either.
    library.FreeLanguageLibrary();
    EXPECT_TRUE(logged.empty());

    ASSERT_TRUE(library.LoadLanguage("good.dll"));
    library.FreeLanguageLibrary();
    library.FreeLanguageLibrary();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetText(5), "error");
    EXPECT_EQ(logged, (std::vector<std::string>{".log LoadingDLL - good.dll", ".log FreeLanguageLibrary"}));
}

TEST_F(LanguageLibraryTest, CheckingTheCurrentLibraryLeavesItLoaded)
{
    install("good.dll");
    install("CAPS.DLL");
    ASSERT_TRUE(library.LoadLanguage("good.dll"));
    std::string name, info;
    // Checking the current file and then another one reports the other library's name while
    // good.dll stays current and keeps answering; the last check logs its own CheckingDLL line.
    ASSERT_TRUE(library.CheckLanguage("good.dll", name, info));
    ASSERT_TRUE(library.CheckLanguage("CAPS.DLL", name, info));
    EXPECT_EQ(name, "Capitals");
    EXPECT_EQ(library.FileName(), "good.dll");
    EXPECT_EQ(library.GetText(4), "text 4 of Fakish");
    EXPECT_EQ(logged.back(), ".log CheckingDLL - CAPS.DLL");
}

TEST_F(LanguageLibraryTest, SwitchingLoadsAnotherLibraryAndRenewsTheTexts)
{
    install("good.dll");
    install("CAPS.DLL");
    install("version1.dll");
    ASSERT_TRUE(library.LoadLanguage("good.dll"));
    int renewals = 0;
    const auto renew = [&] { ++renewals; };

    // The current-file comparison ignores case, so "Good.DLL" gives AlreadyCurrent, and renew is
    // not called.
    EXPECT_EQ(library.SwitchLanguage("Good.DLL", renew), SwitchResult::AlreadyCurrent);
    // A refused switch calls no renew and keeps good.dll current.
    EXPECT_EQ(library.SwitchLanguage("version1.dll", renew), SwitchResult::Failed);
    EXPECT_EQ(renewals, 0);
    EXPECT_EQ(library.FileName(), "good.dll");

    // renew runs once, after CAPS.DLL has become current, as the text read inside it shows.
    EXPECT_EQ(library.SwitchLanguage("CAPS.DLL", [&] {
        ++renewals;
        EXPECT_EQ(library.GetText(6), "text 6 of Capitals");  // renewed texts see the new library
    }), SwitchResult::Switched);
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(library.FileName(), "CAPS.DLL");
}

TEST_F(LanguageLibraryTest, StartupFallsBackToEnglish)
{
    install("good.dll");
    // The fallback needs the real English pack, copied here from the application folder the build
    // fills.
    fs::copy_file(std::string(KIV_APP_DIR) + "/english.dll", folder.file("english.dll"));

    ASSERT_TRUE(library.LoadStartupLanguage(std::string("good.dll")));
    EXPECT_EQ(library.FileName(), "good.dll");

    LanguageLibrary stale{folder.path()};
    // The saved file is gone, so English is loaded; the name kept is "English.dll" although the
    // file on disk is lower case.
    ASSERT_TRUE(stale.LoadStartupLanguage(std::string("removed.dll")));
    EXPECT_EQ(stale.FileName(), "English.dll");  // found as english.dll on disk
    EXPECT_EQ(stale.GetText(406), "OK");

    LanguageLibrary firstRun{folder.path()};
    // With no saved choice at all, English is loaded as well.
    ASSERT_TRUE(firstRun.LoadStartupLanguage(std::nullopt));
    EXPECT_EQ(firstRun.LanguageName(), "English");
}

TEST_F(LanguageLibraryTest, ListsEveryLanguageLibraryFileAndNothingElse)
{
    installAll();
    install("good.dll", "a_language_library_with_a_long_name.dll");
    install("good.dll", "good.so");  // a library, but not by its name
    fs::create_directory(folder.file("folder.dll"));
    kivtest::writeFile(folder.file("garbage.dll"), "not a library");

    // Only the files that load as language libraries are listed, sorted ignoring case: "CAPS.DLL"
    // falls between "bare.dll" and "good.dll", where a plain byte order would put it first.
    const auto entries = language::ListLanguages(library);
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.fileName);
    // bare.dll has no texts, but it identifies itself as a language library.
    EXPECT_EQ(names, (std::vector<std::string>{"a_language_library_with_a_long_name.dll", "bare.dll",
                                               "CAPS.DLL", "good.dll"}));

    ASSERT_EQ(entries.size(), 4u);
    const auto& caps = entries[2];
    EXPECT_EQ(caps.languageName, "Capitals");
    // The display text has fixed columns: the file name padded to 31 characters ("CAPS.DLL" is 8,
    // plus 23 blanks), then the language name padded to 32 ("Capitals" is 8, plus 24).
    EXPECT_EQ(caps.text.substr(0, 31), "CAPS.DLL" + std::string(23, ' '));
    EXPECT_EQ(caps.text.substr(31, 32), "Capitals" + std::string(24, ' '));
    EXPECT_EQ(language::LanguageEntryFileName(caps.text), "CAPS.DLL");
    EXPECT_EQ(language::LanguageEntryLanguageName(caps.text), "Capitals");
    EXPECT_EQ(language::LanguageEntryInfo(caps.text), caps.info);

    // The entry keeps a long file name whole, so the library can still be loaded.
    EXPECT_TRUE(library.LoadLanguage(entries[0].fileName));
    // Lookup by file name ignores case: "GOOD.dll" finds index 3, and a name not listed gives -1.
    EXPECT_EQ(language::FindLanguageEntry(entries, "GOOD.dll"), 3);
    EXPECT_EQ(language::FindLanguageEntry(entries, "german.dll"), -1);
}

TEST(LanguageShortcut, TurnsShortcutValuesIntoKeyCombinations)
{
    struct Case {
        std::uint16_t shortcut;
        QKeyCombination expected;
    };
    // Per the table, 32768 adds Alt, 16384 plus 8192 together add Control and Shift, and the rest
    // is the key; 0, or a modifier value with no key, gives Key_unknown.
    const Case cases[] = {
        {32768 + 'C', QKeyCombination(Qt::AltModifier, Qt::Key_C)},
        {16384 + 8192 + 0x74, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F5)},
        {'7', QKeyCombination(Qt::Key_7)},
        {0x2E, QKeyCombination(Qt::Key_Delete)},
        {0, QKeyCombination(Qt::Key_unknown)},
        {32768, QKeyCombination(Qt::Key_unknown)},  // modifier without a key
    };
    for (const Case& c : cases)
        EXPECT_EQ(language::ShortcutToKeyCombination(c.shortcut), c.expected) << c.shortcut;
}
