#include "platform/UserStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::UserStore;

namespace {

const std::string Prefs = "\\SOFTWARE\\KivFTP 1.0\\Prefences";
const std::string Root = "\\SOFTWARE\\KivFTP 1.0";

std::string allBytes()
{
    std::string s;
    for (int b = 1; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

// Strings that need quoting, escaping or the hex form, and dwords at the edges.
struct StringCase {
    const char* name;
    std::string text;
};
const std::vector<StringCase>& stringCases()
{
    static const std::vector<StringCase> cases = {
        {"Empty", ""},
        {"Plain", "ftp.example.org"},
        {"Quote and backslash", "C:\\dir \"quoted\" \\\\server\\"},
        {"Ends in backslash", "a\\"},
        {"Equals and brackets", "x=[y] ; z"},
        {"Line breaks", "one\r\ntwo\nthree"},
        {"Eight-bit", "caf\xE9 \xFC\xDF"},
        {"Embedded zero", std::string("a\0b", 3)},
        {"Only zero", std::string(1, '\0')},
        {"Every byte", allBytes()},
        {"Long plain", std::string(500, 'q')},
    };
    return cases;
}

UserStore filledStore(const std::string& path)
{
    UserStore s(path);
    for (const auto& c : stringCases())
        s.writeString(Prefs, c.name, c.text);
    s.writeDword(Prefs, "Zero", 0);
    s.writeDword(Prefs, "Max", 0xFFFFFFFFu);
    s.writeDword(Prefs, "Negative", static_cast<std::uint32_t>(-5));
    s.writeString(Root, "", "default value");
    s.writeDword("\\SOFTWARE\\KivFTP 1.0\\Main Window", "Top", 100);
    return s;
}

TEST(UserStore, ValuesRoundTripThroughTheFile)
{
    kivtest::ScratchDir dir;
    const std::string path = dir.file("sub/folder/kivftp.reg");
    UserStore out = filledStore(path);
    ASSERT_TRUE(out.save());

    UserStore in(path);
    ASSERT_TRUE(in.load());
    for (const auto& c : stringCases())
        EXPECT_EQ(in.readString(Prefs, c.name), c.text) << c.name;
    EXPECT_EQ(in.readDword(Prefs, "Zero"), 0u);
    EXPECT_EQ(in.readDword(Prefs, "Max"), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<std::int32_t>(*in.readDword(Prefs, "Negative")), -5);
    EXPECT_EQ(in.readString(Root, ""), "default value");
    EXPECT_EQ(in.serialize(), out.serialize());

    // The file holds 7-bit text only, and no temporary file is left behind.
    const std::string text = kivtest::readFile(path);
    for (char c : text)
        EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80 && (c >= 0x20 || c == '\n')) << int(c);
    EXPECT_EQ(QDir(QString::fromStdString(dir.file("sub/folder"))).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QFile::permissions(QString::fromStdString(path)) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // Its own folder is closed as well; the parents are ordinary folders.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(dir.file("sub/folder"))) &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ExeOther | QFileDevice::ExeGroup),
              QFileDevice::Permissions());
}

TEST(UserStore, WritesRegExportSyntax)
{
    UserStore s("unused");
    s.writeString(Prefs, "Host Name", "ftp.example.org");
    s.writeString(Prefs, "Proxy", "a\"b\\c");
    s.writeDword(Prefs, "Keep Alive", 1);
    s.writeDword(Prefs, "Proxy Port", 0x1F90);
    s.writeString(Prefs, "Passwd", "\xCA\xAA");
    EXPECT_EQ(s.serialize(),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0\\Prefences]\n"
              "\"Host Name\"=\"ftp.example.org\"\n"
              "\"Proxy\"=\"a\\\"b\\\\c\"\n"
              "\"Keep Alive\"=dword:00000001\n"
              "\"Proxy Port\"=dword:00001f90\n"
              "\"Passwd\"=hex(1):ca,aa,00\n"
              "\n");
}

TEST(UserStore, ReadsHandWrittenExports)
{
    UserStore s("unused");
    s.parse("Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; a comment\r\n"
            "[HKEY_CURRENT_USER\\Software\\KivFTP 1.0\\Prefences]\r\n"
            "\"Host Name\"=\"ftp.example.org\"\r\n"
            "\"Connect Retries\" = dword:0000000A\r\n"
            "\"Max index size\"=hex(4):64,00,00,00\r\n"
            "\"User\"=hex(1):61,6c,69,\\\r\n"
            "  63,65,00\r\n"
            "\"Binary\"=hex:01,02\r\n"
            "\"Expandable\"=hex(2):41,00\r\n"
            "\"Gone\"=-\r\n"
            "@=\"root default\"\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
            "\"Elsewhere\"=\"x\"\r\n"
            "[-HKEY_CURRENT_USER\\SOFTWARE\\Deleted]\r\n"
            "\"Deleted value\"=\"y\"\r\n");
    // Names and paths compare without regard to case.
    EXPECT_EQ(s.readString("\\SOFTWARE\\KIVFTP 1.0\\PREFENCES", "host name"), "ftp.example.org");
    EXPECT_EQ(s.readDword(Prefs, "Connect Retries"), 10u);
    EXPECT_EQ(s.readDword(Prefs, "Max index size"), 100u);
    EXPECT_EQ(s.readString(Prefs, "User"), "alice");
    EXPECT_EQ(s.readString(Prefs, ""), "root default");
    EXPECT_FALSE(s.valueExists(Prefs, "Binary"));
    EXPECT_FALSE(s.valueExists(Prefs, "Expandable"));
    EXPECT_FALSE(s.valueExists(Prefs, "Gone"));
    EXPECT_FALSE(s.keyExists("\\SOFTWARE\\Other"));
    EXPECT_FALSE(s.keyExists("\\SOFTWARE\\Deleted"));
    EXPECT_EQ(s.keys().size(), 1u);
}

TEST(UserStore, DamagedLinesAreSkippedAndNothingLandsInTheWrongKey)
{
    UserStore s("unused");
    s.parse("REGEDIT4\n"
            "[HKEY_CURRENT_USER\\A]\n"
            "\"good\"=\"1\"\n"
            "\"no closing quote=\"x\n"
            "\"unterminated\"=\"abc\n"
            "\"short dword\"=dword:123\n"
            "\"long dword\"=dword:123456789\n"
            "\"bad hex\"=hex(1):4g,00\n"
            "\"hex without zero\"=hex(1):41,42\n"
            "garbage \x01\xFF line\n"
            "\"after garbage\"=dword:00000002\n"
            "[HKEY_CURRENT_USER\\B\n"
            "\"orphan\"=\"belongs to no whole key\"\n"
            "[HKEY_CURRENT_USER\\C]\n"
            "\"c\"=\"3\"\n");
    EXPECT_EQ(s.readString("A", "good"), "1");
    EXPECT_EQ(s.readDword("A", "after garbage"), 2u);
    for (const char* bad : {"no closing quote=", "unterminated", "short dword", "long dword", "bad hex",
                            "hex without zero", "orphan"})
        EXPECT_FALSE(s.valueExists("A", bad)) << bad;
    EXPECT_FALSE(s.keyExists("B"));
    EXPECT_EQ(s.keys().size(), 2u);
    EXPECT_EQ(s.readString("C", "c"), "3");

    // Names that cannot be spelled on one line are left out of the file.
    UserStore w("unused");
    w.writeString("K", "two\nlines", "v");
    w.writeString("K\nJ", "x", "v");
    w.writeString("K", "fine", "v");
    UserStore r("unused");
    r.parse(w.serialize());
    EXPECT_EQ(r.keys().size(), 1u);
    EXPECT_EQ(r.keys()[0].Values.size(), 1u);
    EXPECT_EQ(r.readString("K", "fine"), "v");
}

// Cut the file after every byte: what loads is always a value that was written,
// and every value whose line was complete before the cut is there.
TEST(UserStore, TruncatedFileKeepsEveryWholeEntry)
{
    UserStore full = filledStore("unused");
    const std::string text = full.serialize();
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const std::string head = text.substr(0, cut);
        UserStore part("unused");
        part.parse(head);
        for (const UserStore::Key& key : part.keys()) {
            for (const UserStore::Value& v : key.Values) {
                if (v.Type == UserStore::ValueType::String)
                    ASSERT_EQ(full.readString(key.Path, v.Name), v.Text) << "cut " << cut << " " << v.Name;
                else
                    ASSERT_EQ(full.readDword(key.Path, v.Name), v.Dword) << "cut " << cut << " " << v.Name;
            }
        }
        // Whole lines before the cut: their values must have survived.
        std::string section;
        std::size_t pos = 0;
        while (true) {
            const std::size_t end = head.find('\n', pos);
            if (end == std::string::npos)
                break;
            std::string line = head.substr(pos, end - pos);
            pos = end + 1;
            if (line.rfind("[HKEY_CURRENT_USER\\", 0) == 0) {
                section = line.substr(19, line.size() - 20);
                ASSERT_TRUE(part.keyExists(section)) << "cut " << cut;
            } else if (line.size() > 1 && line[0] == '"' && line.back() != '\\') {
                const std::string name = line.substr(1, line.find('"', 1) - 1);
                ASSERT_TRUE(part.valueExists(section, name)) << "cut " << cut << " " << name;
            }
        }
    }
}

TEST(UserStore, KeysBehaveLikeRegistryKeys)
{
    UserStore s("unused");
    EXPECT_FALSE(s.keyExists(Root));
    s.writeDword("\\SOFTWARE\\KivFTP 1.0\\Main Window", "Top", 1);
    EXPECT_TRUE(s.keyExists(Root));  // a parent exists once a child does
    EXPECT_TRUE(s.keyExists("SOFTWARE\\KivFTP 1.0\\Main Window\\"));
    EXPECT_FALSE(s.keyExists("\\SOFTWARE\\KivFTP"));  // a prefix of a name is not a parent

    s.writeString(Prefs, "A", "1");
    s.writeString(Prefs, "B", "2");
    s.writeDword(Prefs, "a", 7);  // replaces "A" in place, with the new type
    EXPECT_EQ(s.readDword(Prefs, "A"), 7u);
    EXPECT_EQ(s.readString(Prefs, "A"), std::nullopt);
    ASSERT_EQ(s.keys().back().Values.size(), 2u);
    EXPECT_EQ(s.keys().back().Values.front().Name, "A");

    s.createKey("\\SOFTWARE\\KivFTP 1.0\\Connect Window");
    EXPECT_TRUE(s.keyExists("\\SOFTWARE\\KivFTP 1.0\\Connect Window"));
    s.deleteKey(Root);
    EXPECT_TRUE(s.keys().empty());
}

TEST(UserStore, FileLocationAndFailures)
{
    kivtest::ScratchDir dir;
    dir.useAsXdgHome();
    EXPECT_EQ(UserStore::defaultPath(), dir.file("config/kivftp/kivftp.reg"));

    UserStore missing(dir.file("nothing.reg"));
    EXPECT_TRUE(missing.load());
    EXPECT_TRUE(missing.keys().empty());

    kivtest::writeFile(dir.file("plainfile"), "x");
    UserStore blocked(dir.file("plainfile/kivftp.reg"));
    blocked.writeString(Root, "Language", "English.dll");
    EXPECT_FALSE(blocked.save());

    // A failed save leaves the previous file untouched.
    const std::string path = dir.file("kept.reg");
    kivtest::writeFile(path, "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"old\"\n");
    QFile::setPermissions(QString::fromStdString(dir.path()), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    UserStore s(path);
    ASSERT_TRUE(s.load());
    s.writeString("K", "v", "new");
    const bool saved = s.save();
    QFile::setPermissions(QString::fromStdString(dir.path()),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    UserStore again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readString("K", "v"), saved ? "new" : "old");
}

}  // namespace
