// The local pane's listing on real folders: what is shown and how, masks,
// names the file system allows but a program may trip over, folders that
// cannot be read, and the packed date column.
#include "listings/LocalListing.h"
#include "listings/MaskList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kiv;

namespace {

// tm_isdst -1 lets mktime decide daylight saving for that date, so the result is the moment whose
// local wall time matches the given fields, as the date column shows it.
std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return mktime(&t);
}

// lutimes sets access and modification time on a link itself rather than on what it points to;
// both get the same whole second.
void SetModified(const std::string& path, std::time_t when)
{
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(lutimes(path.c_str(), times), 0) << path << ": " << std::strerror(errno);
}

// Content is size bytes of 'x', so the listed size equals the argument.
void MakeFile(const std::string& path, size_t size = 0)
{
    kivtest::writeFile(path, std::string(size, 'x'));
}

std::vector<std::string> NamesOf(const PaneModel& pane)
{
    std::vector<std::string> names;
    for (int i = 0; i < pane.count(); ++i)
        names.push_back(pane.PaneItemName(i));
    return names;
}

// Entries of the pane by name.
std::map<std::string, PaneItem> ByName(const PaneModel& pane)
{
    // The map orders by name and keeps the last item for a repeated name.
    std::map<std::string, PaneItem> out;
    for (const PaneItem& item : pane.items())
        out[item.name] = item;
    return out;
}

// Each test gets its own scratch folder; the pane model persists across ListLocalDir calls within
// one test, so later calls show it being refilled.
class LocalListing : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return scratch.file(name); }
    kivtest::ScratchDir scratch;
    PaneModel pane{LocalPane};
};

TEST_F(LocalListing, ShowsFoldersFirstThenFilesWithSizeDateAttributesAndKind)
{
    mkdir(path("Docs").c_str(), 0755);
    mkdir(path(".config").c_str(), 0755);
    MakeFile(path("b.txt"), 1234);
    MakeFile(path("a.zip"), 5);
    MakeFile(path("setup.EXE"), 0);
    MakeFile(path(".hidden"), 1);
    MakeFile(path("locked.pdf"), 2);
    chmod(path("locked.pdf").c_str(), 0444);
    symlink("Docs", path("docs-link").c_str());
    symlink("nowhere", path("dangling").c_str());
    const std::time_t march = LocalMoment(2001, 3, 5, 9, 7, 30);
    SetModified(path("b.txt"), march);

    const LocalListingResult result = ListLocalDir(scratch.path(), "*", "*", pane);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.error.empty());
    // Expected order: ".." first, then folders including the link to one, then everything else
    // including the dangling link; each group sorted ignoring case, with "." before letters.
    EXPECT_EQ(NamesOf(pane), (std::vector<std::string>{"..", ".config", "Docs", "docs-link", ".hidden", "a.zip",
                                                       "b.txt", "dangling", "locked.pdf", "setup.EXE"}));

    auto items = ByName(pane);
    struct Expect {
        const char* name;
        int kind;
        const char* size;
        int attributes;
    };
    // rights holds the attribute bits as decimal text: a leading dot adds faHidden, mode 0444 adds
    // faReadOnly, and each regular file here carries faArchive.
    const Expect expected[] = {
        {".config", fkDirectory, nullptr, faDirectory | faHidden},
        {"Docs", fkDirectory, nullptr, faDirectory},
        {"docs-link", fkDirectory, nullptr, faDirectory},  // a link shows as what it points to
        {"b.txt", fkText, "1234", faArchive},
        {"a.zip", fkArchive, "5", faArchive},
        {"setup.EXE", fkProgram, "0", faArchive},
        {".hidden", fkOther, "1", faArchive | faHidden},
        {"locked.pdf", fkPortableDocument, "2", faArchive | faReadOnly},
        {"dangling", fkOther, nullptr, 0},  // a link to nothing: neither folder nor plain file
        {"..", fkDirectory, nullptr, faDirectory},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(items.count(e.name));
        const PaneItem& item = items[e.name];
        EXPECT_EQ(item.kind, e.kind);
        if (e.size) {
            EXPECT_EQ(item.size, e.size);
        }
        EXPECT_EQ(item.rights, std::to_string(e.attributes));
        // Every date text here is 14 characters, in the form dd.mm.yy hh:mm.
        EXPECT_EQ(item.date.size(), 14u) << item.date;
    }
    // A folder's size is what the file system reports for it, as a number.
    struct stat st = {};
    ASSERT_EQ(stat(path("Docs").c_str(), &st), 0);
    EXPECT_EQ(items["Docs"].size, std::to_string(st.st_size));
    // The date column reads day, month, two-digit year, hours and minutes.
    EXPECT_EQ(items["b.txt"].date, "05.03.01 09:07");
}

TEST_F(LocalListing, MasksIgnoreCaseAndEachPassHasItsOwn)
{
    mkdir(path("pub").c_str(), 0755);
    mkdir(path("Private").c_str(), 0755);
    MakeFile(path("README.TXT"));
    MakeFile(path("readme.txt.gz"));
    MakeFile(path("notes"));
    MakeFile(path("photo.JPG"));

    struct Case {
        const char* dirs;
        const char* files;
        std::vector<std::string> shown;
    };
    // Masks are separated by ";" or ", "; "*." matches names with no dot; a folder mask of "p*"
    // drops ".." too, and "..;PUB" with an empty file mask shows no files and matches "pub"
    // ignoring case.
    const Case cases[] = {
        {"*", "*", {"..", "Private", "pub", "README.TXT", "notes", "photo.JPG", "readme.txt.gz"}},
        {"*", "*.txt", {"..", "Private", "pub", "README.TXT"}},  // the file mask leaves folders alone
        {"*", "*.TXT;*.jpg", {"..", "Private", "pub", "README.TXT", "photo.JPG"}},
        {"*", "*.", {"..", "Private", "pub", "notes"}},           // names without an extension
        {"*", "*.gz, notes", {"..", "Private", "pub", "notes", "readme.txt.gz"}},
        {"p*", "*", {"Private", "pub", "README.TXT", "notes", "photo.JPG", "readme.txt.gz"}},
        {"..;PUB", "", {"..", "pub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dirs) + " | " + c.files);
        // The folder is given with a trailing slash, which is accepted.
        ASSERT_TRUE(ListLocalDir(scratch.path() + "/", c.dirs, c.files, pane).ok);
        EXPECT_EQ(NamesOf(pane), c.shown);
    }
}

TEST_F(LocalListing, NamesWithControlBytesBlanksAndBrokenUtf8AreKeptByteForByte)
{
    // Each name is built as std::string so embedded bytes, the newline and the partial byte
    // sequences among them, stay as written; each file's size equals its name's length, tying
    // every item to its name.
    const std::vector<std::string> hostile = {
        std::string("tab\there"), std::string("new\nline"), std::string("bell\x07"),
        std::string("latin1-\xe9t\xe9"), std::string("cut-\xe2\x82"), std::string("\xff\xfe"),
        std::string("esc\x1b[31mred"), std::string("semi;colon,comma=equals"), std::string("a -> b"),
        std::string(255, 'L'), std::string(" blank around "),
    };
    for (const std::string& name : hostile)
        MakeFile(path(name), name.size());
    mkdir(path("dir\x01\xc3").c_str(), 0755);

    ASSERT_TRUE(ListLocalDir(scratch.path(), "*", "*", pane).ok);
    // Two more than the files: the ".." entry and the folder made above.
    ASSERT_EQ(pane.count(), static_cast<int>(hostile.size()) + 2);
    auto items = ByName(pane);
    for (const std::string& name : hostile) {
        ASSERT_TRUE(items.count(name)) << "missing a name of " << name.size() << " bytes";
        EXPECT_EQ(items[name].size, std::to_string(name.size()));
        EXPECT_NE(items[name].kind, fkDirectory);
    }
    EXPECT_EQ(items["dir\x01\xc3"].kind, fkDirectory);
    // The name acted on is the file's own, blanks and all.
    const int blank = pane.indexOfName(" blank around ");
    ASSERT_GE(blank, 0);
    EXPECT_EQ(pane.PaneItemName(blank), " blank around ");
    // A local "a -> b" is a file of that name, never a link to b.
    const int arrow = pane.indexOfName("a -> b");
    ASSERT_GE(arrow, 0);
    EXPECT_EQ(pane.PaneItemName(arrow), "a -> b");
}

TEST_F(LocalListing, FolderThatCannotBeReadLeavesThePaneEmptyAndSaysWhy)
{
    // A pane that showed something before is emptied.
    MakeFile(path("x"));
    ASSERT_TRUE(ListLocalDir(scratch.path(), "*", "*", pane).ok);
    ASSERT_GT(pane.count(), 0);

    struct Case {
        std::string folder;
        const char* words;
    };
    MakeFile(path("plain"));
    // The error text is the system's own message; an empty path fails as a missing folder.
    const Case cases[] = {
        {path("absent"), "No such file or directory"},
        {path("plain"), "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const LocalListingResult r = ListLocalDir(c.folder, "*", "*", pane);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.words);
        // The pane is emptied on each failure, even after an earlier listing filled it.
        EXPECT_EQ(pane.count(), 0);
    }
}

// Without read permission. Root reads every folder, so as root the listing
// runs in a child that has given up its rights.
TEST_F(LocalListing, FolderWithoutReadPermissionIsRefusedWithTheSystemsWords)
{
    const std::string locked = path("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    MakeFile(locked + "/inside");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    // The scratch folder is opened to everyone so the child below, with its rights dropped, can
    // reach locked inside it.
    chmod(scratch.path().c_str(), 0755);

    if (geteuid() != 0) {
        const LocalListingResult r = ListLocalDir(locked, "*", "*", pane);
        // The mode is restored before the checks so the scratch folder's cleanup can remove locked
        // even if they fail.
        chmod(locked.c_str(), 0755);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Permission denied");
        EXPECT_EQ(pane.count(), 0);
        return;
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::string report;
        // The group is changed first, since after setuid gives up root the process may no longer
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            report = "could not drop rights";
        } else {
            PaneModel childPane(LocalPane);
            const LocalListingResult r = ListLocalDir(locked, "*", "*", childPane);
            // The outcome travels to the parent as text: ok or refused, the error and the entry
            // count, joined by '|'.
            report = (r.ok ? "ok|" : "refused|") + r.error + "|" + std::to_string(childPane.count());
        }
        (void)!write(fds[1], report.data(), report.size());
        // _exit ends the forked copy without running the test framework's exit code or destructors
        // a second time.
        _exit(0);
    }
    // The parent closes its write end so read gets end of file once the child exits.
    close(fds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(report, "refused|Permission denied|0");
}

// Neither ".." nor "." appears for "/", while the empty scratch folder shows ".." alone.
TEST_F(LocalListing, TheRootHasNoWayUpAndEveryOtherFolderHasOne)
{
    ASSERT_TRUE(ListLocalDir("/", "*", "*", pane).ok);
    EXPECT_EQ(pane.indexOfName(".."), -1);
    EXPECT_EQ(pane.indexOfName("."), -1);
    ASSERT_TRUE(ListLocalDir(scratch.path(), "*", "*", pane).ok);
    EXPECT_EQ(NamesOf(pane), std::vector<std::string>{".."});
}

TEST_F(LocalListing, DatesThePackedFormCannotHoldShowAsNotAvailable)
{
    MakeFile(path("old"));
    MakeFile(path("y2k"));
    // 1975 falls before 1980, the first year the packed date can hold, so it shows n/a; 23:59:58
    // shows as 23:59.
    SetModified(path("old"), LocalMoment(1975, 6, 1, 12, 0, 0));
    SetModified(path("y2k"), LocalMoment(1999, 12, 31, 23, 59, 58));
    ASSERT_TRUE(ListLocalDir(scratch.path(), "*", "*", pane).ok);
    auto items = ByName(pane);
    EXPECT_EQ(items["old"].date, "n/a");
    EXPECT_EQ(items["y2k"].date, "31.12.99 23:59");
}

TEST(DosDateTime, PacksLocalTime)
{
    const std::optional<std::uint32_t> packed = DosDateTimeOf(LocalMoment(2001, 3, 5, 9, 7, 31));
    ASSERT_TRUE(packed);
    // Packing: years since 1980 from bit 25, month from 21, day from 16, hour from 11, minute from
    // 5, and seconds halved in the low five bits, so 2001-03-05 09:07:31 gives 21, 3, 5, 9, 7 and
    // 15. The last day of 1979 cannot be packed; the second day of 1980 can.
    EXPECT_EQ(*packed, (21u << 25) | (3u << 21) | (5u << 16) | (9u << 11) | (7u << 5) | 15u);
    EXPECT_FALSE(DosDateTimeOf(LocalMoment(1979, 12, 31, 12, 0, 0)));
    EXPECT_TRUE(DosDateTimeOf(LocalMoment(1980, 1, 2, 0, 0, 0)));
}

TEST(DosDateTime, FormatsTheColumnsAndLeavesOtherTextAsNotAvailable)
{
    // Builds the decimal text of a packed value; the low field is 7, that is 14 seconds, which the
    // column never shows.
    const auto packed = [](unsigned years, unsigned month, unsigned day, unsigned hour, unsigned minute) {
        return std::to_string((years << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) | 7u);
    };
    struct Case {
        std::string text;
        const char* shown;
    };
    // The year field has seven bits, 0 to 127 for 1980 to 2107, and only the last two year digits
    // show. Text must be a decimal integer fitting 32 bits signed or unsigned, blanks around
    // allowed; fields are printed as stored, unchecked, so "0" shows day and month 00 and all bits
    // set show month 15, hour 31, minute 63.
    const Case cases[] = {
        {"n/a", "n/a"},
        {packed(21, 3, 5, 9, 7), "05.03.01 09:07"},      // 2001
        {packed(19, 12, 31, 23, 59), "31.12.99 23:59"},  // 1999
        {packed(20, 1, 1, 0, 0), "01.01.00 00:00"},      // 2000
        {packed(0, 1, 1, 0, 0), "01.01.80 00:00"},       // 1980, the first year
        {packed(119, 6, 15, 12, 30), "15.06.99 12:30"},  // 2099
        {packed(120, 6, 15, 12, 30), "15.06.00 12:30"},  // 2100: two digits, not "100"
        {packed(127, 12, 31, 23, 59), "31.12.07 23:59"}, // 2107, the last year
        {"0", "00.00.80 00:00"},
        {" 2752512 ", "10.01.80 00:00"},                 // 42 << 16: day 10, month 1; blanks around
        {"-1", "31.15.07 31:63"},                        // every bit set, given signed
        {"4294967295", "31.15.07 31:63"},                // the same bits, given unsigned
        {"4294967296", "n/a"},                           // beyond 32 bits
        {"-2147483649", "n/a"},
        {"", "n/a"},
        {"12ab", "n/a"},
        {"0x10", "n/a"},
        {"99999999999999999999999", "n/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatDosDateTime(c.text), c.shown);
    }
}

TEST_F(LocalListing, NameWidthIsTheWidestNameButAtLeastAHundredPlusThirty)
{
    MakeFile(path("ab"));
    MakeFile(path(std::string(40, 'w')));
    ASSERT_TRUE(ListLocalDir(scratch.path(), "*", "*", pane).ok);
    const auto perByte = [](int width) {
        return [width](const std::string& s) { return static_cast<int>(s.size()) * width; };
    };
    // The width is the widest name or 100, whichever is more, plus 30: 40 bytes at 1 each lose to
    // the 100, while at 5 each they give 200 + 30.
    EXPECT_EQ(LocalNameWidth(pane, perByte(1)), 130);  // 40 pixels: the minimum counts
    EXPECT_EQ(LocalNameWidth(pane, perByte(5)), 230);  // 200 pixels for the 40 w's
    PaneModel empty(LocalPane);
    // An empty pane gets the minimum, 130.
    EXPECT_EQ(LocalNameWidth(empty, perByte(5)), 130);
}

TEST_F(LocalListing, ManyEntriesAreAllListedAndSorted)
{
    constexpr int Count = 5000;
    for (int i = 0; i < Count; ++i) {
        // Files f5000 down to f1 are created, and the check below expects plain byte order of the
        // names, so f10 comes before f2.
        const int fd = open(path("f" + std::to_string(Count - i)).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    ASSERT_TRUE(ListLocalDir(scratch.path(), "*", "*", pane).ok);
    // One more than the files for "..", which stays at index 0.
    ASSERT_EQ(pane.count(), Count + 1);
    EXPECT_EQ(pane.PaneItemName(0), "..");
    // Starting at index 2 compares each pair of file names; ASSERT stops at the first pair out of
    // order rather than reporting thousands.
    for (int i = 2; i < pane.count(); ++i)
        ASSERT_LT(pane.PaneItemName(i - 1), pane.PaneItemName(i));
}

}  // namespace
