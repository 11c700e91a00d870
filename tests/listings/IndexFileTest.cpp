/*
 * Reads index files found in remote folder listings and attaches their lines to entries of a
 * PaneModel. FindIndexFile picks the index file from a pane, DescriptionFromLine takes the text
 * after an entry's name from one line, and ApplyIndexFile runs that over a whole file, joining
 * what matches each entry. IndexCache maps host, port, user, folder and listing date to a local
 * copy's file name, kept as fixed-size records in index.cache. Damaged or hostile input must stay
 * within MaxDescription and a time bound, and a damaged cache record must never be used.
 */
#include "listings/IndexFile.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <fstream>

using namespace kiv;

namespace {

// A size of "4096" makes the entry kind 0, a folder; any other size makes kind 1, a file.
PaneModel paneOf(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    PaneModel pane(RemotePane);
    for (auto [name, size] : entries)
        pane.AddPaneItem(std::string(size) == "4096" ? 0 : 1, name, size, "Jan  5 10:15", "-rw-r--r--");
    return pane;
}

TEST(IndexFile, DescriptionFromLine)
{
    struct Row {
        const char* line;
        const char* name;
        std::optional<std::string> expected;
        const char* why;
    } rows[] = {
        {"file.zip  An archive", "file.zip", "An archive", "blanks after the name"},
        {"file.zip\tTabbed  ", "file.zip", "Tabbed", "a tab, trailing blanks trimmed"},
        {"file.zip.old old one", "file.zip", std::nullopt, "the name goes on"},
        {"file.zip", "file.zip", std::nullopt, "only the name"},
        {"file.zip    ", "file.zip", std::nullopt, "only blanks after it"},
        {"File.zip  upper", "file.zip", std::nullopt, "case matters"},
        {"file.zip/sub folder", "file.zip", "/sub folder", "a slash stays"},
        {"file.zip\\back", "file.zip", "\\back", "a backslash stays"},
        {"file.zip\r", "file.zip", std::nullopt, "a CR is no description"},
        {"file.zip  a\x01" "b\x7f" "c\r", "file.zip", "a b c", "control characters inside become blanks"},
        {" file.zip  x", "file.zip", std::nullopt, "a leading blank"},
    };
    // Per the rows: the name must start the line and be followed by a blank, tab, slash or
    // backslash; a slash or backslash stays in the description; control characters inside become
    // blanks; trailing blanks and CR are trimmed, and nothing left gives nullopt.
    for (const Row& r : rows)
        EXPECT_EQ(DescriptionFromLine(r.line, r.name), r.expected) << r.why;
    const std::string longLine = "a " + std::string(1000, 'x');
    // A 1000-character tail is cut to MaxDescription.
    EXPECT_EQ(DescriptionFromLine(longLine, "a")->size(), MaxDescription);
}

TEST(IndexFile, FindIndexFileTakesTheFirstNameOfTheTable)
{
    struct Row {
        PaneModel pane;
        bool found;
        std::string name;
        std::int64_t size;
    } rows[] = {
        {paneOf({{"README", "12"}, {"files.bbs", "30"}, {"a", "1"}}), true, "files.bbs", 30},
        {paneOf({{"00INDEX.TXT", "2048"}, {"readme", "5"}}), true, "00INDEX.TXT", 2048},
        {paneOf({{"00index.txt", "abc"}, {"x", "1"}}), true, "00index.txt", 0},
        {paneOf({{"00index.txt", "12"}}), false, "", 0},  // one entry only
        {paneOf({{"index.txt", "12"}, {"x", "1"}}), false, "", 0},
    };
    // Per the rows: names match regardless of case, a size that is no number reads as 0, and a
    // pane holding only one entry yields nothing.
    for (const Row& r : rows) {
        const IndexSearchResult got = FindIndexFile(r.pane);
        EXPECT_EQ(got.found, r.found) << r.name;
        EXPECT_EQ(got.name, r.name);
        EXPECT_EQ(got.size, r.size);
    }
}

TEST(IndexFile, ApplyGivesDescriptionsInFileOrder)
{
    kivtest::ScratchDir dir;
    const std::string path = dir.file("ind.txt");
    kivtest::writeFile(path, "file.zip  An archive\r\n"
                             "file.zip.old  not this\n"
                             "other.txt\n"
                             "file.zip  second\n"
                             "pub/  the folder\n");
    PaneModel pane = paneOf({{"file.zip", "10"}, {"file.zip.old", "9"}, {"other.txt", "1"}, {"pub", "4096"}});
    // Lines for the same entry are joined with no separator ("An archive" plus "second"); the CR
    // of the CRLF line is dropped; "pub/" gives pub "/  the folder", blanks kept.
    const IndexApplyResult r = ApplyIndexFile(pane, path);
    EXPECT_TRUE(r.readable);
    EXPECT_TRUE(r.descriptionsShown);
    EXPECT_EQ(pane.PaneItemDescription(pane.indexOfName("file.zip")), "An archivesecond");
    EXPECT_EQ(pane.PaneItemDescription(pane.indexOfName("file.zip.old")), "not this");
    EXPECT_EQ(pane.PaneItemDescription(pane.indexOfName("other.txt")), "");
    EXPECT_EQ(pane.PaneItemDescription(pane.indexOfName("pub")), "/  the folder");

    PaneModel untouched = paneOf({{"a", "1"}, {"b", "2"}});
    // Without any entry the file names, descriptionsShown stays false, and a file that can't be
    // opened gives readable false.
    EXPECT_FALSE(ApplyIndexFile(untouched, path).descriptionsShown);
    EXPECT_FALSE(ApplyIndexFile(untouched, dir.file("missing")).readable);
}

// Index files are whatever the server sends: none of these may crash, take
// long, or give a description past its cap.
TEST(IndexFile, HostileIndexFiles)
{
    kivtest::ScratchDir dir;
    struct Row {
        const char* what;
        std::string content;
        std::string expectA;  // description of entry "a"
    };
    std::string binary;
    // 200000 bytes cycling through all 256 byte values, since 7919 is odd.
    for (int i = 0; i < 200000; ++i)
        binary += static_cast<char>((i * 7919) % 256);
    std::string manyMatches;
    for (int i = 0; i < 100000; ++i)
        manyMatches += "a  0123456789\n";
    // The 20 MiB line keeps only MaxDescription 'x' characters, and a NUL inside a line turns into
    // a blank.
    const Row rows[] = {
        {"one huge line", "a " + std::string(20 * 1024 * 1024, 'x'), std::string(MaxDescription, 'x')},
        {"binary bytes", binary, ""},
        {"NUL inside a line", std::string("a  one\0two\n", 11), "one two"},
        {"a hundred thousand matching lines", manyMatches, ""},
        {"names with separators", "../../etc/passwd  x\n/a  y\nC:\\a  z\n", ""},
        {"no line end at all", "a  last", "last"},
        {"empty", "", ""},
    };
    for (const Row& r : rows) {
        const std::string path = dir.file("hostile.txt");
        kivtest::writeFile(path, r.content);
        PaneModel pane = paneOf({{"a", "1"}, {"b", "2"}, {"..", "4096"}});
        QElapsedTimer t;
        t.start();
        ApplyIndexFile(pane, path);
        // Each file must be applied within 3000 milliseconds.
        EXPECT_LT(t.elapsed(), 3000) << r.what;
        const std::string a = pane.PaneItemDescription(pane.indexOfName("a"));
        EXPECT_LE(a.size(), MaxDescription) << r.what;
        // A hundred thousand "0123456789" tails joined overflow the cap, so only the start is
        // checked; rows with an empty expectA and non-empty content are checked only against the
        // cap.
        if (r.what == std::string("a hundred thousand matching lines"))
            EXPECT_EQ(a.substr(0, 20), "01234567890123456789") << r.what;
        else if (!r.expectA.empty() || r.content.empty())
            EXPECT_EQ(a, r.expectA) << r.what;
        // No row has a line for b, so it stays empty whatever the content.
        EXPECT_EQ(pane.PaneItemDescription(pane.indexOfName("b")), "") << r.what;
    }
}

TEST(IndexFile, CacheRemembersACopyPerFolderAndDate)
{
    kivtest::ScratchDir dir;
    const std::string temp = dir.path() + "/";
    kivtest::writeFile(temp + "ind_ab12.txt", "x  y\n");
    IndexCache cache(temp);
    // A lookup matches only on the same host, port, user, folder and date; a changed date, port or
    // folder each misses.
    EXPECT_FALSE(cache.Lookup("h", 21, "u", "/pub", "Jan  5 10:15"));
    ASSERT_TRUE(cache.Store("h", 21, "u", "/pub", "Jan  5 10:15", "ind_ab12.txt", 45000.5));
    EXPECT_EQ(cache.Lookup("h", 21, "u", "/pub", "Jan  5 10:15"), temp + "ind_ab12.txt");
    EXPECT_FALSE(cache.Lookup("h", 21, "u", "/pub", "Jan  6 10:15")) << "the index changed";
    EXPECT_FALSE(cache.Lookup("h", 2121, "u", "/pub", "Jan  5 10:15"));
    EXPECT_FALSE(cache.Lookup("h", 21, "u", "/other", "Jan  5 10:15"));
    // A name with a folder part is refused as a copy name, and the file still holds exactly one
    // record afterwards.
    EXPECT_FALSE(cache.Store("h", 21, "u", "/pub", "Jan  5 10:15", "../secret.txt", 1)) << "not a copy name";
    EXPECT_EQ(kivtest::readFile(cache.path()).size(), IndexCacheLayout::RecordSize);

    // Decoding the raw file gives back every stored field, the stamp included.
    const IndexCacheRecord back = DecodeIndexCacheRecord(kivtest::readFile(cache.path()));
    EXPECT_EQ(back.Host, "h");
    EXPECT_EQ(back.Port, 21);
    EXPECT_EQ(back.Dir, "/pub");
    EXPECT_EQ(back.File, "ind_ab12.txt");
    EXPECT_EQ(back.Date, "Jan  5 10:15");
    EXPECT_DOUBLE_EQ(back.Stamp, 45000.5);
}

TEST(IndexFile, DamagedCacheFilesAreNotTrusted)
{
    kivtest::ScratchDir dir;
    const std::string temp = dir.path() + "/";
    kivtest::writeFile(temp + "ind_ab12.txt", "x  y\n");
    IndexCacheRecord good{"h", 21, "u", "/pub", "ind_ab12.txt", "Jan  5 10:15", 1};
    IndexCacheRecord foreignPath = good;
    foreignPath.File = "/etc/passwd";
    IndexCacheRecord gone = good;
    gone.File = "ind_zz99.txt";
    struct Row {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"truncated", EncodeIndexCacheRecord(good).substr(0, 600)},
        {"a record and a half", EncodeIndexCacheRecord(good) + std::string(320, '\0')},
        {"a path instead of a copy name", EncodeIndexCacheRecord(foreignPath)},
        {"the copy was deleted", EncodeIndexCacheRecord(gone)},
        {"length bytes beyond their fields", std::string(IndexCacheLayout::RecordSize, '\xff')},
    };
    // Each damaged form must miss in a freshly built IndexCache: a short file, a record with 320
    // extra bytes, a path, a copy that no longer exists, or all-0xFF bytes whose lengths exceed
    // their fields.
    for (const Row& r : rows) {
        kivtest::writeFile(temp + "index.cache", r.bytes);
        EXPECT_FALSE(IndexCache(temp).Lookup("h", 21, "u", "/pub", "Jan  5 10:15")) << r.what;
    }
    // A damaged cache is replaced by a sound one on the next store.
    kivtest::writeFile(temp + "index.cache", "garbage");
    IndexCache cache(temp);
    // A store over a damaged file must succeed, and the lookup right after finds it.
    ASSERT_TRUE(cache.Store("h", 21, "u", "/pub", "Jan  5 10:15", "ind_ab12.txt", 1));
    EXPECT_TRUE(cache.Lookup("h", 21, "u", "/pub", "Jan  5 10:15"));
}

}  // namespace
