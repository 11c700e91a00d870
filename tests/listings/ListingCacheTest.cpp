/*
 * Tests the listing cache, which keeps an index of fixed 520-byte records plus one listing file
 * per record in the Temp folder. Each record is keyed by host, port, user and folder, and names
 * its listing file. The helpers at the top read record bytes directly, so field offsets can be
 * checked without the decoder. The tests cover encoding and time stamps, storing and finding by
 * key, and recovery from damaged or unusable index contents. They also cover the MLSD mark inside
 * the listing file, key length limits, file permissions, and the size limit that drops the folders
 * with the oldest stamps.
 */
#include "ListingTestData.h"
#include "TestSupport.h"
#include "listings/ListingParser.h"
#include "listings/ListingCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <regex>
#include <set>
#include <thread>
#include <tuple>

using namespace kiv;
using kivtest::ScratchDir;

namespace {

// Reads four bytes as a little-endian signed integer by folding them in from the highest address
// down, so the bytes FE FF FF FF give -2.
std::int32_t int32At(const std::string& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return static_cast<std::int32_t>(v);
}

// Does the same little-endian assembly over eight bytes, then copies the bits into a double so the
// stamp is compared exactly as stored.
double doubleAt(const std::string& b, size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Reads a length-prefixed string: the byte at the offset gives the count of characters that follow
// it.
std::string shortStringAt(const std::string& b, size_t at) {
    return b.substr(at + 1, static_cast<unsigned char>(b[at]));
}

// Two LIST lines, one file and one folder, used as the stored listing by most tests.
const std::vector<std::string> kLines = {"-rw-r--r-- 1 u g 5 Jan  5 10:15 a.txt",
                                         "drwxr-xr-x 2 u g 4096 Jan  5 10:15 pub"};

TEST(ListingCache, RecordFieldsSitAtTheirOffsets) {
    // The checked offsets follow from the field sizes. Host takes 197 bytes (length byte plus
    // 196), and three pad bytes put the port at 200. User takes 39 bytes from 204, folder 241
    // bytes from 243 and file 22 bytes from 484. Six pad bytes then put the stamp at 512, ending
    // the record at 520.
    ListingCacheRecord r{"ftp.example.org", -2, "anonymous", "/pub/linux", "dir_ab12", 36915.875};
    const std::string b = EncodeListingCacheRecord(r);
    ASSERT_EQ(b.size(), 520u);
    EXPECT_EQ(shortStringAt(b, 0), "ftp.example.org");
    EXPECT_EQ(int32At(b, 200), -2);
    EXPECT_EQ(shortStringAt(b, 204), "anonymous");
    EXPECT_EQ(shortStringAt(b, 243), "/pub/linux");
    EXPECT_EQ(shortStringAt(b, 484), "dir_ab12");
    EXPECT_EQ(doubleAt(b, 512), 36915.875);

    // Too long strings are cut to their fields; a damaged length byte is capped.
    r.Host = std::string(300, 'h');
    r.User = std::string(50, 'u');
    r.Dir = std::string(400, 'd');
    std::string cut = EncodeListingCacheRecord(r);
    // Each overlong string is cut to its field's capacity of 196, 38 and 240 characters, which is
    // what these length bytes show.
    EXPECT_EQ(static_cast<unsigned char>(cut[0]), 196);
    EXPECT_EQ(static_cast<unsigned char>(cut[204]), 38);
    EXPECT_EQ(static_cast<unsigned char>(cut[243]), 240);
    // A length byte of 255 claims more than the 21 characters the file field holds, and decoding
    // caps it at 21.
    cut[484] = char(255);
    EXPECT_EQ(DecodeListingCacheRecord(cut).File.size(), 21u);
    EXPECT_EQ(DecodeListingCacheRecord(b).Dir, "/pub/linux");
}

TEST(ListingCache, StampIsDaysSince1899) {
    // 21:00 is 21/24 = 0.875 of a day, so the stamp is 36915 whole days plus that fraction, and
    // converting back must give the same moment.
    const QDateTime when(QDate(2001, 1, 24), QTime(21, 0));
    EXPECT_DOUBLE_EQ(StampFromDateTime(when), 36915.875);
    EXPECT_EQ(DateTimeFromStamp(36915.875), when);
}

TEST(ListingCache, StoringAKeyTwiceKeepsOneRecordAndFile) {
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    std::vector<std::string> log;
    // Collects trace lines so the test can check what a successful lookup reports.
    cache.log = [&](const std::string& line) { log.push_back(line); };

    EXPECT_FALSE(cache.FindListingInCache("h", 21, "u", "/pub"));
    EXPECT_TRUE(log.empty());  // no index file yet: no trace line

    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/pub", kLines));
    const auto first = cache.FindListingInCache("h", 21, "u", "/pub");
    ASSERT_TRUE(first);
    // Listing file names are dir_ plus four lowercase letters or digits, relative to the Temp
    // folder.
    EXPECT_TRUE(std::regex_match(first->File, std::regex("dir_[a-z0-9]{4}")));
    // The listing file holds each line followed by CR LF, the last line included.
    EXPECT_EQ(kivtest::readFile(cache.tempFolder() + first->File), kLines[0] + "\r\n" + kLines[1] + "\r\n");
    // The trace joins host and folder with nothing between them but the folder's own leading
    // slash.
    EXPECT_EQ(log.back(), ".log : Trying to find h/pub ... success");

    // Storing the same key again replaces the record in place. The index stays at one 520-byte
    // record and the listing file name is reused.
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/pub", {"-rw-r--r-- 1 u g 5 Jan  5 10:15 new.txt"}));
    EXPECT_EQ(QFileInfo(QString::fromStdString(cache.dirsCachePath())).size(), 520);
    const auto second = cache.FindListingInCache("h", 21, "u", "/pub");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->File, first->File);
    // The stamp is refreshed, and GE rather than GT allows both stores to fall within one clock
    // tick.
    EXPECT_GE(second->Stamp, first->Stamp);
    // The load replaces the vector's contents, so this stale entry must be gone afterwards.
    std::vector<std::string> dl = {"old"};
    ASSERT_TRUE(cache.LoadCachedListing("h", 21, "u", "/pub", dl));
    EXPECT_EQ(dl, (std::vector<std::string>{"-rw-r--r-- 1 u g 5 Jan  5 10:15 new.txt"}));
    // Two files in the folder means the second store left no extra listing file behind.
    EXPECT_EQ(QDir(QString::fromStdString(cache.tempFolder())).entryList(QDir::Files).size(), 2);
}

TEST(ListingCache, EachPartOfTheKeyCounts) {
    ScratchDir app;
    // A trailing slash on the folder path works the same as the other tests' paths without one.
    ListingCache cache(app.path() + "/Temp/");
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/pub", kLines));
    // Each key differs from the first in one part only: the port, the user, or the letter case of
    // the folder. Each therefore gets its own record.
    ASSERT_TRUE(cache.StoreListingInCache("h", 2121, "u", "/pub", kLines));
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "other", "/pub", kLines));
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/PUB", kLines));
    EXPECT_FALSE(cache.StoreListingInCache("h", 21, "u", "/empty", {}));  // empty listings are not kept
    EXPECT_FALSE(cache.FindListingInCache("h", 21, "u", "/empty"));
    // Four records, one per stored key; the refused empty listing added none.
    EXPECT_EQ(QFileInfo(QString::fromStdString(cache.dirsCachePath())).size(), 4 * 520);
    std::set<std::string> files;
    // value() throws if any lookup fails, and four distinct names in the set show that every key
    // has its own listing file.
    for (auto [port, user, dir] : {std::tuple{21, "u", "/pub"}, {2121, "u", "/pub"}, {21, "other", "/pub"},
                                   {21, "u", "/PUB"}})
        files.insert(cache.FindListingInCache("h", port, user, dir).value().File);
    EXPECT_EQ(files.size(), 4u);
}

TEST(ListingCache, DamagedIndexFilesNeverStopTheCache) {
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/a", kLines));

    // An interrupted write left half a record behind: later records still line up.
    {
        QFile index(QString::fromStdString(cache.dirsCachePath()));
        ASSERT_TRUE(index.open(QIODevice::Append));
        // 300 bytes is less than one record, so the index length is no longer a multiple of 520.
        index.write(QByteArray(300, 'x'));
    }
    EXPECT_FALSE(cache.FindListingInCache("h", 21, "u", "/b"));
    // After the next store the index is exactly two records long, so the partial tail was dropped
    // and both real records stay readable.
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/b", kLines));
    EXPECT_TRUE(cache.FindListingInCache("h", 21, "u", "/a"));
    EXPECT_TRUE(cache.FindListingInCache("h", 21, "u", "/b"));
    EXPECT_EQ(QFileInfo(QString::fromStdString(cache.dirsCachePath())).size(), 2 * 520);

    // A record naming a file outside the Temp folder is never used.
    ListingCacheRecord evil{"h", 21, "u", "/evil", "../../secret", 0};
    // Overwrites the whole index with one record whose file name leads out of the Temp folder; a
    // lookup must reject it.
    kivtest::writeFile(cache.dirsCachePath(), EncodeListingCacheRecord(evil));
    EXPECT_FALSE(cache.FindListingInCache("h", 21, "u", "/evil"));
    // Storing the key again replaces the rejected record with a newly drawn name that passes
    // IsSafeListingFileName.
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/evil", kLines));
    EXPECT_TRUE(IsSafeListingFileName(cache.FindListingInCache("h", 21, "u", "/evil").value().File));

    // Garbage, and a folder where the index file should be.
    kivtest::writeFile(cache.dirsCachePath(), std::string(5000, '\xff'));
    EXPECT_FALSE(cache.FindListingInCache("h", 21, "u", "/a"));
    QFile::remove(QString::fromStdString(cache.dirsCachePath()));
    // With a directory at the index path, lookups find nothing and storing reports failure.
    QDir().mkpath(QString::fromStdString(cache.dirsCachePath()));
    EXPECT_FALSE(cache.FindListingInCache("h", 21, "u", "/a"));
    EXPECT_FALSE(cache.StoreListingInCache("h", 21, "u", "/a", kLines));
}

TEST(ListingCache, CachedLinesReparseInTheOtherStyle) {
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    // A MS-DOS listing received as UNIX style keeps one line per entry.
    const auto dl = kivtest::receiveWhole(kivtest::readFile(kivtest::testsPath("data/listings/windows_iis.txt")),
                                          UnixSystem);
    // Nine lines received, one per entry.
    ASSERT_EQ(dl.size(), 9u);
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/win", dl));
    std::vector<std::string> cached;
    ASSERT_TRUE(cache.LoadCachedListing("h", 21, "u", "/win", cached));
    EXPECT_EQ(cached, dl);
    // The reloaded lines, parsed in Windows style, give the expected entries even though they were
    // received as UNIX style.
    EXPECT_EQ(kivtest::describeAll(ParseListing(cached, WindowsSystem, {})),
              kivtest::describeAll(
                  kivtest::readExpectedEntries(kivtest::testsPath("data/listings/windows_iis.expected"))));
}

TEST(ListingCache, MlsdListingsAreMarkedInsideTheirOwnFile) {
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    const std::vector<std::string> facts = {"type=dir;modify=20240105101500; pub",
                                            "type=file;size=5;modify=20240105101500; a.txt"};
    // The final true stores the lines as MLSD facts.
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/m", facts, true));
    const auto found = cache.FindListingInCache("h", 21, "u", "/m");
    ASSERT_TRUE(found);
    const std::string file = kivtest::readFile(cache.tempFolder() + found->File);
    // The mark comes first as a CR LF line of its own, so the MLSD flag lives in the listing file,
    // not in the record.
    EXPECT_EQ(file, std::string(MlsdListingMark) + "\r\n" + facts[0] + "\r\n" + facts[1] + "\r\n");
    std::vector<std::string> dl;
    const auto loaded = cache.LoadCachedListing("h", 21, "u", "/m", dl);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->Mlsd);
    EXPECT_EQ(dl, facts);  // the mark is no line of the listing

    // The record itself is the same as for a LIST listing: nothing is kept in
    // its padding, whose bytes older versions left stale.
    const std::string index = kivtest::readFile(cache.dirsCachePath());
    ASSERT_EQ(index.size(), 520u);
    // Both padding ranges, 197 to 199 after the host and 506 to 511 after the file name, are
    // written as zeros.
    EXPECT_EQ(index.substr(197, 3), std::string(3, '\0'));
    EXPECT_EQ(index.substr(506, 6), std::string(6, '\0'));

    // Stored again as LIST lines, the mark goes.
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/m", kLines));
    const auto again = cache.LoadCachedListing("h", 21, "u", "/m", dl);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->Mlsd);
    EXPECT_EQ(dl, kLines);
}

TEST(ListingCache, OlderFilesWithStalePaddingStillReadAsListLines) {
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/old", kLines));
    // An older version's record: stale bytes in both padding fields.
    std::string index = kivtest::readFile(cache.dirsCachePath());
    // Fills both padding ranges with nonzero bytes. The load must still report LIST lines, since
    // only the mark inside the file sets Mlsd.
    for (size_t i = 197; i < 200; ++i) index[i] = char(0xA5);
    for (size_t i = 506; i < 512; ++i) index[i] = char(0x01);
    {
        QFile f(QString::fromStdString(cache.dirsCachePath()));
        // Truncate makes the edited bytes replace the index instead of being appended to it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(index.data(), qint64(index.size()));
    }
    std::vector<std::string> dl;
    const auto loaded = cache.LoadCachedListing("h", 21, "u", "/old", dl);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->Mlsd);
    EXPECT_EQ(dl, kLines);
}

TEST(ListingCache, FoldersTooLongForTheRecordAreNotCached) {
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    // Cut to 240 bytes these two would be one key and show each other's listing.
    const std::string base = "/" + std::string(250, 'd');
    // The folder is 255 characters, over the field's 240, so the store is refused rather than cut,
    // and the sibling path finds nothing.
    EXPECT_FALSE(cache.StoreListingInCache("h", 21, "u", base + "/one", kLines));
    EXPECT_FALSE(cache.FindListingInCache("h", 21, "u", base + "/two"));
    // 197 host characters and 39 user characters are each one over their fields' 196 and 38, so
    // these stores are refused too.
    EXPECT_FALSE(cache.StoreListingInCache(std::string(197, 'h'), 21, "u", "/", kLines));
    EXPECT_FALSE(cache.StoreListingInCache("h", 21, std::string(39, 'u'), "/", kLines));
    const std::string longest = "/" + std::string(239, 'd');  // exactly fills the field
    // At exactly the three limits, the key is stored and found again.
    ASSERT_TRUE(cache.StoreListingInCache(std::string(196, 'h'), 21, std::string(38, 'u'), longest, kLines));
    EXPECT_TRUE(cache.FindListingInCache(std::string(196, 'h'), 21, std::string(38, 'u'), longest));
}

TEST(ListingCache, MissingListingFileMeansNotCached) {
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/a", kLines));
    const auto found = cache.FindListingInCache("h", 21, "u", "/a");
    ASSERT_TRUE(found);
    // Deletes the listing file while its record remains in the index.
    QFile::remove(QString::fromStdString(cache.tempFolder() + found->File));
    std::vector<std::string> dl = {"kept"};
    // A load that cannot read the file reports not cached and leaves the caller's vector
    // untouched.
    EXPECT_FALSE(cache.LoadCachedListing("h", 21, "u", "/a", dl));
    EXPECT_EQ(dl, std::vector<std::string>{"kept"});
}

TEST(ListingCache, NewNamesAvoidNamesInUse) {
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    // Fixing the seed makes the name draw repeatable.
    cache.seedRandom(7);
    const std::string first = cache.NewListingFileName();
    EXPECT_TRUE(std::regex_match(first, std::regex("dir_[a-z0-9]{4}")));
    QDir().mkpath(QString::fromStdString(cache.tempFolder()));
    kivtest::writeFile(cache.tempFolder() + first, "taken");
    cache.seedRandom(7);  // the same draw again
    // With the first draw's name now taken on disk, the generator must give a different name.
    EXPECT_NE(cache.NewListingFileName(), first);
}

}  // namespace

namespace {
// Returns the permission and special bits of a path, or 0 when stat fails, so a missing file never
// matches an expected mode.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}
}  // namespace

TEST(ListingCache, FolderAndFilesAreTheUsersAlone) {
    // Under a 022 umask, new folders would be 0755 and files 0644; the checks below require
    // owner-only modes instead.
    const mode_t old = ::umask(022);
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/pub", kLines));
    const auto found = cache.FindListingInCache("h", 21, "u", "/pub");
    ::umask(old);
    ASSERT_TRUE(found);
    EXPECT_EQ(modeOf(app.path() + "/Temp"), 0700u);
    EXPECT_EQ(modeOf(cache.dirsCachePath()), 0600u);
    EXPECT_EQ(modeOf(cache.tempFolder() + found->File), 0600u);

    // A folder left open by an older run is closed again.
    ::chmod((app.path() + "/Temp").c_str(), 0755);
    ::chmod(cache.dirsCachePath().c_str(), 0644);
    // After both were opened up, a further store sets the folder back to 0700 and the index back
    // to 0600.
    ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", "/other", kLines));
    EXPECT_EQ(modeOf(app.path() + "/Temp"), 0700u);
    EXPECT_EQ(modeOf(cache.dirsCachePath()), 0600u);
}

TEST(ListingCache, StaysWithinItsSizeByDroppingTheOldestFolders) {
    ScratchDir app;
    ListingCache cache(app.path() + "/Temp");
    std::vector<std::string> log;
    cache.log = [&](const std::string& line) { log.push_back(line); };
    // Each listing takes 1000 bytes in its file; room for three.
    const std::vector<std::string> listing(10, std::string(98, 'x'));
    // Each line is 98 characters plus CR LF, so ten lines make 1000 bytes.
    ASSERT_EQ(ListingCache::ListingFileBytes(listing), 1000);
    // 3500 holds three such listings (3000 bytes) but not four (4000 bytes).
    cache.sizeLimit = 3500;
    // Listed again: /1 is then more recent than /2 and /3. The pauses keep
    // the time stamps (milliseconds) apart.
    for (const char* dir : {"/1", "/2", "/3", "/1", "/4"}) {
        ASSERT_TRUE(cache.StoreListingInCache("h", 21, "u", dir, listing));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::set<std::string> cached;
    for (const char* dir : {"/1", "/2", "/3", "/4"})
        if (cache.FindListingInCache("h", 21, "u", dir)) cached.insert(dir);
    // When /4 arrives, four listings would exceed the limit. The oldest stamp is dropped, which is
    // /2, since /1 was stored again after /3.
    EXPECT_EQ(cached, (std::set<std::string>{"/1", "/3", "/4"}));
    EXPECT_EQ(QFileInfo(QString::fromStdString(cache.dirsCachePath())).size(), 3 * 520);
    EXPECT_EQ(QDir(QString::fromStdString(cache.tempFolder())).entryList({"dir_*"}, QDir::Files).size(), 3)
        << "the dropped folder's file is gone too";
    // Nothing has been refused so far; dropping /2 alone kept the cache within its limit.
    EXPECT_EQ(cache.refusedBytes(), 0);

    // A listing larger than the whole cache is not kept, and its older copy
    // is dropped so that it is never shown as current.
    const std::vector<std::string> huge(40, std::string(98, 'y'));
    // 40 lines of 100 bytes make 4000, above the whole 3500 limit, so the store fails and counts
    // those bytes as refused.
    EXPECT_FALSE(cache.StoreListingInCache("h", 21, "u", "/3", huge));
    EXPECT_EQ(cache.refusedBytes(), 4000);
    EXPECT_FALSE(cache.FindListingInCache("h", 21, "u", "/3"));
    EXPECT_TRUE(cache.FindListingInCache("h", 21, "u", "/4"));
    // Only the files of /1 and /4 remain once the old copy for /3 is removed.
    EXPECT_EQ(QDir(QString::fromStdString(cache.tempFolder())).entryList({"dir_*"}, QDir::Files).size(), 2);
}
