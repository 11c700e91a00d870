#include "ListingTestData.h"
#include "listings/ListingParser.h"
#include "listings/MaskList.h"

#include <gtest/gtest.h>

#include <random>

using namespace kiv;
using kivtest::describeAll;

namespace {

struct ListingCase {
    const char* file;
    int systemType;
};

// Real listings (vsftpd, pyftpdlib, GNU ls) and hand-written odd and MS-DOS
// lines, each with the entries it must give in listing order.
const ListingCase kListings[] = {
    {"unix_vsftpd", UnixSystem},  {"unix_pyftpdlib", UnixSystem}, {"unix_nogroup", UnixSystem},
    {"unix_odd", UnixSystem},     {"windows_iis", WindowsSystem},
};

std::string dataPath(const std::string& name) { return kivtest::testsPath("data/listings/" + name); }

TEST(ListingParser, DataFilesGiveTheirExpectedEntries) {
    for (const ListingCase& c : kListings) {
        SCOPED_TRACE(c.file);
        const std::string data = kivtest::readFile(dataPath(std::string(c.file) + ".txt"));
        const auto expected = kivtest::readExpectedEntries(dataPath(std::string(c.file) + ".expected"));
        ASSERT_FALSE(expected.empty());
        const auto dl = kivtest::receiveWhole(data, c.systemType);
        EXPECT_EQ(describeAll(ParseListing(dl, c.systemType, {})), describeAll(expected));
    }
}

TEST(ListingParser, FieldStartFindsWordStarts) {
    struct Row {
        const char* line;
        int n;
        size_t expected;
    } rows[] = {
        {"drwxr-xr-x 2 ftp ftp 4096 Jan  5 10:15 pub", 0, 1},
        {"drwxr-xr-x 2 ftp ftp 4096 Jan  5 10:15 pub", 1, 12},
        {"drwxr-xr-x 2 ftp ftp 4096 Jan  5 10:15 pub", 6, 32},  // after a double blank
        {"drwxr-xr-x 2 ftp ftp 4096 Jan  5 10:15 pub", 8, 40},
        {"drwxr-xr-x 2 ftp ftp 4096 Jan  5 10:15 pub", 9, 0},   // no tenth word
        {"  a  b  ", 1, 4},                                        // counted in the trimmed line
        {"", 0, 0},
        {"   ", 0, 0},
        {"x", 0, 1},
        {"a\tb c", 1, 5},  // only the space separates words
    };
    for (const Row& r : rows) EXPECT_EQ(FieldStart(r.line, r.n), r.expected) << r.line << " n=" << r.n;
}

TEST(ListingParser, UnixLinesWithTooFewWordsKeepTheWholeLineAsName) {
    // Not the first line, so the listing keeps its group column.
    const std::vector<std::string> dl = {"-rw-r--r-- 1 u g 5 Jan  5 10:15 full.txt", "-rw-r--r-- 1 u g 7"};
    const auto items = ParseUnixListing(dl, {});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].name, "-rw-r--r-- 1 u g 7");
    EXPECT_EQ(items[1].size, "");
    EXPECT_EQ(items[1].date, "");
}

TEST(ListingParser, RemoteMasksFilterDirectoriesAndFilesApart) {
    const std::vector<std::string> dl = {
        "drwxr-xr-x 2 u g 4096 Jan  5 10:15 Pub",  "drwxr-xr-x 2 u g 4096 Jan  5 10:15 incoming",
        "-rw-r--r-- 1 u g    5 Jan  5 10:15 A.TXT", "-rw-r--r-- 1 u g    5 Jan  5 10:15 b.zip",
    };
    RemoteMasks masks;
    masks.RemoteDirsMask = "P*";      // case does not matter
    masks.RemoteFilesMask = "*.txt";
    const auto items = ParseUnixListing(dl, masks);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "Pub");
    EXPECT_EQ(items[1].name, "A.TXT");
}

TEST(ListingParser, WindowsNamesEndAtGluedDatesOfTheOlderOneLineForm) {
    struct Row {
        const char* line;
        std::vector<std::string> names;
    } rows[] = {
        // Lines joined without breaks: the next entry's date is glued to the name.
        {"01-23-01  10:15AM       <DIR>          My Docs01-24-01  09:00PM                 1234 a b.txt",
         {"My Docs", "a b.txt"}},
        // A name that only ends like a date, with no entry after it, stays whole.
        {"05-17-24  08:00AM       <DIR>          backup 2024-05-17", {"backup 2024-05-17"}},
        {"05-17-24  08:00AM       <DIR>          old-01-02-0305-18-24  09:00PM  7 x.txt", {"old-01-02-03", "x.txt"}},
        // A listing cut off inside the next entry still ends the name at its date.
        {"01-23-01  10:15AM       <DIR>          My Docs01-24-01  09:00PM", {"My Docs"}},
        // A line of one entry keeps a name of any number of words.
        {"01-01-01  01:00AM  1 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11", {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11"}},
        {"01-01-01  01:00AM  1 a  b   c", {"a  b   c"}},  // inner spacing kept
        {"01-01-01  01:00AM  1", {}},                     // no name
        {"", {}},
    };
    for (const Row& r : rows) {
        std::vector<std::string> names;
        for (const auto& item : ParseWindowsListing({r.line}, {})) names.push_back(item.name);
        EXPECT_EQ(names, r.names) << r.line;
    }
}

TEST(ListingParser, WindowsExampleFromTwoLines) {
    const std::string data = "01-23-01  10:15AM       <DIR>          My Docs\r\n"
                             "01-24-01  09:00PM                 1234 a b.txt\r\n";
    const auto dl = kivtest::receiveWhole(data, WindowsSystem);
    ASSERT_EQ(dl.size(), 2u);  // each line stays a line of its own
    const auto items = ParseWindowsListing(dl, {});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(kivtest::describe(items[0]), "0 [My Docs] [<DIR>] [01-23-01 10:15AM] []");
    EXPECT_EQ(kivtest::describe(items[1]), "4 [a b.txt] [1234] [01-24-01 09:00PM] []");
}

TEST(ListingParser, AnyBytesNeverCrashOrHang) {
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 400), pick(0, 3);
    const char* words[] = {"-rw-r--r--", "->", "<DIR>", "01-02-03", "10:15AM", " ", "  ", "d", "l", "total"};
    std::uniform_int_distribution<int> word(0, 9);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> dl;
        for (int l = 0; l < 5; ++l) {
            std::string line;
            const int n = len(rng);
            for (int i = 0; i < n; ++i) {
                if (pick(rng) == 0) line += words[word(rng)];
                else line += char(byte(rng));
            }
            dl.push_back(line);
        }
        for (int style : {UnixSystem, WindowsSystem}) {
            for (const auto& item : ParseListing(dl, style, {})) {
                EXPECT_GE(item.kind, 0);
                EXPECT_LE(item.kind, 13);
            }
        }
    }
    // Very long lines: one word, only blanks, many words.
    const std::vector<std::string> huge = {std::string(1 << 20, 'x'), std::string(1 << 20, ' '),
                                           std::string(1 << 20, '-'), [] {
                                               std::string s;
                                               while (s.size() < (1u << 20)) s += "01-02-03 ";
                                               return s;
                                           }()};
    // One word is no entry: the whole line is reported, not shown.
    EXPECT_TRUE(ParseUnixListing({huge[0]}, {}).empty());
    EXPECT_EQ(ReadListing({huge[0]}, UnixSystem, {}).unreadable.at(0).size(), huge[0].size());
    // A line that starts like an entry but has too few words keeps the whole line.
    EXPECT_EQ(ParseUnixListing({huge[2]}, {}).at(0).name.size(), huge[2].size());
    for (int style : {UnixSystem, WindowsSystem}) ParseListing(huge, style, {});
}

TEST(ListingParser, FillRemotePaneSortsAndMeasuresNames) {
    const std::vector<std::string> dl = {
        "-rw-r--r-- 1 u g 5 Jan  5 10:15 zz.txt",
        "lrwxrwxrwx 1 u g 4 Jan  5 10:15 a-very-long-link-name -> /somewhere/else/entirely",
        "drwxr-xr-x 2 u g 4096 Jan  5 10:15 sub",
    };
    PaneModel remote(RemotePane);
    remote.AddPaneItem(1, "stale.txt", "1", "?", "----------");
    const int width = FillRemotePane(remote, dl, UnixSystem, {}, [](const std::string& s) {
        return int(s.size()) * 7;  // a fixed-pitch font of 7 pixels
    });
    ASSERT_EQ(remote.count(), 3);
    EXPECT_EQ(remote.PaneItemName(0), "a-very-long-link-name");  // link taken as a directory
    EXPECT_EQ(remote.PaneItemName(1), "sub");
    EXPECT_EQ(remote.PaneItemName(2), "zz.txt");
    // Measured by the link's own name, not its target.
    EXPECT_EQ(width, 21 * 7 + 30);
    EXPECT_EQ(FillRemotePane(remote, {}, UnixSystem, {}, [](const std::string&) { return 5; }), 100);
    EXPECT_EQ(remote.count(), 0);
}

}  // namespace
