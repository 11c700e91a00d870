// No argument can smuggle a second command onto the control connection: a
// CR, LF or NUL in a name, folder, raw command or user name ends the request
// with an error, and the scripted server sees nothing of it.
#include "FtpTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kiv;
using namespace ftptest;
using kivtest::ScratchDir;

namespace {

// The default rule answers 200 to any command without a rule, so a smuggled DELE would succeed
// quietly; only the server transcript can reveal it.
const char* const kScript = R"({"greeting": [{"send": "220 Hi\r\n"}], "commands": [
    {"match": "USER", "actions": [{"send": "331 Password\r\n"}]},
    {"match": "PASS", "actions": [{"send": "230 In\r\n"}]},
    {"match": "PASV", "actions": [{"pasv": "227 Entering Passive Mode (127,0,0,1,{p1},{p2})\r\n"}]}],
    "default": [{"send": "200 OK\r\n"}]})";

// One argument per line-ending variant, plus an embedded NUL; that string gets an explicit length
// of 13 because constructing from a char pointer would stop at the NUL.
const std::vector<std::string> kHostileArguments = {
    "a\r\nDELE victim",
    "a\nDELE victim",
    "a\rDELE victim",
    std::string("a\0DELE victim", 13),
};

// set writes the hostile value into the one property the operation reads, so the same operation
// can be tested once per property.
struct Operation {
    const char* name;
    void (TCustomFtpCli::*op)();
    std::function<void(TFtpClient&, const std::string&)> set;
};

}  // namespace

// After a real login, each of the 20 operations is tried with each of the 4 hostile values, 80
// requests in all; every one must end with status 501, a refusal shown in the display, and the
// session still connected.
TEST(FtpCommandSafety, NoOperationSendsALineBreak)
{
    ScratchDir dir;
    auto server = startScripted(dir, kScript);
    ASSERT_TRUE(server->started());
    RecordingClient r;
    ASSERT_TRUE(r.login(server->port(), "u", "p"));
    r.ftp.SetPassive(true);
    // A local file that a refused download must leave alone.
    const std::string keep = dir.file("keep.txt");
    kivtest::writeFile(keep, "precious");

    auto hostFile = [](TFtpClient& f, const std::string& a) { f.HostFileName = a; };
    auto localName = [](TFtpClient& f, const std::string& a) { f.LocalFileName = a; };
    auto hostDir = [](TFtpClient& f, const std::string& a) { f.HostDirName = a; };
    const std::vector<Operation> ops = {
        {"Cwd", &TCustomFtpCli::Cwd, hostDir},
        {"Mkd", &TCustomFtpCli::Mkd, hostFile},
        {"Rmd", &TCustomFtpCli::Rmd, hostFile},
        {"Dele", &TCustomFtpCli::Dele, hostFile},
        {"RenFrom", &TCustomFtpCli::RenFrom, hostFile},
        {"RenTo", &TCustomFtpCli::RenTo, localName},
        {"Rename (old name)", &TCustomFtpCli::Rename, hostFile},
        {"Rename (new name)", &TCustomFtpCli::Rename, localName},
        {"Size", &TCustomFtpCli::Size, hostFile},
        {"Quote", &TCustomFtpCli::Quote, localName},
        {"Get", &TCustomFtpCli::Get, hostFile},
        {"RestGet", &TCustomFtpCli::RestGet, hostFile},
        {"RetrCmd", &TCustomFtpCli::RetrCmd, hostFile},
        {"Dir", &TCustomFtpCli::Dir, hostFile},
        {"Ls", &TCustomFtpCli::Ls, hostFile},
        {"ListCmd", &TCustomFtpCli::ListCmd, hostFile},
        {"Put", &TCustomFtpCli::Put, hostFile},
        {"Append", &TCustomFtpCli::Append, hostFile},
        {"RestPut", &TCustomFtpCli::RestPut, hostFile},
        {"StorCmd", &TCustomFtpCli::StorCmd, hostFile},
    };
    for (const Operation& o : ops) {
        for (const std::string& hostile : kHostileArguments) {
            // hostile[1] is the first byte after 'a': 13 for the CR LF and CR-only values, 10 for
            // LF, and 0 for NUL.
            SCOPED_TRACE(std::string(o.name) + " with byte " + std::to_string(static_cast<int>(hostile[1])));
            // Sane values everywhere else; the hostile one last.
            r.ftp.HostDirName = "docs";
            r.ftp.HostFileName = "file.txt";
            // A refused download would write to keep.txt; its content is checked after the loop.
            r.ftp.LocalFileName = keep;
            r.ftp.DisplayFileFlag = false;
            o.set(r.ftp, hostile);
            const size_t before = r.done.size();
            r.display.clear();
            r.call(o.op);
            ASSERT_TRUE(r.waitDone(before + 1, 3000));
            EXPECT_FALSE(r.doneInsideCall);
            EXPECT_EQ(r.done.back().error, 501);
            EXPECT_EQ(r.ftp.StatusCode(), 501);
            // The refusal text must start with the fixed prefix and must not echo the smuggled
            // part of the argument.
            EXPECT_EQ(r.ftp.LastResponse().rfind("501 Command not sent: the argument of ", 0), 0u)
                << r.ftp.LastResponse();
            EXPECT_EQ(r.ftp.LastResponse().find("victim"), std::string::npos);
            bool logged = false;
            for (const auto& line : r.display)
                logged |= line.rfind("Error : Command not sent", 0) == 0;
            EXPECT_TRUE(logged);
            EXPECT_EQ(r.ftp.State(), fsReady);
            EXPECT_TRUE(r.ftp.Connected());
        }
    }
    EXPECT_EQ(kivtest::readFile(keep), "precious");
    // The session is intact: a plain command still goes through.
    r.ftp.LocalFileName = "NOOP";
    const size_t before = r.done.size();
    r.call(&TCustomFtpCli::Quote);
    ASSERT_TRUE(r.waitDone(before + 1));
    EXPECT_EQ(r.done.back().error, 0);
    kivtest::pumpEvents(50);
    EXPECT_EQ(transcript(*server), (std::vector<std::string>{"USER u", "PASS p", "NOOP"}));
}

// The sequences that log in themselves refuse before they connect: a user
// name, password, folder or name with a line break never starts a session.
TEST(FtpCommandSafety, WholeSessionSequencesRefuseBeforeConnecting)
{
    // Each operation gets a fresh client that was never connected, and its argument carries CR LF
    // followed by a second command; Done must report 501 while the client stays disconnected.
    ScratchDir dir;
    auto server = startScripted(dir, kScript);
    ASSERT_TRUE(server->started());
    auto hostFile = [](TFtpClient& f, const std::string& a) { f.HostFileName = a; };
    const std::vector<Operation> ops = {
        {"Connect (user)", &TCustomFtpCli::Connect, [](TFtpClient& f, const std::string& a) { f.UserName = a; }},
        {"Connect (password)", &TCustomFtpCli::Connect, [](TFtpClient& f, const std::string& a) { f.PassWord = a; }},
        {"MkDir", &TCustomFtpCli::MkDir, hostFile},
        {"RmDir", &TCustomFtpCli::RmDir, hostFile},
        {"Delete", &TCustomFtpCli::Delete, hostFile},
        {"Delete (folder)", &TCustomFtpCli::Delete, [](TFtpClient& f, const std::string& a) { f.HostDirName = a; }},
        {"RenameFile", &TCustomFtpCli::RenameFile, [](TFtpClient& f, const std::string& a) { f.LocalFileName = a; }},
        {"FileSize", &TCustomFtpCli::FileSize, hostFile},
        {"DoQuote (SITE CHMOD)", &TCustomFtpCli::DoQuote,
         [](TFtpClient& f, const std::string& a) { f.LocalFileName = "SITE CHMOD 644 " + a; }},
    };
    for (const Operation& o : ops) {
        SCOPED_TRACE(o.name);
        RecordingClient r;
        r.setLogin(server->port(), "u", "p");
        r.ftp.HostDirName = "docs";
        r.ftp.HostFileName = "file.txt";
        r.ftp.LocalFileName = "new.txt";
        // The smuggled tail contains EXEC, so the display check below can tell whether any of it
        // was shown.
        o.set(r.ftp, "x\r\nSITE EXEC evil");
        r.call(o.op);
        ASSERT_TRUE(r.waitDone());
        EXPECT_EQ(r.done[0].error, 501);
        EXPECT_FALSE(r.ftp.Connected());
        EXPECT_EQ(r.ftp.State(), fsReady);
        // Neither the smuggled text nor a password shows, not even in the refusal.
        for (const auto& line : r.display)
            EXPECT_EQ(line.find("EXEC"), std::string::npos) << line;
    }
    kivtest::pumpEvents(50);
    // After all the sequences, the server has received no command at all.
    EXPECT_TRUE(transcript(*server).empty());
}
