// Listing lines as servers send them, one row per shape. The lines are either
// captured here from vsftpd 3.0.3, pyftpdlib 1.5.7 and proftpd 1.3.8 serving a
// folder made for the purpose, or written after the servers' documented
// formats ("ls -l" with and without a group column, long-iso dates, EPLF,
// the MS-DOS style of IIS, RFC 3659 MLSD facts).
#include "ListingTestData.h"
#include "listings/ListingParser.h"
#include "listings/MaskList.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// A UTC time as the pane shows it: local time, to the minute, with its year.
std::string LocalText(int y, int mo, int d, int h, int mi, int s) {
    // The moment is built in UTC and turned into the machine's own zone before formatting, so the
    // expected EPLF and MLSD dates follow the zone the tests run in; the format has no seconds, so
    // 23:58:22 shows as 23:58, the seconds dropped rather than rounded.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
        .toStdString();
}

// One row: a single listing line, the system type handed to the reader with it, and the name,
// size, date and kind the pane item must carry.
struct Shape {
    const char* what;
    // UnixSystem or WindowsSystem; the last row shows the reader going by the line's own fields
    // even when this says Windows.
    int style;
    std::string line;
    // Texts exactly as expected in the pane: names keep every blank the server sent, ls dates keep
    // the server's own spacing such as two blanks before a year, while an MS-DOS date and time are
    // joined by a single blank.
    std::string name, size, date;
    int kind;  // 0 folder, other: the file kind of the name
};

// Built afresh on each call so both tests below read the same rows. Several rows bait a reader
// that splits on blanks: a month and time inside the name, a name starting with a year, an arrow
// in a plain file's name, owners and groups with blanks; in each of these the expected name is
// what follows the first date.
std::vector<Shape> Shapes() {
    // Link rows keep "name -> target" as the name and take their kind from the target, so publink
    // -> pub is a folder and readme -> readme.txt is text, while "a -> b.txt" on a plain file line
    // is just a name; the device row keeps "1, 3" as its size.
    return {
        // Captured from vsftpd.
        {"vsftpd: a name with a leading blank", UnixSystem,
         "-rw-r--r--    1 0        0               0 Dec 13 12:54  lead.txt", " lead.txt", "0", "Dec 13 12:54",
         fkText},
        {"vsftpd: a folder of two words", UnixSystem,
         "drwxr-xr-x    2 0        0            4096 Dec 13 12:54 My Docs", "My Docs", "4096", "Dec 13 12:54",
         fkDirectory},
        {"vsftpd: a size wider than its column", UnixSystem,
         "-rw-r--r--    1 0        0        3000000000 Dec 13 12:54 big.iso", "big.iso", "3000000000",
         "Dec 13 12:54", fkOther},
        {"vsftpd: a year with a zero-padded day", UnixSystem,
         "-rw-r--r--    1 0        0               0 Mar 05  1999 old.zip", "old.zip", "0", "Mar 05  1999",
         fkArchive},
        {"vsftpd: a link to a folder", UnixSystem,
         "lrwxrwxrwx    1 0        0               3 Dec 13 12:54 publink -> pub", "publink -> pub", "3",
         "Dec 13 12:54", fkDirectory},
        // Captured from pyftpdlib.
        {"pyftpdlib: a name with a trailing blank", UnixSystem,
         "-rw-r--r--   1 root     root            0 Dec 13 12:54 trail.txt ", "trail.txt ", "0", "Dec 13 12:54",
         fkText},
        {"pyftpdlib: a name of many words", UnixSystem,
         "-rw-r--r--   1 root     root            0 Dec 13 12:54 many words in one name.txt",
         "many words in one name.txt", "0", "Dec 13 12:54", fkText},
        {"pyftpdlib: two blanks inside a name", UnixSystem,
         "-rw-r--r--   1 root     root            0 Dec 13 12:54 two  spaces.dat", "two  spaces.dat", "0",
         "Dec 13 12:54", fkOther},
        {"pyftpdlib: a link listed as a file", UnixSystem,
         "lrwxrwxrwx   1 root     root           10 Dec 13 12:54 readme -> readme.txt", "readme -> readme.txt", "10",
         "Dec 13 12:54", fkText},
        // Captured from proftpd (numeric group, owner from its own user file).
        {"proftpd: a numeric group", UnixSystem,
         "-rw-r--r--   1 user     0            1234 Dec 13 12:54 data.bin", "data.bin", "1234", "Dec 13 12:54",
         fkOther},
        {"proftpd: UTF-8 bytes in a name", UnixSystem,
         "-rw-r--r--   1 user     0               0 Dec 13 12:54 caf\xc3\xa9.txt", "caf\xc3\xa9.txt", "0",
         "Dec 13 12:54", fkText},
        {"proftpd: both blanks of a name", UnixSystem,
         "-rw-r--r--   1 user     0               0 Jan 24  2001  a b ", " a b ", "0", "Jan 24  2001", fkOther},
        // "ls -l" shapes.
        {"no group column", UnixSystem, "-rw-r--r-- 1 root 3000000000 Dec 12 18:02 big.iso", "big.iso",
         "3000000000", "Dec 12 18:02", fkOther},
        {"an owner name with blanks", UnixSystem,
         "-rw-r--r-- 1 John Smith staff 1234 Jan  5 10:15 report.txt", "report.txt", "1234", "Jan  5 10:15", fkText},
        {"an owner and a group with blanks", UnixSystem,
         "drwxr-xr-x 2 Domain Users Domain Admins 0 Feb  1  2023 shared files", "shared files", "0",
         "Feb  1  2023", fkDirectory},
        {"a long-iso date", UnixSystem, "-rw-r--r-- 1 ftp ftp 5 2024-01-05 10:15 iso.txt", "iso.txt", "5",
         "2024-01-05 10:15", fkText},
        {"a long-iso date without a group", UnixSystem, "drwxr-xr-x 3 ftp 4096 2023-12-31 23:59 year end",
         "year end", "4096", "2023-12-31 23:59", fkDirectory},
        {"a device shows major and minor", UnixSystem, "crw-rw-rw- 1 root root 1, 3 Jan  5  2000 null", "null",
         "1, 3", "Jan  5  2000", fkOther},
        {"a month name in the name", UnixSystem, "-rw-r--r-- 1 u g 9 Jan  5 10:15 Dec 24 18:00 party.txt",
         "Dec 24 18:00 party.txt", "9", "Jan  5 10:15", fkText},
        {"a name that starts like a size", UnixSystem, "-rw-r--r-- 1 u g 9 Jul  4  1999 1999 Jul  4 notes",
         "1999 Jul  4 notes", "9", "Jul  4  1999", fkOther},
        {"an arrow inside a file's name", UnixSystem, "-rw-r--r-- 1 u g 5 Jan  5 10:15 a -> b.txt", "a -> b.txt",
         "5", "Jan  5 10:15", fkText},
        // EPLF (documented examples).
        {"EPLF folder", UnixSystem, "+i8388621.29609,m824255902,/,\tdev", "dev", "",
         LocalText(1996, 2, 13, 23, 58, 22), fkDirectory},
        {"EPLF file", UnixSystem, "+i8388621.44468,m839956783,r,s10376,\tRFCEPLF", "RFCEPLF", "10376",
         LocalText(1996, 8, 13, 17, 19, 43), fkOther},
        {"EPLF name with blanks", UnixSystem, "+r,s3,\t two words ", " two words ", "3", "", fkOther},
        // MS-DOS style (IIS and others).
        {"IIS folder", WindowsSystem, "01-23-01  10:15AM       <DIR>          My Docs", "My Docs", "<DIR>",
         "01-23-01 10:15AM", fkDirectory},
        {"IIS file", WindowsSystem, "01-24-01  09:00PM                 1234 a b.txt", "a b.txt", "1234",
         "01-24-01 09:00PM", fkText},
        {"IIS four-digit year", WindowsSystem, "01-23-2001  10:15AM       <DIR>          Program Files",
         "Program Files", "<DIR>", "01-23-2001 10:15AM", fkDirectory},
        {"IIS four-digit year, file", WindowsSystem, "12-31-1999  11:59PM           3000000000 big.iso", "big.iso",
         "3000000000", "12-31-1999 11:59PM", fkOther},
        {"a name of twelve words", WindowsSystem,
         "02-05-03  01:00AM                   12 a b c d e f g h i j k l.txt", "a b c d e f g h i j k l.txt", "12",
         "02-05-03 01:00AM", fkText},
        {"<DIR> right after the time", WindowsSystem, "04-27-00  09:09PM <DIR> licensed", "licensed", "<DIR>",
         "04-27-00 09:09PM", fkDirectory},
        {"a folder name's own leading blank after the IIS column", WindowsSystem,
         "01-23-01  10:15AM       <DIR>           lead", " lead", "<DIR>", "01-23-01 10:15AM", fkDirectory},
        {"24-hour time", WindowsSystem, "2001-01-23  22:15       <DIR>          night", "night", "<DIR>",
         "2001-01-23 22:15", fkDirectory},
        {"a name that ends like a date", WindowsSystem, "05-17-24  08:00AM       <DIR>          release-2024-05-17",
         "release-2024-05-17", "<DIR>", "05-17-24 08:00AM", fkDirectory},
        // Each line by its own fields, whatever the system said.
        {"a UNIX line from a server that says Windows", WindowsSystem,
         "drwxr-xr-x 2 ftp ftp 4096 Jan  5 10:15 pub dir", "pub dir", "4096", "Jan  5 10:15", fkDirectory},
    };
}

// Each row is read alone through ReadListing; SCOPED_TRACE tags any failure with the row's
// description, and exactly one item with no unreadable line is required.
TEST(ListingShapes, EachLineGivesItsNameSizeDateAndKind) {
    for (const Shape& s : Shapes()) {
        SCOPED_TRACE(s.what);
        const ReadListingResult read = ReadListing({s.line}, s.style, {});
        // ASSERT stops before front() is called on an empty vector, but it also ends the whole
        // test, so rows after a failing one go unchecked.
        ASSERT_EQ(read.items.size(), 1u) << s.line;
        EXPECT_TRUE(read.unreadable.empty());
        const PaneItem& item = read.items.front();
        EXPECT_EQ(item.name, s.name);
        EXPECT_EQ(item.size, s.size);
        EXPECT_EQ(item.date, s.date);
        EXPECT_EQ(item.kind, s.kind);
    }
}

TEST(ListingShapes, ShapesTogetherInOneListingStillReadAlike) {
    // The first line's word count must not decide the others' reading.
    for (const int style : {UnixSystem, WindowsSystem}) {
        std::vector<std::string> lines;
        std::vector<std::string> names;
        for (const Shape& s : Shapes()) {
            // Each pass gathers every row written for one style, so all those shapes sit together
            // in a single listing read with that style.
            if (s.style != style) continue;
            lines.push_back(s.line);
            names.push_back(s.name);
        }
        std::vector<std::string> got;
        for (const PaneItem& item : ReadListing(lines, style, {}).items) got.push_back(item.name);
        // Both lists are sorted before comparing, so only which names came out is checked, not the
        // order the reader gives them.
        std::sort(got.begin(), got.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(got, names) << "style " << style;
    }
}

TEST(ListingShapes, AFirstLineWithoutAGroupColumnDoesNotShiftTheOthers) {
    const std::vector<std::string> lines = {
        "-rw-r--r-- 1 root 0 Dec 12 18:02 first",
        "-rw-r--r-- 1 u g 5 Jan  5 10:15 second one.txt",
        "-rw-r--r-- 1 u g 7",  // no date: today's reading
    };
    // The parser is called directly; the first line has only an owner column, and the second must
    // still yield name "second one.txt" and size 5 instead of being split at the first line's
    // column count.
    const auto items = ParseUnixListing(lines, {});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "first");
    EXPECT_EQ(items[1].name, "second one.txt");
    EXPECT_EQ(items[1].size, "5");
    // A line with no date keeps its whole text as the name rather than being dropped.
    EXPECT_EQ(items[2].name, "-rw-r--r-- 1 u g 7");
}

TEST(ListingShapes, LinesThatAreNoEntriesAreReportedNotGuessed) {
    const std::vector<std::string> lines = {
        "drwxr-xr-x 2 u g 4096 Jan  5 10:15 long",
        " name",                                   // once glued onto the line before
        "hello",                                   // no entry of any kind
        "total 12",                                // the summary of ls: no entry, not a fault
        "-rw-r--r-- 1 u g 5 Jan  5 10:15",         // a date but no name
        "01-01-01  01:00AM  1",                    // an MS-DOS line without a name
    };
    // Only the ls line with a name becomes an item. "total 12" is neither an item nor reported,
    // while every other line lands in unreadable in input order, the MS-DOS line without a name
    // included although the style is UnixSystem.
    const ReadListingResult read = ReadListing(lines, UnixSystem, {});
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].name, "long");
    EXPECT_EQ(read.unreadable, (std::vector<std::string>{" name", "hello", "-rw-r--r-- 1 u g 5 Jan  5 10:15",
                                                         "01-01-01  01:00AM  1"}));
    // Read as WindowsSystem, a short MS-DOS line with narrow spacing and a one-letter name still
    // gives an item, and the free text is reported.
    const ReadListingResult dos = ReadListing({"01-23-01  10:15AM  <DIR>  a", "not a line"}, WindowsSystem, {});
    ASSERT_EQ(dos.items.size(), 1u);
    EXPECT_EQ(dos.unreadable, std::vector<std::string>{"not a line"});
}

TEST(ListingShapes, OlderOneLineMsDosCacheFormStillReads) {
    // Older listing files hold an MS-DOS listing as one line, entries run together.
    const std::string joined = "01-23-01  10:15AM       <DIR>          My Docs"
                               "01-24-01  09:00PM                 1234 a b.txt"
                               "12-31-99  11:59PM                    0 file.txt";
    std::vector<std::string> names;
    // One string goes in and three entries come out: each entry is split off where the next date
    // begins, even with no blank between "My Docs" and that date.
    for (const auto& item : ParseWindowsListing({joined}, {})) names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"My Docs", "a b.txt", "file.txt"}));
}

// ---------------------------------------------------------------- MLSD facts

struct FactLine {
    // entry false marks lines that give no item yet are not unreadable either, such as the listed
    // folder (cdir) and its parent (pdir); rights is the permission text expected, built from
    // UNIX.mode when given and "-" or "l" otherwise.
    const char* what;
    std::string line;
    bool entry;  // shown in the pane
    std::string name, size, date, rights;
    int kind;
};

TEST(ListingShapes, MlsdFactLines) {
    // Worked modes: 0755 on a folder gives drwxr-xr-x, 4755 puts the set-user bit in the owner's
    // execute place as -rwsr-xr-x, and 0o640 gives -rw-r-----. Fact names match in any case,
    // fractional seconds in modify are dropped, a modify that is no valid date leaves the date
    // empty, and the name is everything after the first "; ", so a second leading blank and later
    // semicolons stay in it.
    const FactLine rows[] = {
        {"pyftpdlib file", "modify=20010124100000;perm=radfwMT;size=0;type=file;unique=fe00ga723bc; setup.EXE", true,
         "setup.EXE", "0", LocalText(2001, 1, 24, 10, 0, 0), "-", fkProgram},
        {"pyftpdlib name with a leading blank",
         "modify=20261213125458;perm=radfwMT;size=0;type=file;unique=fe00ga7233e;  lead.txt", true, " lead.txt", "0",
         LocalText(2026, 12, 13, 12, 54, 58), "-", fkText},
        {"proftpd folder with its mode",
         "modify=20261213125458;perm=flcdmpe;type=dir;unique=FE00UA7233C;UNIX.group=0;UNIX.groupname=0;"
         "UNIX.mode=0755;UNIX.owner=0;UNIX.ownername=user; My Docs",
         true, "My Docs", "", LocalText(2026, 12, 13, 12, 54, 58), "drwxr-xr-x", fkDirectory},
        {"proftpd file with its mode",
         "modify=20261213125458;perm=adfrw;size=3000000000;type=file;unique=FE00UA72361;UNIX.mode=0644; big.iso", true,
         "big.iso", "3000000000", LocalText(2026, 12, 13, 12, 54, 58), "-rw-r--r--", fkOther},
        {"proftpd link without a target, taken by its name",
         "modify=20261213125458;perm=adfrw;size=3;type=OS.unix=symlink;UNIX.mode=0777; publink", true, "publink", "3",
         LocalText(2026, 12, 13, 12, 54, 58), "lrwxrwxrwx", fkDirectory},
        {"a link with its target", "type=OS.unix=slink:/pub/README.txt;size=15;modify=19980101000000; readme", true,
         "readme -> /pub/README.txt", "15", LocalText(1998, 1, 1, 0, 0, 0), "l", fkText},
        {"the folder itself", "type=cdir;perm=el;unique=keVO1+ZF4; test", false, "", "", "", "", 0},
        {"its parent", "Type=pdir;Modify=19981107085215;Perm=el; /tmp", false, "", "", "", "", 0},
        {"facts in any case, set-id bits",
         "Type=File;Size=12;Modify=19990101120000.123;UNIX.mode=4755; su tool", true, "su tool", "12",
         LocalText(1999, 1, 1, 12, 0, 0), "-rwsr-xr-x", fkOther},
        {"no facts at all", " bare name", true, "bare name", "", "", "-", fkOther},
        {"pyftpdlib's mode, asked for with OPTS MLST",
         "modify=20261213125458;perm=radfwMT;size=3;type=file;unix.mode=0o640;unique=fe00ga723c0; readme.txt", true,
         "readme.txt", "3", LocalText(2026, 12, 13, 12, 54, 58), "-rw-r-----", fkText},
        {"a name with semicolons and blanks", "type=file;size=1; a; b =c ", true, "a; b =c ", "1", "", "-", fkOther},
        {"a broken date is left out", "type=file;modify=2024130199;size=2; x", true, "x", "2", "", "-", fkOther},
    };
    for (const FactLine& r : rows) {
        SCOPED_TRACE(r.what);
        // Every row is read with MlsdListing and must leave nothing unreadable, including the two
        // that give no item.
        const ReadListingResult read = ReadListing({r.line}, MlsdListing, {});
        EXPECT_TRUE(read.unreadable.empty());
        if (!r.entry) {
            EXPECT_TRUE(read.items.empty());
            continue;
        }
        ASSERT_EQ(read.items.size(), 1u);
        const PaneItem& item = read.items.front();
        EXPECT_EQ(item.name, r.name);
        EXPECT_EQ(item.size, r.size);
        EXPECT_EQ(item.date, r.date);
        EXPECT_EQ(item.rights, r.rights);
        EXPECT_EQ(item.kind, r.kind);
    }
    // Not fact lines: no blank before a name, or nothing after it.
    const ReadListingResult bad = ReadListing({"type=file;size=1;", "type=file; "}, MlsdListing, {});
    // Each malformed line is counted as unreadable rather than dropped unnoticed.
    EXPECT_TRUE(bad.items.empty());
    EXPECT_EQ(bad.unreadable.size(), 2u);
}

}  // namespace
