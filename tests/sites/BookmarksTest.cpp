#include "sites/Bookmarks.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QDir>
#include <QFile>
#include <cstring>
#include <memory>

using namespace sites;

namespace {

std::uint32_t u32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return v;
}

std::uint16_t u16At(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at))
                                      | (static_cast<unsigned char>(bytes.at(at + 1)) << 8));
}

// The short string at `at`: its length byte and that many characters.
std::string shortAt(const std::string& bytes, std::size_t at)
{
    return bytes.substr(at + 1, static_cast<unsigned char>(bytes.at(at)));
}

std::string le32(std::int32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    return out;
}

// A record full of recognisable junk with short strings at their offsets.
std::string junkRecord(std::uint16_t kind, std::uint16_t level, const std::string& label, int port, char fill)
{
    std::string r(BookmarkRecordSize, fill);
    r[0] = static_cast<char>(kind);
    r[1] = 0;
    r[2] = static_cast<char>(level);
    r[3] = 0;
    std::memset(r.data() + 4, 0, 4);  // node handle: 0 as a fresh program writes it
    const std::size_t strings[] = {0x008, 0x07F, 0x100, 0x13D, 0x180, 0x23F};
    for (std::size_t at : strings)
        r[at] = 0;
    r[0x008] = static_cast<char>(label.size());
    std::memcpy(r.data() + 0x009, label.data(), label.size());
    const std::string p = le32(port);
    std::memcpy(r.data() + 0x17C, p.data(), 4);
    return r;
}

class SitesFile : public ::testing::Test {
protected:
    kivtest::ScratchDir dir;
    std::unique_ptr<SiteTable> table = std::make_unique<SiteTable>();

    std::string fileName() const { return dir.file(BookmarksFileName); }
    std::string saved()
    {
        EXPECT_TRUE(table->SaveBookmarks(dir.path()));
        return kivtest::readFile(fileName());
    }
    std::unique_ptr<SiteTable> reloaded() const
    {
        auto t = std::make_unique<SiteTable>();
        t->LoadBookmarks(dir.path());
        return t;
    }
};

TEST_F(SitesFile, WrittenFileHasTheDocumentedLayout)
{
    table->AddBookmarkFolder(0, "Work");
    table->AddBookmark(1, "Archive", "ftp.example.org", "alice", "Pa55", 2121, "/home/alice", "/pub/incoming",
                       bkSite);
    table->CurrentBookmark = 1;
    const std::string f = saved();

    ASSERT_EQ(f.size(), 8u + 2 * 768u);
    EXPECT_EQ(u32At(f, 0), 2u);
    EXPECT_EQ(u32At(f, 4), 1u);

    const std::size_t folder = 8;
    EXPECT_EQ(u16At(f, folder + 0x000), bkFolder);
    EXPECT_EQ(u16At(f, folder + 0x002), 0u);
    EXPECT_EQ(shortAt(f, folder + 0x008), "Work");
    EXPECT_EQ(u32At(f, folder + 0x17C), 0u);  // collapsed
    for (std::size_t at : {0x07Fu, 0x100u, 0x13Du, 0x180u, 0x23Fu})
        EXPECT_EQ(f[folder + at], 0) << "string at " << at;

    const std::size_t site = 8 + 768;
    EXPECT_EQ(u16At(f, site + 0x000), bkSite);
    EXPECT_EQ(u16At(f, site + 0x002), 1u);
    EXPECT_EQ(u32At(f, site + 0x004), 0u);
    EXPECT_EQ(shortAt(f, site + 0x008), "Archive");
    EXPECT_EQ(shortAt(f, site + 0x07F), "ftp.example.org");
    EXPECT_EQ(shortAt(f, site + 0x100), "alice");
    EXPECT_EQ(shortAt(f, site + 0x13D), EncodePassword("Pa55"));
    EXPECT_NE(shortAt(f, site + 0x13D), "Pa55");
    EXPECT_EQ(u32At(f, site + 0x17C), 2121u);
    EXPECT_EQ(shortAt(f, site + 0x180), "/home/alice");
    EXPECT_EQ(shortAt(f, site + 0x23F), "/pub/incoming");

    auto back = reloaded();
    ASSERT_EQ(back->BookmarkCount, 2);
    EXPECT_EQ(back->CurrentBookmark, 1);
    const TBookmark& b = back->Bookmarks[1];
    EXPECT_EQ(b.Host.str(), "ftp.example.org");
    EXPECT_EQ(DecodePassword(b.Password.str()), "Pa55");
    EXPECT_EQ(b.Port, 2121);
    EXPECT_EQ(b.RemoteDir.str(), "/pub/incoming");
}

TEST_F(SitesFile, EmptyTableSavesHeaderOnly)
{
    table->CurrentBookmark = -1;
    const std::string f = saved();
    // Scrambled passwords: only the user may read the file.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(fileName())) &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(u32At(f, 0), 0u);
    EXPECT_EQ(u32At(f, 4), 0xFFFFFFFFu);
}

TEST_F(SitesFile, StaleBytesSurviveLoadAndSave)
{
    const std::string original = le32(2) + le32(0) + junkRecord(bkSite, 0, "Old site", 21, '\xA5')
                                 + junkRecord(bkFolder, 0, "Folder", 1, '\x5A');
    kivtest::writeFile(fileName(), original);
    table->LoadBookmarks(dir.path());
    ASSERT_EQ(table->BookmarkCount, 2);
    EXPECT_EQ(table->Bookmarks[0].Label.str(), "Old site");
    EXPECT_EQ(table->Bookmarks[0].Host.str(), "");
    EXPECT_TRUE(table->Bookmarks[1].expanded());
    EXPECT_EQ(saved(), original);

    // A shorter label rewrites its length and characters only.
    table->Bookmarks[0].Label = "New";
    const std::string changed = saved();
    std::string expected = original;
    expected[8 + 0x008] = 3;
    std::memcpy(expected.data() + 8 + 0x009, "New", 3);
    EXPECT_EQ(changed, expected);
}

TEST_F(SitesFile, NodeHandleFromDiskIsIgnored)
{
    std::string rec = junkRecord(bkSite, 0, "S", 21, '\0');
    rec[4] = '\x34';
    rec[5] = '\x12';
    kivtest::writeFile(fileName(), le32(1) + le32(0) + rec);
    table->LoadBookmarks(dir.path());
    ASSERT_EQ(table->BookmarkCount, 1);
    EXPECT_EQ(table->Bookmarks[0].Node, 0u);
}

TEST_F(SitesFile, DefaultListSurvivesRoundTrip)
{
    table->CreateDefaultBookmarks();
    table->CurrentBookmark = 7;
    const std::string first = saved();
    auto back = reloaded();
    ASSERT_EQ(back->BookmarkCount, table->BookmarkCount);
    EXPECT_EQ(back->CurrentBookmark, 7);
    for (int i = 0; i < back->BookmarkCount; ++i) {
        const TBookmark& a = table->Bookmarks[static_cast<std::size_t>(i)];
        const TBookmark& b = back->Bookmarks[static_cast<std::size_t>(i)];
        EXPECT_EQ(a.Kind, b.Kind);
        EXPECT_EQ(a.Level, b.Level);
        EXPECT_EQ(a.Label.str(), b.Label.str());
        EXPECT_EQ(a.Host.str(), b.Host.str());
        EXPECT_EQ(a.Port, b.Port);
        EXPECT_EQ(a.RemoteDir.str(), b.RemoteDir.str());
    }
    EXPECT_TRUE(back->SaveBookmarks(dir.path()));
    EXPECT_EQ(kivtest::readFile(fileName()), first);
}

struct DamagedCase {
    const char* what;
    std::string bytes;
    int count;
    int current;
};

std::string records(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += junkRecord(bkSite, 0, "site " + std::to_string(i), 21, '\0');
    return out;
}

TEST_F(SitesFile, DamagedFilesLoadWholeRecordsOnly)
{
    const std::string half = records(1).substr(0, 400);
    const DamagedCase cases[] = {
        {"empty file", "", 0, -1},
        {"count cut short", "\x02\x00", 0, -1},
        {"count 0, 8 bytes", le32(0) + le32(5), 0, -1},
        {"negative count", le32(-5) + le32(0) + records(2), 0, -1},
        {"count without current index", le32(1), 0, -1},
        {"current index cut short", le32(1) + "\x00\x00", 0, -1},
        {"count 1, no record", le32(1) + le32(0), 0, -1},
        {"last record cut", le32(3) + le32(1) + records(2) + half, 2, 1},
        {"current among the lost records", le32(3) + le32(2) + records(2) + half, 2, -1},
        {"current beyond count", le32(2) + le32(7) + records(2), 2, -1},
        {"current below -1", le32(2) + le32(-3) + records(2), 2, -1},
        {"bytes after the last record", le32(1) + le32(0) + records(2), 1, 0},
        {"count far above the table", le32(0x7FFFFFFF) + le32(0) + records(5), 5, 0},
        {"more records than may be used", le32(4000) + le32(2046) + records(2050), 2047, 2046},
    };
    for (const DamagedCase& c : cases) {
        kivtest::writeFile(fileName(), c.bytes);
        auto t = reloaded();
        EXPECT_EQ(t->BookmarkCount, c.count) << c.what;
        EXPECT_EQ(t->CurrentBookmark, c.current) << c.what;
        EXPECT_EQ(t->Bookmarks.size(), static_cast<std::size_t>(BookmarkSlots)) << c.what;
    }
}

TEST_F(SitesFile, ADamagedFileIsCopiedBesideItBeforeAnythingIsLost)
{
    const std::string whole = le32(2) + le32(1) + records(2);
    std::string garbage(10 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919u + 13u) >> 3);
    struct Case {
        const char* what;
        std::string bytes;
        bool copied;
    };
    const Case cases[] = {
        {"a whole table", whole, false},
        {"count 0, 8 bytes", le32(0) + le32(-1), false},
        {"truncated", whole.substr(0, whole.size() - 100), true},
        {"bytes after the last record", whole + "xx", true},
        {"negative count", le32(-5) + le32(0) + records(1), true},
        {"binary garbage, 10 MB", garbage, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(fileName() + ".damaged");
        kivtest::writeFile(fileName(), c.bytes);
        auto t = reloaded();
        EXPECT_EQ(std::filesystem::exists(fileName() + ".damaged"), c.copied);
        EXPECT_EQ(t->DamagedCopy.empty(), !c.copied);
        if (c.copied) {
            EXPECT_EQ(kivtest::readFile(fileName() + ".damaged"), c.bytes);
        }
        EXPECT_LE(t->BookmarkCount, MaxBookmarks);
    }
    // A second damaged start keeps the first copy.
    kivtest::writeFile(fileName(), "second");
    auto t = reloaded();
    EXPECT_EQ(t->DamagedCopy, fileName() + ".damaged.1");
    EXPECT_EQ(kivtest::readFile(fileName() + ".damaged.1"), "second");
}

TEST_F(SitesFile, MissingFileLeavesTableEmpty)
{
    table->LoadBookmarks(dir.path());
    EXPECT_EQ(table->BookmarkCount, 0);
    EXPECT_EQ(table->CurrentBookmark, -1);
}

TEST_F(SitesFile, OverlongLengthBytesAreClampedButKept)
{
    std::string rec = junkRecord(bkSite, 0, "x", 21, 'h');
    rec[0x07F] = static_cast<char>(255);  // host claims 255 of its 128 characters
    rec[0x100] = static_cast<char>(200);  // user claims 200 of 60
    kivtest::writeFile(fileName(), le32(1) + le32(0) + rec);
    table->LoadBookmarks(dir.path());
    ASSERT_EQ(table->BookmarkCount, 1);
    EXPECT_EQ(table->Bookmarks[0].Host.str(), std::string(128, 'h'));
    EXPECT_EQ(table->Bookmarks[0].User.size(), 60u);
    EXPECT_EQ(saved(), le32(1) + le32(0) + rec);
}

TEST_F(SitesFile, SaveIntoMissingFolderFailsQuietly)
{
    table->AddBookmarkFolder(0, "F");
    EXPECT_FALSE(table->SaveBookmarks(dir.file("no/such/folder")));
}

TEST(SitesPasswords, ScramblingMatchesTheStoredFormAndRoundTrips)
{
    EXPECT_EQ(EncodePassword(""), "");
    EXPECT_EQ(DecodePassword(""), "");
    // stored = (plain XOR 7) + 100, modulo 256
    EXPECT_EQ(EncodePassword("a"), "\xCA");
    EXPECT_EQ(EncodePassword("A1"), "\xAA\x9A");
    EXPECT_EQ(EncodePassword("\xFF"), "\x5C");
    EXPECT_EQ(EncodePassword("\x9B"), std::string(1, '\0'));
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(EncodePassword(all).size(), 256u);
    EXPECT_EQ(DecodePassword(EncodePassword(all)), all);
    EXPECT_EQ(EncodePassword(DecodePassword(all)), all);
}

TEST(SitesAdd, FieldsAreCutToTheirWidths)
{
    auto t = std::make_unique<SiteTable>();
    const std::string longText(300, 'x');
    t->AddBookmark(0, std::string(200, 'L'), longText, longText, std::string(70, 'p'), 21, longText, longText,
                   bkSite);
    t->AddBookmarkFolder(0, std::string(200, 'F'));
    ASSERT_EQ(t->BookmarkCount, 2);
    const TBookmark& b = t->Bookmarks[0];
    EXPECT_EQ(b.Label.str(), std::string(118, 'L'));
    EXPECT_EQ(b.Host.size(), 128u);
    EXPECT_EQ(b.User.size(), 60u);
    EXPECT_EQ(DecodePassword(b.Password.str()), std::string(60, 'p'));
    EXPECT_EQ(b.LocalDir.size(), 190u);
    EXPECT_EQ(b.RemoteDir.size(), 190u);
    EXPECT_EQ(t->Bookmarks[1].Label.size(), 118u);
    EXPECT_EQ(t->Bookmarks[1].Port, 0);
    EXPECT_EQ(t->Bookmarks[1].Kind, bkFolder);
}

TEST(SitesAdd, TableStopsAt2047Entries)
{
    auto t = std::make_unique<SiteTable>();
    for (int i = 0; i < MaxBookmarks; ++i)
        t->AddBookmark(0, "s", "h", "u", "", 21, "", "", bkSite);
    ASSERT_EQ(t->BookmarkCount, 2047);
    t->AddBookmark(0, "extra", "h", "u", "", 21, "", "", bkSite);
    t->AddBookmarkFolder(0, "extra folder");
    EXPECT_EQ(t->BookmarkCount, 2047);
    EXPECT_EQ(t->Bookmarks[2047].Label.str(), "");  // the last slot is never filled
    EXPECT_EQ(t->Bookmarks.size(), 2048u);
}

TEST(SitesWebLink, UrlAddsThePortUnlessItIs80Or0)
{
    struct Case {
        int port;
        const char* url;
    };
    const Case cases[] = {
        {80, "http://www.example.org/docs/index.html"},
        {0, "http://www.example.org/docs/index.html"},
        {8080, "http://www.example.org:8080/docs/index.html"},
        {21, "http://www.example.org:21/docs/index.html"},
    };
    for (const Case& c : cases) {
        auto t = std::make_unique<SiteTable>();
        t->AddBookmark(0, "web", "http://www.example.org", "", "", c.port, "", "/docs/index.html", bkWeb);
        std::string opened;
        t->OpenWebBookmark(0, [&](const std::string& url) { opened = url; });
        EXPECT_EQ(opened, c.url) << c.port;
    }
    auto t = std::make_unique<SiteTable>();
    bool called = false;
    t->OpenWebBookmark(0, [&](const std::string&) { called = true; });
    t->OpenWebBookmark(-1, [&](const std::string&) { called = true; });
    EXPECT_FALSE(called);
}

TEST(SitesDefaultList, HaveTheFixedShape)
{
    auto t = std::make_unique<SiteTable>();
    t->CreateDefaultBookmarks();
    ASSERT_EQ(t->BookmarkCount, 129);
    EXPECT_EQ(t->CurrentBookmark, -1);

    int topFolders = 0, subFolders = 0, sites = 0, webs = 0, separators = 0;
    int lastTopFolder = -1, separatorIndex = -1;
    for (int i = 0; i < t->BookmarkCount; ++i) {
        const TBookmark& b = t->Bookmarks[static_cast<std::size_t>(i)];
        if (i > 0) {
            const TBookmark& prev = t->Bookmarks[static_cast<std::size_t>(i - 1)];
            // Pre-order: a level rises only right after a folder, and by one.
            if (b.Level > prev.Level) {
                EXPECT_EQ(prev.Kind, bkFolder) << i;
                EXPECT_EQ(b.Level, prev.Level + 1) << i;
            }
        } else {
            EXPECT_EQ(b.Level, 0);
        }
        switch (b.Kind) {
        case bkFolder:
            if (b.Level == 0) {
                ++topFolders;
                lastTopFolder = i;
            } else {
                EXPECT_EQ(b.Level, 1) << i;
                ++subFolders;
                // A sub-folder holds level-2 entries.
                ASSERT_LT(i + 1, t->BookmarkCount);
                EXPECT_EQ(t->Bookmarks[static_cast<std::size_t>(i + 1)].Level, 2) << i;
            }
            EXPECT_EQ(b.Port, 0);
            break;
        case bkSite:
            ++sites;
            EXPECT_EQ(b.User.str(), "anonymous") << i;
            EXPECT_EQ(b.Password.str(), "") << i;
            EXPECT_EQ(b.Port, 21) << i;
            EXPECT_EQ(b.LocalDir.str(), "") << i;
            EXPECT_GT(b.Host.size(), 3u) << i;
            EXPECT_TRUE(b.RemoteDir.empty() || b.RemoteDir.str()[0] == '/') << i;
            EXPECT_GE(b.Level, 1) << i;
            break;
        case bkWeb:
            ++webs;
            EXPECT_EQ(b.Port, 80) << i;
            EXPECT_EQ(b.Host.str().rfind("http", 0), 0u) << i;
            EXPECT_EQ(b.RemoteDir.str()[0], '/') << i;
            break;
        case bkSeparator:
            ++separators;
            separatorIndex = i;
            EXPECT_EQ(b.Label.str(), "Separator");
            EXPECT_EQ(b.Port, 21);
            EXPECT_TRUE(b.Host.empty() && b.User.empty() && b.Password.empty() && b.LocalDir.empty()
                        && b.RemoteDir.empty());
            break;
        default:
            ADD_FAILURE() << "unknown kind at " << i;
        }
    }
    EXPECT_EQ(topFolders, 7);
    EXPECT_EQ(subFolders, 4);
    EXPECT_EQ(sites, 110);
    EXPECT_EQ(webs, 7);
    EXPECT_EQ(separators, 1);
    EXPECT_GT(separatorIndex, lastTopFolder);  // inside the last folder

    // The first folder holds the five links to the program's own pages.
    EXPECT_EQ(t->Bookmarks[0].Kind, bkFolder);
    for (int i = 1; i <= 5; ++i) {
        const TBookmark& b = t->Bookmarks[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.Kind, bkWeb) << i;
        EXPECT_EQ(b.Level, 1) << i;
        EXPECT_NE(b.Host.str().find("example.org"), std::string::npos) << i;
    }
    EXPECT_EQ(t->Bookmarks[6].Level, 0);

    // Two sub-folders open with a web link followed by FTP mirrors.
    int openedByWeb = 0;
    for (int i = 0; i + 2 < t->BookmarkCount; ++i) {
        const auto& f = t->Bookmarks[static_cast<std::size_t>(i)];
        if (f.Kind == bkFolder && f.Level == 1 && t->Bookmarks[static_cast<std::size_t>(i + 1)].Kind == bkWeb) {
            ++openedByWeb;
            EXPECT_EQ(t->Bookmarks[static_cast<std::size_t>(i + 2)].Kind, bkSite);
        }
    }
    EXPECT_EQ(openedByWeb, 2);
}

}  // namespace

namespace {

// Top: F(0) [ a(1) G(1) [ b(2) ] c(1) ] d(0) E(0, empty folder)
std::unique_ptr<SiteTable> smallTree()
{
    auto t = std::make_unique<SiteTable>();
    t->AddBookmarkFolder(0, "F");
    t->AddBookmark(1, "a", "h", "u", "", 21, "", "", bkSite);
    t->AddBookmarkFolder(1, "G");
    t->AddBookmark(2, "b", "h", "u", "", 21, "", "", bkSite);
    t->AddBookmark(1, "c", "h", "u", "", 21, "", "", bkSite);
    t->AddBookmark(0, "d", "h", "u", "", 21, "", "", bkSite);
    t->AddBookmarkFolder(0, "E");
    return t;
}

std::string labels(const SiteTable& t)
{
    std::string out;
    for (int i = 0; i < t.BookmarkCount; ++i)
        out += t.Bookmarks[static_cast<std::size_t>(i)].Label.str();
    return out;
}

TEST(SitesTree, SubtreesAndParents)
{
    auto t = smallTree();
    const int ends[] = {5, 2, 4, 4, 5, 6, 7};
    const int parents[] = {-1, 0, 0, 2, 0, -1, -1};
    for (int i = 0; i < t->BookmarkCount; ++i) {
        EXPECT_EQ(t->SubtreeEnd(i), ends[i]) << i;
        EXPECT_EQ(t->ParentOf(i), parents[i]) << i;
    }
    EXPECT_EQ(t->ParentOf(7), -1);
}

TEST(SitesTree, InsertAndRemoveKeepTheTableWithinItsSlots)
{
    auto t = smallTree();
    TBookmark x;
    x.Label = "x";
    x.Level = 1;
    EXPECT_TRUE(t->InsertBookmark(1, x));
    EXPECT_EQ(labels(*t), "FxaGbcdE");
    EXPECT_TRUE(t->InsertBookmark(t->BookmarkCount, x));
    EXPECT_FALSE(t->InsertBookmark(t->BookmarkCount + 1, x));
    EXPECT_FALSE(t->InsertBookmark(-1, x));
    EXPECT_EQ(labels(*t), "FxaGbcdEx");

    t->CurrentBookmark = 8;
    EXPECT_EQ(t->RemoveBookmarks(3, t->SubtreeEnd(3) - 3), 2);  // folder G with b
    EXPECT_EQ(labels(*t), "FxacdEx");
    EXPECT_EQ(t->CurrentBookmark, -1);  // slot 8 is no longer used
    EXPECT_EQ(t->RemoveBookmarks(5, 100), 2);
    EXPECT_EQ(labels(*t), "Fxacd");
    EXPECT_EQ(t->RemoveBookmarks(9, 1), 0);

    auto fullTable = std::make_unique<SiteTable>();
    for (int i = 0; i < MaxBookmarks; ++i)
        fullTable->AddBookmarkFolder(0, "f");
    EXPECT_FALSE(fullTable->InsertBookmark(0, x));
    EXPECT_EQ(fullTable->BookmarkCount, MaxBookmarks);
}

}  // namespace
