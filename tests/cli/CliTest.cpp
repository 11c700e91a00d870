// kivftp-cli run as a program against a loopback pyftpdlib.
#include "CliRunner.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

using kivtest::CliRun;

struct KivftpCli : ::testing::Test {
    kivtest::ScratchDir appDir, root;

    CliRun run(const QStringList& args) { return kivtest::runCli(appDir.path(), args); }
    static bool hasLine(const std::string& text, const std::string& line)
    {
        return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
    }
};

}  // namespace

TEST_F(KivftpCli, GoodLoginShowsTheLogAndExitsZero)
{
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const QString url = QString("ftp://user:pass@127.0.0.1:%1/").arg(server->port());
    const CliRun r = run({url});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasLine(r.err, "Command : USER user")) << r.err;
    EXPECT_TRUE(hasLine(r.err, "Command : PASS *")) << r.err;
    EXPECT_NE(r.err.find("\nStatus : 230 "), std::string::npos) << r.err;
    EXPECT_TRUE(hasLine(r.err, "Command : QUIT")) << r.err;
    EXPECT_EQ(r.err.find("pass\n"), std::string::npos) << "the password is never shown";
    EXPECT_EQ(r.out, "") << "stdout is kept for results";
    // The session file holds the same visible lines and the trace.
    const std::string file = kivtest::readFile(appDir.file("session.log"));
    EXPECT_TRUE(hasLine(file, "Command : PASS *"));
    EXPECT_TRUE(hasLine(file, ".log : Connected."));
}

TEST_F(KivftpCli, WrongPasswordExitsNonZeroWithOneClearLine)
{
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const std::string where = "127.0.0.1:" + std::to_string(server->port());
    const CliRun r = run({"-q", "--retries", "1", QString::fromStdString("ftp://user:wrong@" + where)});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err, "kivftp-cli: login to " + where + " failed: 530 Authentication failed.\n");

    const CliRun loud = run({"--retries", "1", QString::fromStdString("ftp://user:wrong@" + where)});
    EXPECT_NE(loud.exitCode, 0);
    size_t fatal = 0;
    for (size_t at = loud.err.find("\nFatal : "); at != std::string::npos; at = loud.err.find("\nFatal : ", at + 1))
        ++fatal;
    // A password the server refused with 530 is not sent again, retries or not.
    EXPECT_EQ(fatal, 1u) << loud.err;
    EXPECT_NE(loud.err.find("Fatal : Could not log in to 127.0.0.1: the server answered 530 "), std::string::npos)
        << loud.err;
}

TEST_F(KivftpCli, AnonymousLoginAndBadUsage)
{
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const CliRun anon = run({"--anonymous-id", "me@example.org", QString("ftp://127.0.0.1:%1").arg(server->port())});
    EXPECT_EQ(anon.exitCode, 0) << anon.err;
    EXPECT_TRUE(hasLine(anon.err, "Command : USER anonymous")) << anon.err;
    EXPECT_TRUE(hasLine(anon.err, "Command : PASS me@example.org")) << anon.err;

    for (const QStringList& args : {QStringList{}, QStringList{"http://example.org"}, QStringList{"ftp://h:0"},
                                    QStringList{"--bogus", "ftp://h"}}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.rfind("kivftp-cli: ", 0), 0u) << r.err;
    }
}

TEST_F(KivftpCli, UnreachableServerExitsNonZero)
{
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const int port = server->port();
    server->stop();
    const CliRun r = run({"-q", "--retries", "0", QString("ftp://127.0.0.1:%1").arg(port)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "kivftp-cli: could not connect to 127.0.0.1:" + std::to_string(port) + ": connection refused\n");
}
