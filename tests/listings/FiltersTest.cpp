// The named filter library "filters.dat": reading what is whole of a damaged
// file, saving under a name, and writing it so that a failure loses nothing.
#include "listings/Filters.h"
#include "listings/ListingParser.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <sys/stat.h>

using namespace kiv;
namespace fs = std::filesystem;

namespace {

using Filters = std::vector<NamedFilter>;

TEST(FiltersFile, ReadsNameBeforeTheFirstEqualsAndMasksAfterItSkippingDamage)
{
    struct Case {
        const char* what;
        std::string text;
        Filters read;
    };
    const Case cases[] = {
        {"plain lines in order", "Text=*.txt;*.text\nArchives=*.zip,*.gz\n",
         {{"Text", "*.txt;*.text"}, {"Archives", "*.zip,*.gz"}}},
        {"masks keep further equals signs", "odd=a=b\n", {{"odd", "a=b"}}},
        {"empty name and empty masks are whole lines", "=*\nnothing=\n", {{"", "*"}, {"nothing", ""}}},
        {"CR LF line ends", "A=*.a\r\nB=*.b\r\n", {{"A", "*.a"}, {"B", "*.b"}}},
        {"a last line without its line end", "A=*.a\nB=*.b", {{"A", "*.a"}, {"B", "*.b"}}},
        {"a line without equals is damage", "A=*.a\ngarbage\n\nB=*.b\n", {{"A", "*.a"}, {"B", "*.b"}}},
        {"cut inside the name of the last line", "A=*.a\nPart", {{"A", "*.a"}}},
        {"NUL bytes mark a damaged line", std::string("A=*.a\nB\0=x\nC=*.c\n", 17), {{"A", "*.a"}, {"C", "*.c"}}},
        {"blanks are kept", " spaced name = *.x \n", {{" spaced name ", " *.x "}}},
        {"empty file", "", {}},
        {"only line ends", "\n\r\n\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseFilters(c.text), c.read);
    }
}

TEST(FiltersFile, RandomBytesNeverCrashAndNeverYieldAnUnwritableLine)
{
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::string printable = "ab=;*.\n\r\0";
    for (int round = 0; round < 300; ++round) {
        std::string junk(static_cast<size_t>(random() % 400), '\0');
        for (char& c : junk)
            c = (random() % 2) ? static_cast<char>(byte(random)) : printable[random() % printable.size()];
        const Filters read = ParseFilters(junk);
        for (const NamedFilter& f : read) {
            EXPECT_EQ(f.name.find_first_of(std::string("=\n\0", 3)), std::string::npos);
            EXPECT_EQ(f.masks.find_first_of(std::string("\n\0", 2)), std::string::npos);
        }
        // What was read writes back to exactly the same entries.
        EXPECT_EQ(ParseFilters(SerializeFilters(read)), read);
    }
}

TEST(FiltersFile, SavingUnderAnExistingNameReplacesItsMasksAndANewNameAppends)
{
    Filters f = {{"All Files", "*"}, {"Text", "*.doc"}, {"Pics", "*.png"}, {"Text", "*.old"}};
    StoreNamedFilter(f, "Text", "*.txt");  // the last of two equal names is the one replaced
    StoreNamedFilter(f, "text", "*.log");  // names compare exactly
    StoreNamedFilter(f, "Pics", "*.jpg;*.png");
    EXPECT_EQ(f, (Filters{{"All Files", "*"}, {"Text", "*.doc"}, {"Pics", "*.jpg;*.png"}, {"Text", "*.txt"},
                          {"text", "*.log"}}));
    EXPECT_EQ(FindNamedFilter(f, "Text"), 1);
    EXPECT_EQ(FindNamedFilter(f, "nothing"), -1);

    // What could not be read back the same is left out of a name and masks.
    StoreNamedFilter(f, "a=b\nc", "*.x\r\n*.y");
    EXPECT_EQ(f.back(), (NamedFilter{"abc", "*.x*.y"}));
    EXPECT_EQ(ParseFilters(SerializeFilters(f)), f);
}

TEST(FiltersFile, AFreshInstallationOffersAllFilesOnly)
{
    kivtest::ScratchDir dir;
    const std::string path = FiltersFilePath(dir.path());
    EXPECT_EQ(path, dir.path() + "/filters.dat");
    EXPECT_EQ(FiltersFilePath(dir.path() + "/"), path);
    EXPECT_EQ(ChooserFilters(path), (Filters{{"All Files", "*"}}));
    kivtest::writeFile(path, "");
    EXPECT_EQ(ChooserFilters(path), (Filters{{"All Files", "*"}}));
    kivtest::writeFile(path, "junk without equals\n");
    EXPECT_EQ(ChooserFilters(path), (Filters{{"All Files", "*"}}));
    kivtest::writeFile(path, "Web=*.htm?\n");
    EXPECT_EQ(ChooserFilters(path), (Filters{{"Web", "*.htm?"}}));
}

TEST(FiltersFile, WritesTheWholeLibraryReadableByTheUserOnly)
{
    kivtest::ScratchDir dir;
    const std::string path = FiltersFilePath(dir.path());
    const Filters f = {{"All Files", "*"}, {"Text", "*.txt;*.text"}};
    ASSERT_TRUE(SaveFilters(path, f));
    EXPECT_EQ(kivtest::readFile(path), "All Files=*\nText=*.txt;*.text\n");
    struct stat st = {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(LoadFilters(path), f);

    // An existing file readable by others becomes private on the next save.
    chmod(path.c_str(), 0644);
    ASSERT_TRUE(SaveFilters(path, {{"Only", "*.x"}}));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(kivtest::readFile(path), "Only=*.x\n");
    // Nothing is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(FiltersFile, AFailedWriteKeepsTheOldLibrary)
{
    kivtest::ScratchDir dir;
    // The library's place is taken by a folder: nothing can be renamed over it.
    const std::string blocked = FiltersFilePath(dir.path());
    fs::create_directory(blocked);
    fs::create_directory(blocked + "/keep");
    EXPECT_FALSE(SaveFilters(blocked, {{"A", "*"}}));
    EXPECT_TRUE(fs::is_directory(blocked + "/keep"));
    EXPECT_TRUE(LoadFilters(blocked).empty());
    // A folder that does not exist.
    EXPECT_FALSE(SaveFilters(dir.file("absent/filters.dat"), {{"A", "*"}}));
    EXPECT_FALSE(fs::exists(dir.file("absent")));
}

// A filter as the panes apply it, on a real listing in both styles.
TEST(FilterMasks, ARemoteFilesMaskHidesOtherFilesButNoFolder)
{
    const std::vector<std::string> unix = {
        "drwxr-xr-x   2 ftp ftp 4096 Jan  5 10:15 pub",
        "drwxr-xr-x   2 ftp ftp 4096 Jan  5 10:15 Music.zip.d",
        "-rw-r--r--   1 ftp ftp  100 Jan  5 10:15 a.ZIP",
        "-rw-r--r--   1 ftp ftp  100 Jan  5 10:15 b.tar.gz",
        "-rw-r--r--   1 ftp ftp  100 Jan  5 10:15 readme.txt",
        "-rw-r--r--   1 ftp ftp  100 Jan  5 10:15 c.zip.part",
        "lrwxrwxrwx   1 ftp ftp    5 Jan  5 10:15 latest.gz -> b.tar.gz",
        "lrwxrwxrwx   1 ftp ftp    5 Jan  5 10:15 up -> ..",
    };
    const std::vector<std::string> windows = {
        // The pieces of a Windows listing arrive glued together, line ends removed.
        "01-23-01  10:15AM       <DIR>          pub01-24-01  09:00PM                 1234 a.zip"
        "01-24-01  09:00PM                 1234 notes.txt01-24-01  09:00PM                 1234 x.GZ"};
    const auto names = [](const std::vector<PaneItem>& items) {
        std::vector<std::string> out;
        for (const PaneItem& item : items)
            out.push_back(item.name + (item.kind == 0 ? "/" : ""));
        return out;
    };
    RemoteMasks masks;
    masks.RemoteFilesMask = "*.zip;*.gz";
    EXPECT_EQ(names(ParseUnixListing(unix, masks)),
              (std::vector<std::string>{"pub/", "Music.zip.d/", "up -> ../", "a.ZIP", "b.tar.gz",
                                        "latest.gz -> b.tar.gz"}));
    EXPECT_EQ(names(ParseWindowsListing(windows, masks)), (std::vector<std::string>{"pub/", "a.zip", "x.GZ"}));
    // Upper case in the filter is ignored as well.
    masks.RemoteFilesMask = "*.TXT";
    EXPECT_EQ(names(ParseUnixListing(unix, masks)),
              (std::vector<std::string>{"pub/", "Music.zip.d/", "up -> ../", "readme.txt"}));
}

}  // namespace
