// Where kivftp-cli takes a password from: the address, --password-stdin,
// ~/.netrc or the terminal.
#include "CliRunner.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using kivtest::CliExtras;
using kivtest::CliRun;

struct CliLogin : ::testing::Test {
    kivtest::ScratchDir appDir, root, home, work;
    std::unique_ptr<kivtest::ServerProcess> server = kivtest::startPyFtpd(root.path(), {"--no-anonymous"});

    QString at(const std::string& userInfo, const std::string& path = "/") const
    {
        return QString::fromStdString("ftp://" + userInfo + "127.0.0.1:" + std::to_string(server->port()) + path);
    }
    CliRun run(const QStringList& args, CliExtras extras = {})
    {
        // Every run gets a home of its own, so no real ~/.netrc is read.
        extras.env.push_back({"HOME", QString::fromStdString(home.path())});
        extras.env.push_back({"NETRC", ""});
        return kivtest::runCli(appDir.path(), args, work.path(), extras);
    }
    void writeNetrc(const std::string& text, mode_t mode)
    {
        kivtest::writeFile(home.file(".netrc"), text);
        ASSERT_EQ(::chmod(home.file(".netrc").c_str(), mode), 0);
    }
    static bool hasLine(const std::string& text, const std::string& line)
    {
        return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
    }
};

}  // namespace

TEST_F(CliLogin, PasswordComesFromTheAddressThenStdinThenNetrc)
{
    ASSERT_TRUE(server->started());
    const std::string machine = "machine 127.0.0.1 login user password pass\n";
    const struct {
        const char* what;
        std::string userInfo;
        std::string netrc;  // "" for no file
        std::string stdinLine;
        bool passwordStdin;
        int exitCode;
    } cases[] = {
        {"address", "user:pass@", "machine 127.0.0.1 login user password wrong\n", "", false, 0},
        {"address before stdin", "user:pass@", "", "wrong\n", true, 0},
        {"stdin", "user@", "", "pass\n", true, 0},
        {"stdin before netrc", "user@", "machine 127.0.0.1 login user password wrong\n", "pass\n", true, 0},
        {"netrc", "user@", machine, "", false, 0},
        {"netrc by host alone", "", machine, "", false, 0},
        {"netrc default entry", "user@", "machine other login user password x\ndefault login user password pass\n", "",
         false, 0},
        {"netrc quoted, after a macro", "user@",
         "macdef init\ncd /pub\n\nmachine 127.0.0.1 login user password \"pass\"\n", "", false, 0},
        {"netrc of another user", "bob@", machine, "", false, 1},
        {"netrc of another host", "user@", "machine example.org login user password pass\n", "", false, 1},
        {"no terminal, no password", "user@", "", "", false, 1},
    };
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(home.file(".netrc")));
        if (!c.netrc.empty())
            writeNetrc(c.netrc, 0600);
        QStringList args{"--retries", "0", at(c.userInfo)};
        if (c.passwordStdin)
            args.prepend("--password-stdin");
        const CliRun r = run(args, {.input = c.stdinLine});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("Password for"), std::string::npos) << c.what << ": no terminal, no question";
        EXPECT_TRUE(hasLine(r.err, c.userInfo.rfind("bob", 0) == 0 ? "Command : USER bob" : "Command : USER user"))
            << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("pass\n"), std::string::npos) << c.what << ": the password is never shown";
    }
}

TEST_F(CliLogin, NetrcThatOthersCanReadIsNotUsed)
{
    ASSERT_TRUE(server->started());
    writeNetrc("machine 127.0.0.1 login user password pass\n", 0644);
    const CliRun r = run({"-q", "--retries", "0", at("user@")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("kivftp-cli: " + home.file(".netrc") + " may be read by other users; its passwords are not used"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("login to 127.0.0.1:" + std::to_string(server->port()) + " failed: 530"), std::string::npos)
        << r.err;

    ASSERT_EQ(::chmod(home.file(".netrc").c_str(), 0600), 0);
    const CliRun fixed = run({"-q", "--retries", "0", at("user@")});
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
    EXPECT_EQ(fixed.err, "");
}

TEST_F(CliLogin, PasswordStdinNeedsAUser)
{
    const CliRun r = run({"--password-stdin", "ftp://127.0.0.1:1/"}, {.input = "x\n"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "kivftp-cli: --password-stdin needs a user name in the address (ftp://user@host/)\n");
}

TEST_F(CliLogin, TerminalAsksForThePasswordWithoutEcho)
{
    ASSERT_TRUE(server->started());
    if (!QFileInfo::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    const QString helper = QString::fromStdString(kivtest::testsPath("cli/in_terminal.py"));
    const CliRun r = run({"-q", "--retries", "0", at("user@")},
                         {.wrapper = {"/usr/bin/python3", helper, "pass", "Password for user@127.0.0.1: ", "--"}});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Password for user@127.0.0.1: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("pass\r\n"), std::string::npos) << "typed without echo:\n" << r.out;
}
