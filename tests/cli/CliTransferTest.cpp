// kivftp-cli downloading and uploading against a loopback pyftpdlib.
#include "CliRunner.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using kivtest::CliExtras;
using kivtest::CliRun;

using kivtest::pattern;

struct CliTransfer : ::testing::Test {
    kivtest::ScratchDir appDir, root, work;
    std::unique_ptr<kivtest::ServerProcess> server;

    CliTransfer() { server = kivtest::startPyFtpd(root.path()); }

    QString url(const std::string& path) const
    {
        return QString("ftp://user:pass@127.0.0.1:%1%2").arg(server->port()).arg(QString::fromStdString(path));
    }
    CliRun run(const QStringList& args) { return kivtest::runCli(appDir.path(), args, work.path()); }
};

}  // namespace

TEST_F(CliTransfer, DownloadsAFileIntoTheCurrentFolderOrDir)
{
    ASSERT_TRUE(server->started());
    kivtest::writeFile(root.file("file.bin"), pattern(300000, 1));
    const CliRun r = run({"-q", url("/file.bin")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(kivtest::readFile(work.file("file.bin")) == pattern(300000, 1));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "") << "quiet, and stderr is no terminal: no progress line";

    kivtest::ScratchDir other;
    const CliRun d = run({"-q", "--dir", QString::fromStdString(other.path()), url("/file.bin")});
    EXPECT_EQ(d.exitCode, 0) << d.err;
    EXPECT_TRUE(kivtest::readFile(other.file("file.bin")) == pattern(300000, 1));
}

TEST_F(CliTransfer, ExistingFileIsSkippedUnlessAnOptionSaysOtherwise)
{
    ASSERT_TRUE(server->started());
    const std::string data = pattern(50000, 2);
    kivtest::writeFile(root.file("f.bin"), data);
    kivtest::writeFile(work.file("f.bin"), data.substr(0, 1000));

    // A shorter binary copy is an unfinished one: left alone, but no success.
    const CliRun unasked = run({url("/f.bin")});
    EXPECT_EQ(unasked.exitCode, 1) << unasked.err;
    EXPECT_NE(unasked.err.find("f.bin is shorter than the remote file: --resume continues it"), std::string::npos)
        << unasked.err;
    EXPECT_EQ(kivtest::readFile(work.file("f.bin")).size(), 1000u);

    const CliRun skip = run({"--skip", url("/f.bin")});
    EXPECT_EQ(skip.exitCode, 0) << skip.err;
    EXPECT_NE(skip.err.find("f.bin exists; skipped"), std::string::npos) << skip.err;
    EXPECT_EQ(kivtest::readFile(work.file("f.bin")).size(), 1000u);

    const CliRun resume = run({"--resume", url("/f.bin")});
    EXPECT_EQ(resume.exitCode, 0) << resume.err;
    EXPECT_NE(resume.err.find("\nCommand : REST 1000\n"), std::string::npos) << resume.err;
    EXPECT_TRUE(kivtest::readFile(work.file("f.bin")) == data);

    kivtest::writeFile(work.file("f.bin"), "stale local copy that is longer than nothing");
    const CliRun over = run({"-q", "--overwrite", url("/f.bin")});
    EXPECT_EQ(over.exitCode, 0) << over.err;
    EXPECT_TRUE(kivtest::readFile(work.file("f.bin")) == data);
}

TEST_F(CliTransfer, UploadsFilesIntoTheAddressFolder)
{
    ASSERT_TRUE(server->started());
    QDir(QString::fromStdString(root.path())).mkdir("in");
    kivtest::writeFile(work.file("a.txt"), "alpha\r\n");
    kivtest::writeFile(work.file("b.bin"), pattern(200000, 3));
    const CliRun r = run({"-q", "--put", "a.txt", "b.bin", url("/in/")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(kivtest::readFile(root.file("in/a.txt")), "alpha\n") << "sent as text: the server keeps its own line ends";
    EXPECT_TRUE(kivtest::readFile(root.file("in/b.bin")) == pattern(200000, 3));
}

TEST_F(CliTransfer, FailedTransfersNameEachFileAndWhy)
{
    ASSERT_TRUE(server->started());
    QDir(QString::fromStdString(root.path())).mkdir("folder");
    kivtest::writeFile(work.file("a.txt"), "a");
    kivtest::writeFile(work.file("b.txt"), "b");
    const QString anonymous = QString("ftp://127.0.0.1:%1/").arg(server->port());
    const struct {
        QStringList args;
        std::string message;
    } cases[] = {
        {{"-q", url("/missing.bin")},
         "kivftp-cli: missing.bin: 550 No such file or directory.\n"
         "kivftp-cli: 1 of 1 transfers failed"},
        {{"-q", url("/folder")}, "kivftp-cli: folder is a folder (end the address with \"/\" to enter it)"},
        // Anonymous users may only read here: each refused file has its line.
        {{"-q", "--put", "a.txt", "b.txt", anonymous},
         "kivftp-cli: a.txt: 550 Not enough privileges.\n"
         "kivftp-cli: b.txt: 550 Not enough privileges.\n"
         "kivftp-cli: 2 of 2 transfers failed"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.message + "\n");
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(work.file("missing.bin"))))
        << "the refused download leaves no empty file";
}

// What is wrong on this side is found before any server is asked: exit 2 and
// the system's words, and the server never hears of it.
TEST_F(CliTransfer, LocalProblemsAreRefusedBeforeConnecting)
{
    ASSERT_TRUE(server->started());
    QDir(QString::fromStdString(work.path())).mkpath("sub/f.txt");
    kivtest::writeFile(work.file("plain"), "x");
    kivtest::writeFile(work.file("ok.txt"), "x");
    kivtest::writeFile(root.file("f.txt"), "x");
    const struct {
        QStringList args;
        std::string message;
    } cases[] = {
        {{"--put", "ok.txt", "nothing-here.bin", url("/")},
         "cannot read nothing-here.bin: No such file or directory"},
        {{"--put", "sub", url("/")}, "cannot send sub: Is a directory"},
        {{"--dir", "no/such", url("/f.txt")}, "cannot create no/such/f.txt: No such file or directory"},
        {{"--dir", "plain", url("/f.txt")}, "cannot create plain/f.txt: Not a directory"},
        {{"--dir", "sub/", url("/f.txt")}, "cannot create sub/f.txt: Is a directory"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, "kivftp-cli: " + c.message + "\n");
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root.file("ok.txt")))) << "nothing was sent";
}

// Permissions as an ordinary user sees them (the tests may run as root, who
// may read and write anything): the program runs as nobody.
TEST_F(CliTransfer, PermissionProblemsAreRefusedBeforeConnecting)
{
    ASSERT_TRUE(server->started());
    if (::geteuid() != 0 || !QFileInfo::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root and setpriv to run as nobody";
    // nobody may enter these folders and read the program, but not the file
    // nor write into the folder.
    for (const std::string& folder : {appDir.path(), work.path()})
        ::chmod(folder.c_str(), 0755);
    kivtest::writeFile(work.file("secret.txt"), "x");
    ::chmod(work.file("secret.txt").c_str(), 0600);
    kivtest::writeFile(root.file("f.txt"), "x");
    const CliExtras asNobody{.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"}};
    const struct {
        QStringList args;
        std::string message;
    } cases[] = {
        {{"--put", "secret.txt", url("/")}, "cannot read secret.txt: Permission denied"},
        {{"--dir", QString::fromStdString(work.path()), url("/f.txt")},
         "cannot create " + work.path() + "/f.txt: Permission denied"},
        {{url("/f.txt")}, "cannot create f.txt: Permission denied"},  // into the current folder
    };
    for (const auto& c : cases) {
        const CliRun r = kivtest::runCli(appDir.path(), c.args, work.path(), asNobody);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_EQ(r.err, "kivftp-cli: " + c.message + "\n");
    }
}

// The time-out counts silence: a slow transfer that keeps moving data runs to
// its end, while a server that accepts and then says nothing is given up on.
TEST_F(CliTransfer, TimeoutCountsSilenceNotTheLengthOfATransfer)
{
    kivtest::ScratchDir slowRoot;
    kivtest::writeFile(slowRoot.file("slow.bin"), pattern(600000, 9));
    kivtest::ServerProcess slow(QStringLiteral("/usr/bin/python3"),
                                {QString::fromStdString(kivtest::testsPath("servers/pyftpd_server.py")), "--root",
                                 QString::fromStdString(slowRoot.path()), "--throttle", "100000"});
    ASSERT_TRUE(slow.started());
    // The server sends a burst about every 1.3 s: some five seconds of
    // transfer against a three-second time-out.
    const CliRun r = run({"-q", "--timeout", "3",
                          QString("ftp://user:pass@127.0.0.1:%1/slow.bin").arg(slow.port())});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(kivtest::readFile(work.file("slow.bin")) == pattern(600000, 9));

    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const CliRun s = run({"-q", "--timeout", "1", QString("ftp://127.0.0.1:%1/").arg(silent.serverPort())});
    EXPECT_EQ(s.exitCode, 1);
    EXPECT_EQ(s.err, "kivftp-cli: no word from 127.0.0.1:" + std::to_string(silent.serverPort()) + " for 1 s\n");
}

// The path of an address is percent-decoded; a decoded line break never
// reaches the server as a second command.
TEST_F(CliTransfer, AddressPathIsDecodedAndLineBreaksAreRefused)
{
    ASSERT_TRUE(server->started());
    kivtest::writeFile(root.file("my file.txt"), "hello");
    kivtest::writeFile(root.file("keep.txt"), "keep");
    const CliRun r = run({"-q", url("/my%20file.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(kivtest::readFile(work.file("my file.txt")), "hello");

    const CliRun bad = run({url("/a%0d%0aDELE%20keep.txt")});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_EQ(bad.err.find("Command : DELE"), std::string::npos) << bad.err;
    EXPECT_EQ(kivtest::readFile(root.file("keep.txt")), "keep");
}

// The session file is written through a buffer; when the program has ended it
// holds every line the console showed, in the same order, and the trace of
// every block an upload moved.
TEST_F(CliTransfer, SessionFileHoldsEveryLineOfTheRunWhenItEnds)
{
    ASSERT_TRUE(server->started());
    const std::size_t size = 3 * 1024 * 1024 + 17;
    kivtest::writeFile(work.file("up.bin"), pattern(size, 11));
    kivtest::writeFile(root.file("down.bin"), pattern(size, 12));
    auto lines = [](const std::string& text, auto keep) {
        std::vector<std::string> kept;
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
            const std::string line = text.substr(from, end - from);
            if (keep(line))
                kept.push_back(line);
        }
        return kept;
    };
    auto visible = [](const std::string& line) {
        for (const char* kind : {"Status : ", "Command : ", "Error : ", "Fatal : "})
            if (line.rfind(kind, 0) == 0)
                return true;
        return false;
    };
    // Progress of the transfer itself (14 download, 15 upload), not of listings.
    auto progress = [](const std::string& line) {
        return line.rfind(".call : FTP.OnProgress - ", 0) == 0 &&
               (line.ends_with("g_Status=14") || line.ends_with("g_Status=15"));
    };

    for (const QStringList& args : {QStringList{"--put", "up.bin", url("/")}, QStringList{url("/down.bin")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string file = kivtest::readFile(appDir.file("session.log"));
        const std::vector<std::string> shown = lines(r.err, visible);
        ASSERT_GT(shown.size(), 10u) << r.err;
        EXPECT_EQ(lines(file, visible), shown);
        EXPECT_EQ(file.back(), '\n') << "the last line is whole";
        if (args.front() == "--put") {
            // One before each 256 KiB block and one at the end of the file.
            const std::size_t blocks = (size + 262143) / 262144;
            EXPECT_EQ(lines(file, progress).size(), blocks + 1);
        } else {
            EXPECT_FALSE(lines(file, progress).empty());
        }
    }
    EXPECT_TRUE(kivtest::readFile(root.file("up.bin")) == pattern(size, 11));
    EXPECT_TRUE(kivtest::readFile(work.file("down.bin")) == pattern(size, 12));
}
