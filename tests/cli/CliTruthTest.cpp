// kivftp-cli against servers that fail in the ways real ones do: a start
// folder that does not exist, text files, a short file announced whole,
// refusals with and without data, a stranger on the data port, a full disk,
// resumes that cannot resume, and passive mode on both sides. Every run must
// end within seconds, with exit 1 and the reason whenever the result is not
// the whole file.
#include "CliRunner.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using kivtest::CliRun;

using kivtest::pattern;

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

bool vsftpdUsable() { return geteuid() == 0 && QFile::exists("/usr/sbin/vsftpd"); }

struct CliTruth : ::testing::Test {
    kivtest::ScratchDir appDir, root, work;

    CliRun run(const QStringList& args) { return kivtest::runCli(appDir.path(), args, work.path()); }

    static QString url(int port, const std::string& path, const std::string& login = "user:pass@")
    {
        return QString::fromStdString("ftp://" + login + "127.0.0.1:" + std::to_string(port) + path);
    }

    // A scripted server that logs in, lists one file `listed` of `size` bytes
    // and answers the data commands with `rules` (JSON objects, comma
    // separated, matched before the standard ones).
    std::unique_ptr<kivtest::ServerProcess> scripted(const std::string& listed, std::size_t size,
                                                     const std::string& rules,
                                                     const std::string& greeting = R"({"send": "220 Scripted.\r\n"})")
    {
        const std::string line = "-rw-r--r-- 1 u g " + std::to_string(size) + " Jan 01 2024 " + listed + "\\r\\n";
        const std::string script = R"({"greeting": [)" + greeting + R"(],
 "commands": [)" + rules + R"(,
  {"match": "USER", "actions": [{"send": "331 Password.\r\n"}]},
  {"match": "PASS", "actions": [{"send": "230 In.\r\n"}]},
  {"match": "SYST", "actions": [{"send": "215 UNIX Type: L8\r\n"}]},
  {"match": "PWD", "actions": [{"send": "257 \"/\" is current.\r\n"}]},
  {"match": "TYPE", "actions": [{"send": "200 Ok.\r\n"}]},
  {"match": "REST", "actions": [{"send": "350 Restarting.\r\n"}]},
  {"match": "PASV", "actions": [{"pasv": "227 Entering Passive Mode (127,0,0,1,{p1},{p2}).\r\n"}]},
  {"match": "PORT", "actions": [{"send": "200 Ok.\r\n"}]},
  {"match": "LIST", "actions": [{"send": "150 Here.\r\n"}, {"data_open": true},
     {"data_send": ")" + line + R"("}, {"data_close": true}, {"send": "226 Done.\r\n"}]},
  {"match": "QUIT", "actions": [{"send": "221 Bye.\r\n"}, {"close": true}]}
 ]})";
        const std::string file = appDir.file("script.json");
        kivtest::writeFile(file, script);
        return std::make_unique<kivtest::ServerProcess>(
            QStringLiteral("/usr/bin/python3"),
            QStringList{QString::fromStdString(kivtest::testsPath("servers/scripted_server.py")), "--script",
                        QString::fromStdString(file)});
    }

    std::unique_ptr<kivtest::ServerProcess> vsftpd(bool passiveOnly)
    {
        std::filesystem::permissions(appDir.path(), std::filesystem::perms::all);
        QStringList args{QString::fromStdString(kivtest::testsPath("servers/vsftpd_server.py")), "--root",
                         QString::fromStdString(root.path())};
        if (passiveOnly)
            args << "--passive-only";
        return std::make_unique<kivtest::ServerProcess>(QStringLiteral("/usr/bin/python3"), args);
    }
};

}  // namespace

// A start folder the server refuses never turns into the login folder: the
// file of the same name there is not fetched, nothing is stored there.
TEST_F(CliTruth, RefusedFolderTransfersNothingElsewhere)
{
    kivtest::writeFile(root.file("readme.txt"), "the login folder's readme\n");
    kivtest::writeFile(work.file("up.txt"), "upload\n");
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const struct {
        QStringList args;
        const char* what;
    } cases[] = {
        {{"--dir", QString::fromStdString(work.path()), url(server->port(), "/nosuchdir/readme.txt")}, "download"},
        {{"--put", "up.txt", url(server->port(), "/nosuchdir/")}, "upload"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.what << r.err;
        EXPECT_TRUE(has(r.err, "Error : Could not enter the folder /nosuchdir/ (550 ")) << r.err;
        EXPECT_FALSE(has(r.err, "RETR") || has(r.err, "STOR")) << c.what << ": nothing is transferred\n" << r.err;
        EXPECT_TRUE(has(r.err, "kivftp-cli: could not enter /nosuchdir/: 550 ")) << r.err;
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(work.file("readme.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root.file("up.txt"))));
}

// pyftpdlib converts line ends in text mode, vsftpd sends and stores the
// bytes as they are: on disk the lines end with LF either way, and what
// goes to the server ends with CR LF.
TEST_F(CliTruth, TextModeFilesHaveThisPlatformsLineEnds)
{
    const std::string cafe = "caf\xc3\xa9.txt";
    kivtest::writeFile(root.file(cafe), "caf\xc3\xa9\n");            // pyftpdlib sends CR LF
    kivtest::writeFile(root.file("dos.txt"), "one\r\ntwo\r\n");      // vsftpd sends it raw
    kivtest::writeFile(work.file("notes.txt"), "x\ny\r\nz\n");
    {
        auto server = kivtest::startPyFtpd(root.path());
        ASSERT_TRUE(server->started());
        const CliRun r = run({"-q", url(server->port(), "/" + cafe)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(kivtest::readFile(work.file(cafe)), "caf\xc3\xa9\n");
        QDir(QString::fromStdString(root.path())).mkdir("in");
        const CliRun up = run({"-q", "--put", "notes.txt", url(server->port(), "/in/")});
        EXPECT_EQ(up.exitCode, 0) << up.err;
        EXPECT_EQ(kivtest::readFile(root.file("in/notes.txt")), "x\ny\nz\n");

        // A partial text copy is not continued from its own size.
        kivtest::writeFile(work.file(cafe), "caf");
        const CliRun resumed = run({"--resume", url(server->port(), "/" + cafe)});
        EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
        EXPECT_TRUE(has(resumed.err, "moves as text, so its size here differs from the server's")) << resumed.err;
        EXPECT_FALSE(has(resumed.err, "REST")) << resumed.err;
        EXPECT_EQ(kivtest::readFile(work.file(cafe)), "caf\xc3\xa9\n");
    }
    if (!vsftpdUsable())
        GTEST_SKIP() << "vsftpd needs root and /usr/sbin/vsftpd";
    auto server = vsftpd(false);
    ASSERT_TRUE(server->started()) << server->output();
    const CliRun r = run({"-q", url(server->port(), "/dos.txt", "")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(kivtest::readFile(work.file("dos.txt")), "one\ntwo\n");
    const CliRun up = run({"-q", "--put", "notes.txt", url(server->port(), "/upload/", "")});
    EXPECT_EQ(up.exitCode, 0) << up.err;
    EXPECT_EQ(kivtest::readFile(root.file("upload/notes.txt")), "x\r\ny\r\nz\r\n");
}

// Replies no real server sends on purpose, each ending within seconds.
TEST_F(CliTruth, BrokenDownloadsNeverEndAsSuccess)
{
    const struct {
        const char* what;
        std::size_t listedSize;
        std::string rules;
        QStringList extra;
        std::size_t fileSize;     // what stays on disk
        int retrs;                // RETR commands the server sees
        std::string logged;
        int exitCode = 1;
    } cases[] = {
        {"226 after half of an announced file", 1000000,
         R"({"match": "RETR", "once": true, "actions": [{"send": "150 Opening BINARY mode data connection for f.bin (1000000 bytes).\r\n"},
            {"data_open": true}, {"data_send_size": 500000}, {"data_close": true}, {"send": "226 Done.\r\n"}]},
           {"match": "RETR", "actions": [{"send": "150 Opening BINARY mode data connection for f.bin (1000000 bytes).\r\n"},
            {"data_open": true}, {"data_close": true}, {"send": "226 Done.\r\n"}]})",
         {}, 500000, 6, "Error : f.bin is incomplete: 500000 of 1000000 bytes arrived"},
        {"426 without data to every RETR", 1000,
         R"({"match": "RETR", "actions": [{"send": "150 Opening.\r\n"}, {"data_open": true}, {"data_close": true},
            {"send": "426 Connection closed; transfer aborted.\r\n"}]})",
         {}, 0, 1, "Status : 426 Connection closed; transfer aborted."},
        {"451 after the whole file", 300000,
         R"({"match": "RETR", "actions": [{"send": "150 Opening.\r\n"}, {"data_open": true}, {"data_send_size": 300000},
            {"data_close": true}, {"send": "451 Local error in processing.\r\n"}]})",
         {}, 300000, 1, "Error : f.bin: the server ended the transfer with: 451 Local error in processing."},
        {"a stranger reaches the data port first", 9,
         R"({"match": "RETR", "actions": [{"stranger_send": "EVIL BYTES", "from": "127.0.0.2"},
            {"send": "150 Opening.\r\n"}, {"data_open": true}, {"data_send": "GOOD DATA"}, {"data_close": true},
            {"send": "226 Done.\r\n"}]})",
         {"--active"}, 9, 1, "Refused a data connection from 127.0.0.2: not the server's address", 0},
        // No count in the 150 reply and SIZE refused: the listing read from
        // the server moments before is the witness for a short copy...
        {"a quiet server cuts the file short", 1000000,
         R"({"match": "RETR", "once": true, "actions": [{"send": "150 Opening.\r\n"},
            {"data_open": true}, {"data_send_size": 500000}, {"data_close": true}, {"send": "226 Done.\r\n"}]},
           {"match": "RETR", "actions": [{"send": "150 Opening.\r\n"}, {"data_open": true}, {"data_close": true},
            {"send": "226 Done.\r\n"}]},
           {"match": "SIZE", "actions": [{"send": "550 No SIZE here.\r\n"}]})",
         {}, 500000, 6, "Error : f.bin is incomplete: 500000 of 1000000 bytes arrived"},
        // ... while a copy longer than listed only warns.
        {"a quiet server sends more than listed", 1000,
         R"({"match": "RETR", "actions": [{"send": "150 Opening.\r\n"}, {"data_open": true},
            {"data_send_size": 2000}, {"data_close": true}, {"send": "226 Done.\r\n"}]},
           {"match": "SIZE", "actions": [{"send": "550 No SIZE here.\r\n"}]})",
         {}, 2000, 1, "Status : f.bin: 2000 bytes arrived where the listing shows 1000", 0},
        // After REST this server announces the bytes still to come: a short
        // attempt is continued, not taken as a file of that size.
        {"after REST the count is the rest, and 226 comes early", 1000000,
         R"({"match": "RETR", "once": true, "actions": [{"send": "150 Opening (1000000 bytes).\r\n"},
            {"data_open": true}, {"data_send_size": 500000}, {"data_close": true}, {"send": "426 Broken.\r\n"}]},
           {"match": "RETR", "once": true, "actions": [{"send": "150 Opening (500000 bytes).\r\n"},
            {"data_open": true}, {"data_send_size": 200000}, {"data_close": true}, {"send": "226 Done.\r\n"}]},
           {"match": "RETR", "actions": [{"send": "150 Opening (300000 bytes).\r\n"},
            {"data_open": true}, {"data_send_size": 300000}, {"data_close": true}, {"send": "226 Done.\r\n"}]})",
         {}, 1000000, 3, "Command : REST 700000", 0},
        {"after REST a broken attempt that matches the count", 1000000,
         R"({"match": "RETR", "once": true, "actions": [{"send": "150 Opening (1000000 bytes).\r\n"},
            {"data_open": true}, {"data_send_size": 250000}, {"data_close": true}, {"send": "426 Broken.\r\n"}]},
           {"match": "RETR", "once": true, "actions": [{"send": "150 Opening (750000 bytes).\r\n"},
            {"data_open": true}, {"data_send_size": 500000}, {"data_close": true}, {"send": "426 Broken.\r\n"}]},
           {"match": "RETR", "actions": [{"send": "150 Opening (250000 bytes).\r\n"},
            {"data_open": true}, {"data_send_size": 250000}, {"data_close": true}, {"send": "226 Done.\r\n"}]})",
         {}, 1000000, 3, "Command : REST 750000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = scripted("f.bin", c.listedSize, c.rules);
        ASSERT_TRUE(server->started()) << server->output();
        QFile::remove(QString::fromStdString(work.file("f.bin")));
        QElapsedTimer clock;
        clock.start();
        const CliRun r = run(QStringList{"--retry-pause", "50", "--timeout", "20"} + c.extra +
                             QStringList{url(server->port(), "/f.bin")});
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_TRUE(has(r.err, c.logged)) << r.err;
        EXPECT_EQ(kivtest::readFile(work.file("f.bin")).size(), c.fileSize);
        if (std::string(c.what).find("stranger") != std::string::npos)
            EXPECT_EQ(kivtest::readFile(work.file("f.bin")), "GOOD DATA");
        EXPECT_EQ(count(server->output(), "CMD RETR"), c.retrs) << server->output();
    }
}

// The engine's own retries are no sign of life: a time-out shorter than the
// retries take ends the run, although every retry gets replies.
TEST_F(CliTruth, RetriesWithoutProgressDoNotRenewTheTimeout)
{
    auto server = scripted("f.bin", 5000, R"({"match": "RETR", "once": true, "actions": [{"send": "150 Opening.\r\n"},
        {"data_open": true}, {"data_send_size": 1000}, {"data_close": true}, {"send": "426 Broken.\r\n"}]},
      {"match": "RETR", "actions": [{"send": "150 Opening.\r\n"}, {"data_open": true}, {"data_close": true},
        {"send": "426 Broken.\r\n"}]})");
    ASSERT_TRUE(server->started());
    const CliRun r = run({"-q", "--retry-pause", "400", "--timeout", "2", url(server->port(), "/f.bin")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "kivftp-cli: no word from 127.0.0.1:" + std::to_string(server->port()) + " for 2 s\n");
    EXPECT_LT(count(server->output(), "CMD RETR"), 6) << "given up on before the retries ran out";
}

// A disk that fills up is reported in the system's words and not retried.
TEST_F(CliTruth, FullDiskIsReportedAndNotRetried)
{
    kivtest::writeFile(root.file("big.bin"), pattern(3000000, 4));
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    kivtest::ScratchDir small;
    const QString target = QString::fromStdString(small.path());
    const bool mounted =
        geteuid() == 0 && ::mount("tmpfs", small.path().c_str(), "tmpfs", 0, "size=1m") == 0;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KIVFTP_APP_DIR", QString::fromStdString(appDir.path()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(work.path()));
    const QStringList cli{QStringLiteral(KIV_APP_DIR "/kivftp-cli"), "--retry-pause", "50", "--dir", target,
                          url(server->port(), "/big.bin")};
    if (mounted) {
        p.start(cli[0], cli.mid(1));
    } else {
        // Without a small file system: a file-size limit, with the signal
        // ignored so that writes past it fail with EFBIG.
        p.start("/bin/bash", QStringList{"-c", "trap '' XFSZ; ulimit -f 1024; exec \"$0\" \"$@\""} + cli);
    }
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(kivtest::waitUntil([&] { return p.state() == QProcess::NotRunning; }, 30000));
    const std::string err = p.readAllStandardError().toStdString();
    if (mounted)
        ::umount(small.path().c_str());
    EXPECT_EQ(p.exitCode(), 1) << err;
    EXPECT_TRUE(has(err, std::string("big.bin: cannot write the local file: ") +
                             (mounted ? "No space left on device" : "File too large")))
        << err;
    EXPECT_EQ(count(err, "Command : RETR"), 1) << err;
    EXPECT_FALSE(has(err, "Command : REST")) << err;
}

// A resume asked for where the target already holds more fails instead of
// doing nothing; the files are left as they were.
TEST_F(CliTruth, ResumeWithTheLargerFileOnTheTargetFails)
{
    kivtest::writeFile(root.file("down.bin"), pattern(1000, 5));
    kivtest::writeFile(work.file("down.bin"), pattern(2000, 5));
    kivtest::writeFile(root.file("up.bin"), pattern(2000, 6));
    kivtest::writeFile(work.file("up.bin"), pattern(1000, 6));
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const CliRun down = run({"--resume", url(server->port(), "/down.bin")});
    EXPECT_EQ(down.exitCode, 1) << down.err;
    EXPECT_TRUE(has(down.err, "down.bin cannot be resumed: the local file is larger than the remote file"))
        << down.err;
    const CliRun up = run({"--resume", "--put", "up.bin", url(server->port(), "/")});
    EXPECT_EQ(up.exitCode, 1) << up.err;
    EXPECT_TRUE(has(up.err, "Error : up.bin cannot be resumed: the remote file is larger than the local file"))
        << up.err;
    EXPECT_EQ(kivtest::readFile(work.file("down.bin")), pattern(2000, 5));
    EXPECT_EQ(kivtest::readFile(root.file("up.bin")), pattern(2000, 6));
}

// A broken upload continues from the size the server reports it holds: one
// that the server cuts off again and again still arrives whole, while one the
// server never keeps more of is given up after a few attempts.
TEST_F(CliTruth, BrokenUploadsContinueWhereTheServerStoppedOrEnd)
{
    const struct {
        const char* what;
        QStringList faults;
        int exitCode;
        std::string logged;
    } cases[] = {
        {"every attempt keeps 100000 more bytes", {}, 0, "Command : REST 400000"},
        {"the server never keeps more than 100000 bytes", {"--at-position"}, 1,
         "Error : Gave up on u.bin after 5 attempts that moved nothing: 426 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kivtest::ScratchDir serverRoot;
        kivtest::writeFile(work.file("u.bin"), pattern(500000, 7));
        kivtest::ServerProcess server(QStringLiteral("/usr/bin/python3"),
                                      QStringList{QString::fromStdString(kivtest::testsPath("servers/pyftpd_server.py")),
                                                  "--root", QString::fromStdString(serverRoot.path()),
                                                  "--break-upload", "u.bin", "--after", "100000", "--always",
                                                  "--pause", "0"} +
                                          c.faults);
        ASSERT_TRUE(server.started());
        QElapsedTimer clock;
        clock.start();
        const CliRun r = run({"--retry-pause", "50", "--put", "u.bin", url(server.port(), "/")});
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_TRUE(has(r.err, c.logged)) << r.err;
        if (c.exitCode == 0)
            EXPECT_TRUE(kivtest::readFile(serverRoot.file("u.bin")) == pattern(500000, 7));
        else
            EXPECT_EQ(count(r.err, "Command : STOR"), 6) << r.err;
    }
}

// Passive mode is the default; a server that refuses PASV is served with
// PORT for the rest of the session, and one that refuses PORT works in
// passive mode only.
TEST_F(CliTruth, PassiveByDefaultWithAFallbackToPort)
{
    kivtest::writeFile(root.file("f.bin"), pattern(200000, 8));
    {
        auto server = kivtest::startPyFtpd(root.path(), {"--no-pasv"});
        ASSERT_TRUE(server->started());
        const CliRun r = run({url(server->port(), "/f.bin")});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(count(r.err, "PASV refused"), 1) << "said once for the listing and the file\n" << r.err;
        EXPECT_EQ(count(r.err, "Command : PASV"), 1) << r.err;
        EXPECT_EQ(count(r.err, "Command : PORT"), 2) << r.err;
        EXPECT_TRUE(kivtest::readFile(work.file("f.bin")) == pattern(200000, 8));
    }
    {
        auto server = kivtest::startPyFtpd(root.path(), {"--no-port"});
        ASSERT_TRUE(server->started());
        QFile::remove(QString::fromStdString(work.file("f.bin")));
        const CliRun active = run({"-q", "--active", url(server->port(), "/f.bin")});
        EXPECT_EQ(active.exitCode, 1) << "--active sends PORT, which this server refuses";
        const CliRun passive = run({"-q", url(server->port(), "/f.bin")});
        EXPECT_EQ(passive.exitCode, 0) << passive.err;
        EXPECT_TRUE(kivtest::readFile(work.file("f.bin")) == pattern(200000, 8));
    }
    if (!vsftpdUsable())
        GTEST_SKIP() << "vsftpd needs root and /usr/sbin/vsftpd";
    auto server = vsftpd(true);
    ASSERT_TRUE(server->started()) << server->output();
    QFile::remove(QString::fromStdString(work.file("f.bin")));
    const CliRun r = run({url(server->port(), "/f.bin", "")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.err, "Command : PASV")) << r.err;
    EXPECT_TRUE(kivtest::readFile(work.file("f.bin")) == pattern(200000, 8));
}

// An IPv6 literal in brackets: the control connection goes to ::1 and the
// data connections use EPSV or EPRT, which carry no IPv4 address; a server
// that refuses EPSV is served with EPRT.
TEST_F(CliTruth, Ipv6AddressesUseTheExtendedCommands)
{
    kivtest::writeFile(root.file("f.bin"), pattern(100000, 9));
    const struct {
        QStringList serverArgs, cliArgs;
        const char* sent;       // the command that opened the data connections
        int refusals;           // "EPSV refused" lines in the log
    } cases[] = {
        {{"--ipv6"}, {}, "Command : EPSV", 0},
        {{"--ipv6"}, {"--active"}, "Command : EPRT |2|::1|", 0},
        {{"--ipv6", "--no-pasv"}, {}, "Command : EPRT |2|::1|", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        auto server = kivtest::startPyFtpd(root.path(), c.serverArgs);
        ASSERT_TRUE(server->started()) << server->output();
        QFile::remove(QString::fromStdString(work.file("f.bin")));
        const QString address =
            QString::fromStdString("ftp://user:pass@[::1]:" + std::to_string(server->port()) + "/f.bin");
        const CliRun r = run(c.cliArgs + QStringList{address});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(count(r.err, c.sent), 2) << "the listing and the file\n" << r.err;
        EXPECT_EQ(count(r.err, "EPSV refused"), c.refusals) << r.err;
        EXPECT_FALSE(has(r.err, "Command : PASV") || has(r.err, "Command : PORT")) << r.err;
        EXPECT_TRUE(kivtest::readFile(work.file("f.bin")) == pattern(100000, 9));
    }
}

// A binary copy shorter than the server's file is an unfinished one: without
// an answer for existing files it is neither skipped as done nor touched,
// and the run fails naming --resume. Equal copies, text files and an
// explicit --skip are skipped as before.
TEST_F(CliTruth, UnfinishedCopyIsNotSkippedAsDone)
{
    kivtest::writeFile(root.file("big.bin"), pattern(3000000, 10));
    kivtest::writeFile(root.file("same.bin"), pattern(1000, 11));
    kivtest::writeFile(root.file("notes.txt"), "one\ntwo\nthree\n");
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const struct {
        const char* file;
        std::string local;
        QStringList extra;
        int exitCode;
        std::string logged;
    } cases[] = {
        {"big.bin", pattern(3000000, 10).substr(0, 800000), {}, 1,
         "/big.bin is shorter than the remote file: --resume continues it"},
        {"big.bin", pattern(3000000, 10).substr(0, 800000), {"--skip"}, 0, "/big.bin exists; skipped\n"},
        {"same.bin", pattern(1000, 11), {}, 0, "/same.bin exists; skipped (use --resume"},
        {"notes.txt", "one\n", {}, 0, "/notes.txt exists; skipped (use --resume"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.extra.join(" ").toStdString());
        kivtest::writeFile(work.file(c.file), c.local);
        const CliRun r = run(c.extra + QStringList{url(server->port(), std::string("/") + c.file)});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_TRUE(has(r.err, c.logged)) << r.err;
        EXPECT_FALSE(has(r.err, "Command : RETR")) << r.err;
        EXPECT_TRUE(kivtest::readFile(work.file(c.file)) == c.local) << "left as it was";
        if (c.exitCode == 1)
            EXPECT_TRUE(has(r.err, "kivftp-cli: big.bin: big.bin here holds 800000 of the server's 3000000 bytes: "
                                   "it is not a finished copy"))
                << r.err;
    }
    const CliRun resumed = run({"--resume", url(server->port(), "/big.bin")});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_TRUE(has(resumed.err, "Command : REST 800000")) << resumed.err;
    EXPECT_TRUE(kivtest::readFile(work.file("big.bin")) == pattern(3000000, 10));
}

// Under --resume a text file is sent again from the start, whichever side
// holds more bytes: its size on either side says nothing about how much of
// it arrived.
TEST_F(CliTruth, TextFilesUnderResumeAreSentAgainFromTheStart)
{
    kivtest::writeFile(root.file("short.txt"), "one\n");
    kivtest::writeFile(work.file("short.txt"), "one\ntwo\nthree\n");
    kivtest::writeFile(root.file("crlf.txt"), "x\r\ny\r\n");  // complete, and larger in network bytes
    kivtest::writeFile(work.file("crlf.txt"), "x\ny\n");
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const CliRun down = run({"--resume", url(server->port(), "/short.txt")});
    EXPECT_EQ(down.exitCode, 0) << down.err;
    EXPECT_TRUE(has(down.err, "short.txt moves as text")) << down.err;
    EXPECT_FALSE(has(down.err, "REST")) << down.err;
    EXPECT_EQ(kivtest::readFile(work.file("short.txt")), "one\n");
    const CliRun up = run({"--resume", "--put", "crlf.txt", url(server->port(), "/")});
    EXPECT_EQ(up.exitCode, 0) << up.err;
    EXPECT_FALSE(has(up.err, "REST")) << up.err;
    EXPECT_TRUE(has(up.err, "Command : STOR crlf.txt")) << up.err;
    EXPECT_EQ(kivtest::readFile(root.file("crlf.txt")), "x\ny\n");
}

// A 421 or a closed control connection after the login ends the session at
// once, with the reason: no wait for --timeout, and no "login failed".
TEST_F(CliTruth, ClosedControlConnectionEndsTheRunAtOnce)
{
    const struct {
        const char* what;
        std::string rules;
        std::string path;
        std::string reason;
    } cases[] = {
        {"421 at SYST", R"({"match": "SYST", "actions": [{"send": "421 Too many users.\r\n"}, {"close": true}]})", "/f.bin",
         "421 Too many users."},
        {"closed at CWD", R"({"match": "CWD", "actions": [{"close": true}]})", "/sub/f.bin",
         "421 Connection closed by the server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = scripted("f.bin", 10, c.rules);
        ASSERT_TRUE(server->started()) << server->output();
        QElapsedTimer clock;
        clock.start();
        const CliRun r = run({"--timeout", "40", url(server->port(), c.path)});
        EXPECT_LT(clock.elapsed(), 10000) << r.err;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(has(r.err, "kivftp-cli: the session with 127.0.0.1:" + std::to_string(server->port()) +
                                   " ended: " + c.reason))
            << r.err;
        EXPECT_FALSE(has(r.err, "login to")) << r.err;
    }
}

// A reply that never ends, replies that trickle in, a greeting sent a byte
// at a time: each wait for a reply is bounded, however many bytes arrive.
// A transfer whose data keep moving is never cut.
TEST_F(CliTruth, EndlessAndTricklingRepliesAreBounded)
{
    const std::string noWord = "kivftp-cli: no word from 127.0.0.1:";
    const struct {
        const char* what;
        std::string greeting, rules;
        std::size_t listed;
        int exitCode;
        std::string said;  // the final line, after the port where it starts with noWord
    } cases[] = {
        {"an endless run of 150- lines", R"({"send": "220 Scripted.\r\n"})",
         R"({"match": "RETR", "actions": [{"repeat": "150-still opening\r\n", "count": 200000}]})", 10, 1,
         "sent a reply without end: The server's reply ran past 10000 lines or 1 MiB without ending"},
        {"150- lines trickling in", R"({"send": "220 Scripted.\r\n"})",
         R"({"match": "RETR", "actions": [{"trickle": "150-still opening\r\n", "every": 0.2, "for": 30}]})", 10, 1,
         noWord},
        {"a greeting one byte at a time", R"({"trickle": "2", "every": 0.5, "for": 30})", "", 10, 1, noWord},
        // Every reply within the time-out, but the greeting and login as a
        // whole take longer.
        {"a greeting and a login that take their time", R"({"sleep": 1.2}, {"send": "220 Slow.\r\n"})",
         R"({"match": "USER", "actions": [{"sleep": 1.2}, {"send": "331 Password.\r\n"}]},
            {"match": "PASS", "actions": [{"sleep": 1.2}, {"send": "230 In.\r\n"}]})",
         10, 1, " did not greet and log in within 2 s\n"},
        {"data that keep moving slowly", R"({"send": "220 Scripted.\r\n"})",
         R"({"match": "RETR", "actions": [{"send": "150 Opening.\r\n"}, {"data_open": true},
            {"data_trickle": 1000, "every": 0.5, "count": 9}, {"data_close": true}, {"send": "226 Done.\r\n"}]})",
         9000, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = scripted("f.bin", c.listed, c.rules.empty() ? R"({"match": "NOOP", "actions": []})" : c.rules,
                               c.greeting);
        ASSERT_TRUE(server->started()) << server->output();
        QFile::remove(QString::fromStdString(work.file("f.bin")));
        QElapsedTimer clock;
        clock.start();
        const CliRun r = run({"-q", "--timeout", "2", url(server->port(), "/f.bin")});
        EXPECT_LT(clock.elapsed(), 10000) << r.err;
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.said == noWord)
            EXPECT_EQ(r.err, noWord + std::to_string(server->port()) + " for 2 s\n");
        else if (!c.said.empty())
            EXPECT_TRUE(has(r.err, c.said)) << r.err;
        else
            EXPECT_EQ(kivtest::readFile(work.file("f.bin")).size(), c.listed) << r.err;
    }
}

// The disk fills up during a resume: the client sends ABOR and waits a
// bounded time for the replies, whether the server answers it or not, and
// ends with the system's words, not the server's 426.
TEST_F(CliTruth, FullDiskDuringResumeEndsWithTheSystemsWords)
{
    kivtest::writeFile(root.file("big.bin"), pattern(3000000, 12));
    auto real = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(real->started());
    auto silent = scripted("big.bin", 3000000, R"({"match": "RETR", "actions": [{"send": "150 Opening.\r\n"},
        {"data_open": true}, {"data_send_size": 2500000}, {"hang": true}]},
      {"match": "ABOR", "actions": [{"hang": true}]})");
    ASSERT_TRUE(silent->started());
    const struct {
        const char* what;
        int port;
    } cases[] = {{"pyftpdlib", real->port()}, {"a server that ignores ABOR", silent->port()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kivtest::writeFile(work.file("big.bin"), pattern(3000000, 12).substr(0, 500000));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KIVFTP_APP_DIR", QString::fromStdString(appDir.path()));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(work.path()));
        // A file-size limit of 1 MiB, with the signal ignored so that writes
        // past it fail (EFBIG) as on a full disk.
        p.start("/bin/bash", QStringList{"-c", "trap '' XFSZ; ulimit -f 1024; exec \"$0\" \"$@\"",
                                         QStringLiteral(KIV_APP_DIR "/kivftp-cli"), "--resume", "--timeout", "60",
                                         url(c.port, "/big.bin")});
        ASSERT_TRUE(p.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(kivtest::waitUntil([&] { return p.state() == QProcess::NotRunning; }, 30000));
        EXPECT_LT(clock.elapsed(), 15000);
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitCode(), 1) << err;
        EXPECT_TRUE(has(err, "Command : ABOR")) << err;
        EXPECT_TRUE(has(err, "kivftp-cli: big.bin: ")) << err;
        EXPECT_TRUE(has(err, "/big.bin: cannot write the local file: File too large\n")) << err;
        EXPECT_FALSE(has(err, "kivftp-cli: big.bin: 426")) << err;
        EXPECT_EQ(kivtest::readFile(work.file("big.bin")).size(), 1024u * 1024u);
    }
}

// A listing that never ends is stopped at its bound and kept nowhere. The
// client runs with a capped address space: should the bound fail, it dies
// instead of taking the machine down.
TEST_F(CliTruth, EndlessListingIsStoppedAtItsBound)
{
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"short lines: the line bound", "-rw-r--r-- 1 u g 1 Jan 01 2024 x\\r\\n"},
        {"long lines: the byte bound", "-rw-r--r-- 1 u g 1 Jan 01 2024 " + std::string(2000, 'n') + "\\r\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = scripted("f.bin", 10, R"({"match": "LIST", "actions": [{"send": "150 Here.\r\n"},
            {"data_open": true}, {"data_endless": ")" + c.line + R"("}, {"send": "226 Done.\r\n"}]})");
        ASSERT_TRUE(server->started());
        QElapsedTimer clock;
        clock.start();
        const CliRun r = kivtest::runCli(appDir.path(), {"--ls", url(server->port(), "/")}, work.path(),
                                         {.wrapper = {"prlimit", "--as=3221225472", "--"}});
        EXPECT_LT(clock.elapsed(), 50000);
        EXPECT_EQ(r.exitCode, 1) << r.err.substr(0, 2000);
        EXPECT_TRUE(has(r.err, "Error : The listing of / was stopped at ")) << r.err.substr(0, 2000);
        EXPECT_TRUE(r.out.empty());
        // Nothing of it went into the listing cache either: no file beside
        // the session log holds any size worth speaking of.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(appDir.path()))
            if (entry.is_regular_file() && entry.path().filename() != "session.log")
                EXPECT_LT(entry.file_size(), 100000u) << entry.path();
    }
}

// What the server chose reaches neither the terminal nor the log raw: names
// in --ls and the server's replies come out as visible escapes, while valid
// UTF-8 names stay readable.
TEST_F(CliTruth, ServerChosenTextIsEscapedOnTheTerminalAndInTheLog)
{
    // JSON escapes; the server sends each \u00XX as the byte XX.
    const struct {
        const char* listed;  // as the server sends it
        const char* shown;   // as --ls prints it
    } names[] = {
        {R"(clear\u001b[2Jscreen)", R"(clear\x1b[2Jscreen)"},
        {R"(title\u001b]0;owned\u0007end)", R"(title\x1b]0;owned\x07end)"},
        {R"(tab\tinside)", R"(tab\tinside)"},
        {R"(back\\slash)", R"(back\\slash)"},
        {R"(del\u007f\u0008bs)", R"(del\x7f\x08bs)"},
        {R"(csi\u009b31m)", R"(csi\x9b31m)"},
        {R"(c1\u00c2\u009b31m)", R"(c1\xc2\x9b31m)"},
        {R"(bidi\u00e2\u0080\u00aetxt.exe)", R"(bidi\u202etxt.exe)"},
        {R"(\u00d1\u0080\u00c4\u009b\u00c3\u009f)", "\xd1\x80\xc4\x9b\xc3\x9f"},
    };
    std::string listing;
    for (const auto& n : names)
        listing += std::string("-rw-r--r-- 1 u g 5 Jan 01 2024 ") + n.listed + "\\r\\n";
    auto server = scripted("plain", 1, R"({"match": "LIST", "actions": [{"send": "150 Here.\r\n"}, {"data_open": true},
        {"data_send": ")" + listing + R"("}, {"data_close": true}, {"send": "226 Done.\r\n"}]},
      {"match": "PASS", "actions": [{"send": "230 Hello \u001b]0;owned\u0007\u001b[31m there\r\n"}]})");
    ASSERT_TRUE(server->started()) << server->output();
    const CliRun r = run({"--ls", url(server->port(), "/")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const auto& n : names)
        EXPECT_TRUE(has(r.out, std::string(n.shown) + "\t5\t")) << n.shown << "\n" << r.out;
    // Control bytes, and the 8-bit CSI, C1 and bidi sequences of the names
    // above (0x9b alone is also the second byte of a valid "Ä").
    const auto raw = [](const std::string& text) {
        for (unsigned char c : text)
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f)
                return true;
        return has(text, "\x9b" "31m") || has(text, "\xc2\x9b") || has(text, "\xe2\x80\xae");
    };
    EXPECT_FALSE(raw(r.out)) << r.out;
    EXPECT_FALSE(raw(r.err)) << r.err;
    // Five tab-separated columns on every line.
    std::size_t lines = 0;
    for (std::size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1, ++lines)
        EXPECT_EQ(std::count(r.out.begin() + at, r.out.begin() + r.out.find('\n', at), '\t'), 4);
    EXPECT_EQ(lines, std::size(names));
    EXPECT_TRUE(has(r.err, R"(Status : 230 Hello \x1b]0;owned\x07\x1b[31m there)")) << r.err;
    const std::string log = kivtest::readFile(appDir.file("session.log"));
    EXPECT_TRUE(has(log, R"(230 Hello \x1b]0;owned\x07\x1b[31m there)")) << log;
    EXPECT_FALSE(raw(log));
}

// A broken upload ends with the server's reply to the transfer, not with the
// refusal of the SIZE the client asked afterwards.
TEST_F(CliTruth, BrokenUploadNamesTheServersReplyNotTheSizeRefusal)
{
    kivtest::writeFile(work.file("u.bin"), pattern(200000, 13));
    auto server = scripted("other", 1, R"({"match": "STOR", "actions": [{"send": "150 Opening.\r\n"},
        {"data_open": true}, {"data_recv": true}, {"data_close": true}, {"send": "426 Connection lost.\r\n"}]},
      {"match": "SIZE", "actions": [{"send": "550 Could not get file size.\r\n"}]})");
    ASSERT_TRUE(server->started());
    const CliRun r = run({"--retry-pause", "20", "--put", "u.bin", url(server->port(), "/")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(has(r.err, "kivftp-cli: u.bin: 426 Connection lost.\n")) << r.err;
    EXPECT_FALSE(has(r.err, "kivftp-cli: u.bin: 550")) << r.err;
}
