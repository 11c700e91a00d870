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
                                                     const std::string& rules)
    {
        const std::string line = "-rw-r--r-- 1 u g " + std::to_string(size) + " Jan 01 2024 " + listed + "\\r\\n";
        const std::string script = R"({"greeting": [{"send": "220 Scripted.\r\n"}],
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
         {"--active"}, 9, 1, "Refused a data connection from 127.0.0.2: not the server's address"},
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
        const bool good = std::string(c.what).find("stranger") != std::string::npos;
        EXPECT_EQ(r.exitCode, good ? 0 : 1) << r.err;
        EXPECT_TRUE(has(r.err, c.logged)) << r.err;
        EXPECT_EQ(kivtest::readFile(work.file("f.bin")).size(), c.fileSize);
        if (good)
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
