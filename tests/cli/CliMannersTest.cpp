// kivftp-cli's manners as a console program: --help, --version, unknown
// options, the progress bar on a terminal; and stored sites by name.
#include "CliRunner.h"
#include "ServerProcess.h"
#include "TestSupport.h"
#include "platform/UserStore.h"
#include "preferences/Preferences.h"
#include "sites/Bookmarks.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <regex>

namespace {

using kivtest::CliExtras;
using kivtest::CliRun;

struct CliManners : ::testing::Test {
    kivtest::ScratchDir appDir, root, work, config;

    CliRun run(const QStringList& args, const CliExtras& extras = {})
    {
        CliExtras e = extras;
        e.env.emplace_back("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
        return kivtest::runCli(appDir.path(), args, work.path(), e);
    }
    // Runs on a pseudo-terminal: stdout and stderr both go to it, as a
    // person at a terminal sees them.
    CliRun runOnTerminal(const QStringList& args)
    {
        const QString helper = QString::fromStdString(kivtest::testsPath("cli/in_terminal.py"));
        return run(args, {.env = {{"COLUMNS", "100"}},
                          .wrapper = {"/usr/bin/python3", helper, "", "no prompt is expected", "--"}});
    }
};

}  // namespace

TEST_F(CliManners, HelpAndVersionGoToStandardOutput)
{
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: kivftp-cli ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("\nConnecting:\n"), std::string::npos) << help.out;

    const CliRun version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_TRUE(std::regex_search(version.out, std::regex("^kivftp-cli [0-9]+\\.[0-9]+\nQt 6\\.[0-9]+\\.[0-9]+")))
        << version.out;
}

TEST_F(CliManners, UnknownOptionsAreRefusedNamingTheNearest)
{
    const std::pair<QString, std::string> cases[] = {
        {"--lss", "unknown option --lss; did you mean --ls?"},
        {"--quite", "unknown option --quite; did you mean --quiet?"},
        {"--pasive", "unknown option --pasive; did you mean --passive?"},
        {"--whatever-this-is", "unknown option --whatever-this-is"},
    };
    for (const auto& [option, message] : cases) {
        const CliRun r = run({option, "ftp://127.0.0.1:1/"});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.err, "kivftp-cli: " + message + " (see --help)\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliManners, ProgressBarStaysBelowTheLogOnATerminalOnly)
{
    if (!QFileInfo::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    // About four seconds of transfer (the server sends each second's worth at
    // once), so that speed and time left appear.
    auto server = kivtest::startPyFtpd(root.path(), {"--throttle", "100000"});
    ASSERT_TRUE(server->started());
    kivtest::writeFile(root.file("slow.bin"), kivtest::pattern(500000, 3));
    const QString url = QString("ftp://user:pass@127.0.0.1:%1/slow.bin").arg(server->port());

    const CliRun shown = runOnTerminal({url});
    EXPECT_EQ(shown.exitCode, 0) << shown.out;
    const std::string& t = shown.out;  // what the terminal received
    const std::regex bar("\rslow\\.bin  \\[[# ]{10,20}\\]  [0-9.]+ KiB / 488\\.3 KiB  [ 0-9]{3}%  [0-9.]+ KiB/s  0:00:0[0-9] left\033\\[K");
    EXPECT_TRUE(std::regex_search(t, bar)) << t;
    // A log line that comes while the bar is shown clears it, and the bar is
    // drawn again under it.
    const std::regex logUnderBar("left\033\\[K\r\033\\[KStatus : 226[^\n]*\r?\n\r[^\r\n]*slow\\.bin  \\[");
    EXPECT_TRUE(std::regex_search(t, logUnderBar)) << t;
    // The run ends with the bar wiped, and no colours anywhere.
    const std::size_t lastBar = t.rfind("slow.bin  [");
    ASSERT_NE(lastBar, std::string::npos);
    EXPECT_NE(t.find("\r\033[K", lastBar), std::string::npos) << t.substr(lastBar);
    EXPECT_FALSE(std::regex_search(t, std::regex("\033\\[[0-9;]*m"))) << "no colour sequences";
    EXPECT_EQ(kivtest::readFile(work.file("slow.bin")), kivtest::pattern(500000, 3));

    // Quiet on a terminal, or log to something that is no terminal: no bar.
    const CliRun quiet = runOnTerminal({"-q", "--overwrite", url});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.out;
    EXPECT_EQ(quiet.out, "");
    const CliRun piped = run({"--overwrite", url});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
    EXPECT_EQ(piped.err.find("\033"), std::string::npos) << piped.err;
}

namespace {

struct CliSites : CliManners {
    std::unique_ptr<kivtest::ServerProcess> server;

    CliSites() { server = kivtest::startPyFtpd(root.path()); }

    void storeSites(bool passive)
    {
        sites::SiteTable table;
        table.Clear();
        table.AddBookmarkFolder(0, "Test");
        table.AddBookmark(1, "local", "127.0.0.1", "user", "pass", server->port(), "", "/sub", sites::bkSite);
        table.AddBookmark(1, "dup", "127.0.0.1", "user", "pass", server->port(), "", "", sites::bkSite);
        table.AddBookmarkFolder(1, "Inner");
        table.AddBookmark(2, "dup", "127.0.0.1", "user", "wrong", server->port(), "", "", sites::bkSite);
        table.AddBookmark(0, "nopass", "127.0.0.1", "user", "", server->port(), "", "/sub/", sites::bkSite);
        ASSERT_TRUE(table.SaveBookmarks(appDir.path() + "/"));
        platform::UserStore store(config.path() + "/kivftp/kivftp.reg");
        store.writeDword(preferences::PrefencesKey, "Passive Mode", passive ? 1 : 0);
        ASSERT_TRUE(store.save());
    }
};

}  // namespace

TEST_F(CliSites, StoredSiteByPathOrUniqueLabel)
{
    ASSERT_TRUE(server->started());
    QDir().mkpath(QString::fromStdString(root.file("sub")));
    kivtest::writeFile(root.file("sub/inside.txt"), "x");
    storeSites(true);

    const CliRun list = run({"--list-sites"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "Test/local\nTest/dup\nTest/Inner/dup\nnopass\n");

    for (const char* name : {"Test/local", "local"}) {
        const CliRun r = run({"--ls", "--site", name});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind("inside.txt\t", 0), 0u) << r.out;
        EXPECT_NE(r.err.find("Command : PASV"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("pass\n"), std::string::npos) << "the password is never shown";
    }
    const CliRun exact = run({"--ls", "--site", "Test/Inner/dup"});
    EXPECT_EQ(exact.exitCode, 1) << "that site's stored password is wrong";
    EXPECT_NE(exact.err.find("530"), std::string::npos) << exact.err;

    // A site stored without a password takes it from stdin like an address.
    const CliRun piped = run({"--ls", "--password-stdin", "--site", "nopass"}, {.input = "pass\n"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out.rfind("inside.txt\t", 0), 0u) << piped.out;
}

TEST_F(CliSites, TwoMatchesOrNoneAreUsageErrors)
{
    ASSERT_TRUE(server->started());
    storeSites(true);
    const CliRun two = run({"--site", "dup"});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_EQ(two.err, "kivftp-cli: more than one stored site is called dup:\n  Test/dup\n  Test/Inner/dup\n");
    const CliRun none = run({"--site", "Nowhere"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "kivftp-cli: no stored site is called Nowhere (see --list-sites)\n");
}

TEST_F(CliSites, StoredSiteUsesTheStoredDataConnectionSetting)
{
    ASSERT_TRUE(server->started());
    QDir().mkpath(QString::fromStdString(root.file("sub")));
    kivtest::writeFile(root.file("sub/inside.txt"), "x");
    storeSites(false);
    const CliRun active = run({"--ls", "--site", "local"});
    EXPECT_EQ(active.exitCode, 0) << active.err;
    EXPECT_NE(active.err.find("Command : PORT"), std::string::npos) << active.err;
    // The command line has the last word.
    const CliRun passive = run({"--ls", "--passive", "--site", "local"});
    EXPECT_EQ(passive.exitCode, 0) << passive.err;
    EXPECT_NE(passive.err.find("Command : PASV"), std::string::npos) << passive.err;
}

TEST_F(CliSites, BashCompletesOptionsAndStoredSites)
{
    ASSERT_TRUE(server->started());
    storeSites(true);
    const std::string script = kivtest::testsPath("../packaging/kivftp-cli.bash-completion");
    auto complete = [&](const std::string& words, int current) {
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KIVFTP_APP_DIR", QString::fromStdString(appDir.path()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
        bash.setProcessEnvironment(env);
        const std::string program = KIV_APP_DIR "/kivftp-cli";
        bash.start("bash", {"-c", QString::fromStdString("complete() { :; }; source '" + script + "'; COMP_WORDS=(" +
                                                          program + " " + words + "); COMP_CWORD=" +
                                                          std::to_string(current) +
                                                          "; _kivftp_cli; printf '%s\\n' \"${COMPREPLY[@]}\"")});
        EXPECT_TRUE(bash.waitForFinished(30000));
        return bash.readAllStandardOutput().toStdString();
    };
    EXPECT_EQ(complete("--tim", 1), "--timeout\n");
    EXPECT_EQ(complete("--socks", 1), "--socks5\n--socks4\n--socks4a\n");
    EXPECT_EQ(complete("--site Test/", 2), "Test/local\nTest/dup\nTest/Inner/dup\n");
    EXPECT_EQ(complete("--system w", 2), "windows\n");
}
