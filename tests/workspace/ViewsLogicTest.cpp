// The arithmetic behind the workspace's windows: permission strings and the
// SITE CHMOD steps, local attributes, folder counts and size units, and the
// saved listing's columns.
#include "listings/ListingParser.h"
#include "workspace/FolderInfo.h"
#include "workspace/Permissions.h"
#include "workspace/SaveListing.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace workspace;

namespace {

TEST(Permissions, RemoteStringsAndNewModes)
{
    struct Row {
        std::vector<std::string> rights;
        std::string attrShown;   // what the dialog opens with
        std::string attrOk;      // what the user leaves it at
        std::vector<std::string> octal;  // per entry
    } rows[] = {
        // One file, owner execute ticked.
        {{"-rw-r--r--"}, "rsxx-x--x--", "rsxxxx--x--", {"744"}},
        // Two files differing in group and others read; only owner execute changed.
        {{"-rw-------", "-rw-r--r--"}, "rmxx-?--?--", "rmxxx?--?--", {"700", "744"}},
        // A short rights text starts from rwxrwxrwx; undecided keeps it.
        {{"d"}, "rs---------", "rs?????????", {"777"}},
        // Letters other than the position's own count as clear.
        {{"-rwSr-Tr-t"}, "rsxx-x--x--", "rs?????????", {"644"}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(RemoteAttrString(r.rights), r.attrShown) << r.rights[0];
        for (std::size_t i = 0; i < r.rights.size(); ++i)
            EXPECT_EQ(NewOctalPermissions(r.attrOk, r.rights[i]), r.octal[i]) << r.rights[i];
    }
}

TEST(Permissions, ChmodStepsRunInReverseListOrderThenOneList)
{
    const std::vector<std::string> steps =
        ChmodSteps("rmxxx?--?--", {"a.txt", "b b.txt", "link"}, {"-rw-------", "-rw-r--r--", "lrwxrwxrwx"});
    const std::vector<std::string> expected = {"CMD SITE CHMOD 744 link", "CMD SITE CHMOD 744 b b.txt",
                                               "CMD SITE CHMOD 700 a.txt", "LIST"};
    EXPECT_EQ(steps, expected);
}

TEST(Permissions, OctalAndLetters)
{
    for (const char* octal : {"000", "644", "755", "777", "421", "070"})
        EXPECT_EQ(OctalOfLetters(LettersOfOctal(octal)), octal);
    EXPECT_EQ(LettersOfOctal("750"), "rwxr-x---");
}

TEST(Permissions, LocalAttributes)
{
    // A read-only file and a normal one: Read-only is undecided and OK keeps
    // each file's own bit.
    EXPECT_EQ(LocalAttrString({AttrReadOnly | AttrArchive, AttrArchive}), "lm?x--");
    EXPECT_EQ(NewLocalAttributes("lm?x--", AttrReadOnly | AttrArchive), AttrReadOnly | AttrArchive);
    EXPECT_EQ(NewLocalAttributes("lm?x--", AttrArchive), AttrArchive);
    EXPECT_EQ(NewLocalAttributes("lsx---", AttrArchive | 16), AttrReadOnly) << "other bits are dropped";
    EXPECT_EQ(LocalAttrString({AttrHidden}), "ls--x-");
}

kiv::PaneModel paneOf(std::initializer_list<std::tuple<const char*, const char*, int>> entries)
{
    kiv::PaneModel pane(kiv::LocalPane);
    for (auto [name, size, kind] : entries)
        pane.AddPaneItem(kind, name, size, "0", "32");
    return pane;
}

TEST(FolderInfo, CountsAndUnits)
{
    kiv::PaneModel pane = paneOf({{"..", "0", 0}, {"a.bin", "600000", 1}, {"b.bin", "600000", 1}});
    const auto text = [](int n) { return std::string(n == 413 ? "bytes" : n == 414 ? "KB" : "MB"); };
    FolderCounts c = CountPane(pane);
    EXPECT_EQ(c.folders, 1);
    EXPECT_EQ(c.files, 2);
    EXPECT_EQ(SizeText(c.bytes, text), "1171 KB");
    pane.setSelected(pane.indexOfName("a.bin"), true);
    c = CountPane(pane);
    EXPECT_EQ(c.selFiles, 1);
    EXPECT_EQ(c.selFolders, 0);
    EXPECT_EQ(SizeText(c.selBytes, text), "600000 bytes");
    struct Row {
        std::int64_t bytes;
        const char* shown;
    } rows[] = {{0, "0 bytes"},         {999999, "999999 bytes"}, {1000000, "976 KB"},
                {99999999, "97656 KB"}, {100000000, "95 MB"},     {3000000000LL, "2861 MB"}};
    for (const Row& r : rows)
        EXPECT_EQ(SizeText(r.bytes, text), r.shown);
}

// The lines of a listing file as the client hands them on: without their
// line-end bytes (CR LF or LF).
std::vector<std::string> linesOf(const std::string& file)
{
    std::vector<std::string> out;
    std::istringstream in(kivtest::readFile(kivtest::testsPath(file)));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

TEST(SaveListing, BothStylesMatchTheirExpectedFiles)
{
    struct Row {
        const char* listing;
        int systemType;
        bool descriptions;
        const char* expected;
    } rows[] = {
        {"data/listings/unix_vsftpd.txt", 1, false, "data/savelisting/unix.expected"},
        {"data/listings/windows_iis.txt", 2, false, "data/savelisting/windows.expected"},
        {"data/listings/unix_vsftpd.txt", 1, true, "data/savelisting/unix_descriptions.expected"},
    };
    for (const Row& r : rows) {
        kiv::PaneModel pane(kiv::RemotePane);
        kiv::FillRemotePane(pane, linesOf(r.listing), r.systemType, {}, [](const std::string& n) {
            return static_cast<int>(n.size());
        });
        if (r.descriptions)
            pane.appendDescription(pane.indexOfName("readme.txt"), "Read this first");
        SaveListingOptions o{r.systemType, r.descriptions, "Folder"};
        const std::string got = SaveListingText(pane, o);
        if (std::getenv("KIV_WRITE_EXPECTED"))
            kivtest::writeFile(kivtest::testsPath(r.expected), got);
        EXPECT_EQ(got, kivtest::readFile(kivtest::testsPath(r.expected))) << r.expected;
    }
}

}  // namespace
