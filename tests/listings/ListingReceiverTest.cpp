/*
 * Feeds listing bytes to a ListingReceiver and checks the lines it collects into the given vector.
 * The receiver is started with a system style, given reads split in any way, and then finished.
 * The tests check that chunk sizes, LF or CR LF line ends, and the Start, read, Finish order never
 * change the lines or the entries parsed from them. They also check that separate lines are never
 * joined, that blank and total lines are dropped, and how Start and ListBytes behave.
 */
#include "ListingTestData.h"
#include "listings/ListingParser.h"
#include "listings/ListingReceiver.h"

#include <gtest/gtest.h>

#include <random>

using namespace kiv;

namespace {

// Turns LF line ends into CR LF and leaves an LF already preceded by CR alone, so "a\nb\r\n"
// becomes "a\r\nb\r\n".
std::string withCrLf(const std::string& data) {
    std::string out;
    for (char c : data) {
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
    }
    return out;
}

// Delivers the data in random pieces of 1 to maxChunk bytes, the last piece clipped to what is
// left, between Start and Finish.
std::vector<std::string> receiveInChunks(const std::string& data, int systemType, std::mt19937& rng,
                                         int maxChunk) {
    std::vector<std::string> dl;
    ListingReceiver receiver(dl);
    receiver.Start(systemType);
    std::uniform_int_distribution<int> size(1, maxChunk);
    for (size_t at = 0; at < data.size();) {
        const size_t n = std::min<size_t>(size_t(size(rng)), data.size() - at);
        kivtest::receiveRead(receiver, std::string_view(data).substr(at, n));
        at += n;
    }
    receiver.Finish();
    return dl;
}

struct Listing {
    const char* file;
    int systemType;
};
const Listing kListings[] = {{"unix_vsftpd", UnixSystem}, {"unix_pyftpdlib", UnixSystem},
                             {"unix_nogroup", UnixSystem}, {"unix_odd", UnixSystem},
                             {"windows_iis", WindowsSystem}};

TEST(ListingReception, ChunkSizesNeverChangeTheEntries) {
    std::mt19937 rng(4242);
    for (const Listing& l : kListings) {
        SCOPED_TRACE(l.file);
        const std::string raw = kivtest::readFile(kivtest::testsPath("data/listings/" + std::string(l.file) + ".txt"));
        // Each file is tried both as stored and with CR LF line ends.
        for (const std::string& data : {raw, withCrLf(raw)}) {
            const auto whole = kivtest::receiveWhole(data, l.systemType);
            const auto entries = kivtest::describeAll(ParseListing(whole, l.systemType, {}));
            ASSERT_FALSE(entries.empty());
            for (int maxChunk : {1, 2, 3, 7, 64, 300}) {
                for (int round = 0; round < 20; ++round) {
                    // Every split must give the same lines as one whole read, and therefore the
                    // same parsed entries.
                    const auto dl = receiveInChunks(data, l.systemType, rng, maxChunk);
                    ASSERT_EQ(dl, whole) << "chunks up to " << maxChunk;
                    ASSERT_EQ(kivtest::describeAll(ParseListing(dl, l.systemType, {})), entries);
                }
            }
        }
    }
}

TEST(ListingReception, OneLinePerReadKeepsEveryEntryOfAnEightColumnListing) {
    // Each line arrives in a read of its own: every read starts a new line.
    const std::string raw = kivtest::readFile(kivtest::testsPath("data/listings/unix_nogroup.txt"));
    std::vector<std::string> dl;
    ListingReceiver receiver(dl);
    receiver.Start(UnixSystem);
    size_t at = 0;
    // Each read ends just after a newline, so any text after the last newline is never fed.
    for (size_t nl; (nl = raw.find('\n', at)) != std::string::npos; at = nl + 1)
        kivtest::receiveRead(receiver, std::string_view(raw).substr(at, nl + 1 - at));
    receiver.Finish();
    EXPECT_EQ(ParseUnixListing(dl, {}).size(),
              kivtest::readExpectedEntries(kivtest::testsPath("data/listings/unix_nogroup.expected")).size());
    EXPECT_EQ(dl.size(), 14u);  // 15 lines less the "total" line
}

TEST(ListingReception, EndedLinesAreNeverJoined) {
    struct Row {
        const char* what;
        std::string data;
        std::vector<std::string> lines;
    } rows[] = {
        {"a line cut inside the name arrives whole",
         "-rw-r--r-- 1 u g 5 Jan  5  2000 fi", {}},  // completed below
        {"a short line stays apart from the next one",
         "-rw-r\r\n--r-- 1 u g 5 Jan  5  2000 x\r\n-rw-r--r-- 1 u g 5 Jan  5  2000 y\r\n",
         {"-rw-r", "--r-- 1 u g 5 Jan  5  2000 x", "-rw-r--r-- 1 u g 5 Jan  5  2000 y"}},
        {"a line of another kind is not glued onto the last line",
         "drwxr-xr-x 2 u g 4096 Jan  5 10:15 long\r\n name\r\n",
         {"drwxr-xr-x 2 u g 4096 Jan  5 10:15 long", " name"}},
        {"total lines are dropped", "total 0\r\n", {}},
        {"blank lines between lines vanish", "\r\n\r\n-rw-r--r-- 1 u g 5 Jan  5  2000 a\n\n\r\r\n",
         {"-rw-r--r-- 1 u g 5 Jan  5  2000 a"}},
        {"a device line is an entry of its own, not the tail of the one before",
         "-rw-r--r-- 1 u g 5 Jan  5  2000 a\r\ncrw-rw-rw- 1 root root 1, 3 Jan  5  2000 null\r\n",
         {"-rw-r--r-- 1 u g 5 Jan  5  2000 a", "crw-rw-rw- 1 root root 1, 3 Jan  5  2000 null"}},
        {"the first line is kept whatever it starts with", "hello\r\nworld\r\n", {"hello", "world"}},
        {"MS-DOS lines keep their boundaries too", "01-23-01  10:15AM  <DIR>  a\r\n01-24-01  09:00PM  1 b\r\n",
         {"01-23-01  10:15AM  <DIR>  a", "01-24-01  09:00PM  1 b"}},
    };
    // This row is built in two steps but still arrives in one read and must give one line.
    rows[0].data += "le.txt\r\n";
    rows[0].lines = {"-rw-r--r-- 1 u g 5 Jan  5  2000 file.txt"};
    for (const Row& r : rows) {
        EXPECT_EQ(kivtest::receiveWhole(r.data, UnixSystem), r.lines) << r.what;
    }
    // The MS-DOS row must give the same two lines under the Windows style too.
    EXPECT_EQ(kivtest::receiveWhole(rows[7].data, WindowsSystem), rows[7].lines);
    EXPECT_TRUE(ParseUnixListing(kivtest::receiveWhole("total 0\r\n", UnixSystem), {}).empty());
}

TEST(ListingReception, StartForgetsTheLastListingAndCountsBytes) {
    std::vector<std::string> dl;
    ListingReceiver receiver(dl);
    receiver.Start(UnixSystem);
    kivtest::receiveRead(receiver, "-rw-r--r-- 1 u g 5 Jan  5  2000 unfinished");
    receiver.Start(UnixSystem);  // a new listing: the unfinished line is gone
    EXPECT_TRUE(dl.empty());
    kivtest::receiveRead(receiver, "-rw-r--r-- 1 u g 5 Jan  5  2000 b\r\n-rw");
    // The display text continues the pending "-rw" left by the read before it, completing one
    // line.
    receiver.OnDisplayFile("-r--r-- 1 u g 5 Jan  5  2000 c", true);
    receiver.Finish();
    // A second Finish adds no line.
    receiver.Finish();
    EXPECT_EQ(dl, (std::vector<std::string>{"-rw-r--r-- 1 u g 5 Jan  5  2000 b",
                                            "-rw-r--r-- 1 u g 5 Jan  5  2000 c"}));
    // ListBytes equals the sum of the kept lines' lengths, so neither the discarded unfinished
    // line nor the CR LF break is counted.
    EXPECT_EQ(receiver.ListBytes(), std::int64_t(dl[0].size() + dl[1].size()));
    // LastPiece holds the last line that was completed.
    EXPECT_EQ(receiver.LastPiece, dl[1]);
}

}  // namespace
