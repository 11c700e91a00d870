#include "listings/MaskList.h"
#include "listings/PaneItem.h"

#include <gtest/gtest.h>

using namespace kiv;

namespace {

TEST(ListingMasks, MaskListMatching) {
    struct Row {
        const char* name;
        const char* masks;
        bool expected;
    } rows[] = {
        {"abc", "*.", true},            // no extension
        {"abc.txt", "*.", false},
        {"abc.", "*.", true},
        {"a.txt", "*.gz, *.txt", true},  // comma and blank
        {"a.txt", "*.gz;*.TXT", true},   // a-z regardless of case
        {"a.txt", "*.gz", false},
        {"readme.1st", "readme.???", true},
        {"readme.1st", "readme.??", false},
        {"x", "*", true},
        {"", "*", true},
        {"  padded.txt  ", " *.txt ", true},  // both sides trimmed
        {"a.txt", ";*.txt", false},           // a leading ';' makes the whole text one mask
        {"a.gz", "*.txt;;*.gz", false},       // so does an empty mask in the middle
        {"a.gz", "*.txt; *.gz;", true},
        {"aXbXc", "a*b*c", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MatchesMaskList(r.name, r.masks), r.expected) << r.name << " / " << r.masks;
}

TEST(ListingMasks, LongMaskListsAreReadToTheEnd) {
    std::string masks;
    for (int i = 0; i < 5000; ++i) masks += "*.x" + std::to_string(i) + ";";
    masks += "*.last";
    EXPECT_TRUE(MatchesMaskList("file.last", masks));
    EXPECT_FALSE(MatchesMaskList("file.none", masks));
}

TEST(ListingMasks, FileKindsByName) {
    struct Row {
        const char* name;
        int kind;
    } rows[] = {
        {"readme", fkText},     {"setup.EXE", fkProgram}, {"x.tar.gz", fkArchive},  {"song.mp3", fkAudio},
        {"page.HTML", fkWebPage}, {"pic.jpeg", fkImage},  {"run.bat", fkBatch},     {"clip.smil", fkStreaming},
        {"a.pdf", fkPortableDocument}, {"a.rtf", fkWordDocument}, {"a.csv", fkSpreadsheet},
        {"a.swf", fkAnimation}, {"noext", fkOther},       {"readme.md", fkOther},   {"", fkOther},
    };
    for (const Row& r : rows) EXPECT_EQ(FileKindOf(r.name), r.kind) << r.name;
}

TEST(ListingPaneItem, FixedColumnTextPutsEachFieldAtItsColumn) {
    PaneItem item{"a.txt", "1234", "Jan  5 10:15", "-rw-r--r--", "An archive", fkText};
    const std::string text = PaneItemText(item);
    EXPECT_EQ(text.substr(0, 5), "a.txt");
    EXPECT_EQ(text.substr(161, 4), "1234");           // position 162
    EXPECT_EQ(text.substr(181, 12), "Jan  5 10:15");  // position 182
    EXPECT_EQ(text.substr(211, 10), "-rw-r--r--");    // position 212
    EXPECT_EQ(text.substr(231), "An archive");        // position 232
    const PaneItem back = ReadPaneItemText(text, fkText);
    EXPECT_EQ(back.name, item.name);
    EXPECT_EQ(back.size, item.size);
    EXPECT_EQ(back.date, item.date);
    EXPECT_EQ(back.rights, item.rights);
    EXPECT_EQ(back.description, item.description);
    EXPECT_EQ(PaneItemText(PaneItem{"d", "<DIR>", "01-23-01 10:15AM", "", "", 0}).size(), 211u);
}

TEST(ListingPaneItem, LongNamesNeverSpillIntoOtherColumns) {
    const std::string longName(300, 'n');
    PaneItem item{longName + ".txt", "42", "Jan  5 10:15", "-rw-r--r--", "", fkText};
    EXPECT_EQ(PaneItemRawName(item), longName + ".txt");  // the whole listed name
    EXPECT_EQ(PaneItemSize(item), "42");
    const PaneItem shown = ReadPaneItemText(PaneItemText(item), fkText);
    EXPECT_EQ(shown.name, longName.substr(0, 159));
    EXPECT_EQ(shown.size, "42");
    EXPECT_EQ(shown.date, "Jan  5 10:15");
    EXPECT_EQ(shown.rights, "-rw-r--r--");
}

TEST(ListingPaneItem, NamesOfLinksAndOtherEntries) {
    const PaneItem link{"docs -> /usr/share/doc", "4", "Jan  5 10:15", "lrwxrwxrwx", "", 0};
    const PaneItem dir{"a -> b", "4096", "Jan  5 10:15", "drwxr-xr-x", "", 0};
    EXPECT_EQ(PaneItemName(link, RemotePane, UnixSystem), "docs");
    EXPECT_EQ(PaneItemName(link, RemotePane, WindowsSystem), "docs -> /usr/share/doc");
    EXPECT_EQ(PaneItemName(link, LocalPane, UnixSystem), "docs -> /usr/share/doc");
    EXPECT_EQ(PaneItemName(dir, RemotePane, UnixSystem), "a -> b");  // not listed as a link
    EXPECT_TRUE(IsPlainEntryName("file.txt"));
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b"}) EXPECT_FALSE(IsPlainEntryName(bad)) << bad;
}

}  // namespace
