// The engine behind the real FTP client, logging in to a loopback server:
// pyftpdlib for everyday servers, a scripted server for replies they never send.
#include "LiveSessionFixture.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

using engine::DialogResult;

namespace {

// The scripted server, greeting with `greeting` (and closing after any other
// than a 220) and answering a session's commands with the usual replies, or
// with those of `replies` for their verbs; anything else gets a 502.
std::unique_ptr<kivtest::ServerProcess> startScripted(const kivtest::ScratchDir& dir, const std::string& greeting,
                                                      const std::map<std::string, std::string>& replies = {})
{
    std::map<std::string, std::string> answers = {
        {"USER", "331 Password required."}, {"PASS", "230 Logged in."}, {"SYST", "215 UNIX Type: L8"},
        {"TYPE", "200 Type set."},          {"PWD", "257 \"/\" is the current directory."},
        {"NOOP", "200 NOOP ok."},           {"QUIT", "221 Goodbye."},
    };
    for (const auto& [verb, text] : replies)
        answers[verb] = text;
    auto send = [](const std::string& text) { return QJsonObject{{"send", QString::fromStdString(text + "\r\n")}}; };
    QJsonArray greet{send(greeting)};
    if (greeting.rfind("220", 0) != 0)
        greet.append(QJsonObject{{"close", true}});
    QJsonArray commands;
    for (const auto& [verb, text] : answers) {
        QJsonArray actions{send(text)};
        if (verb == "QUIT")
            actions.append(QJsonObject{{"close", true}});
        commands.append(QJsonObject{{"match", QString::fromStdString(verb)}, {"actions", actions}});
    }
    const QJsonObject script{{"greeting", greet}, {"commands", commands}, {"default", QJsonArray{send("502 Not implemented.")}}};
    const std::string path = dir.file("script.json");
    kivtest::writeFile(path, QJsonDocument(script).toJson().toStdString());
    return std::make_unique<kivtest::ServerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QString::fromStdString(kivtest::testsPath("servers/scripted_server.py")), QStringLiteral("--script"),
                    QString::fromStdString(path)});
}

struct EngineLive : LiveSession {
    EngineLive() { prefs.SetText("Host Name", "127.0.0.1"); }

    void useServer(const kivtest::ServerProcess& server, const std::string& user, const std::string& password)
    {
        ASSERT_TRUE(server.started());
        prefs.SetNumber("Host Port", server.port());
        prefs.SetText("User", user);
        prefs.SetText("Passwd", password);
    }
    bool waitLoggedIn() { return kivtest::waitUntil([&] { return resting() && s->g_Connected; }); }
    bool waitDisconnected() { return kivtest::waitUntil([&] { return resting() && !s->g_Connected; }); }

    int countShown(const std::string& line) const
    {
        return static_cast<int>(std::count(ui.logLines.begin(), ui.logLines.end(), line));
    }
    int countStartingWith(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(ui.logLines.begin(), ui.logLines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    bool fileHasLine(const std::string& line) const
    {
        return ("\n" + sessionFile()).find("\n" + line + "\n") != std::string::npos;
    }
};

}  // namespace

TEST_F(EngineLive, UserLogsInAndDisconnects)
{
    auto server = kivtest::startPyFtpd(root.path());
    useServer(*server, "user", "pass");
    s->ConnectCurrent();
    ASSERT_TRUE(waitLoggedIn()) << sessionFile();

    EXPECT_EQ(countShown("Command : USER user"), 1);
    EXPECT_EQ(countShown("Command : PASS *"), 1);
    EXPECT_EQ(countStartingWith("Status : 230"), 1);
    EXPECT_EQ(countShown("Status : 215 UNIX Type: L8"), 1);
    EXPECT_EQ(sessionFile().find("PASS pass"), std::string::npos) << "the password never reaches the file";
    EXPECT_TRUE(fileHasLine(".log : Connected."));
    EXPECT_TRUE(fileHasLine(".log SYST=\"unix ty\""));
    EXPECT_TRUE(fileHasLine(".log : v_FTPNext(1)=PWD")) << "no Remote Dir: the start folder is asked for";
    EXPECT_EQ(s->g_SystemType, 1);
    EXPECT_TRUE(s->g_UseListCache);

    s->ResetSession();
    ASSERT_TRUE(waitDisconnected()) << sessionFile();
    EXPECT_EQ(countShown("Command : QUIT"), 1);
    EXPECT_TRUE(fileHasLine(".log : v_FTPNext(1)=CheckConnect"));
    EXPECT_EQ(ui.captions.back(), "KivFTP 1.0 [" + s->GetText(303) + "]");
    EXPECT_EQ(s->StatusField(4), s->GetText(302) + ".");
}

TEST_F(EngineLive, AnonymousLoginSendsTheAnonymousIdAndKeepsTheDefaults)
{
    auto server = kivtest::startPyFtpd(root.path());
    useServer(*server, "", "");
    prefs.SetText("Anonymous Id", "guest@example.org");
    s->ConnectCurrent();
    ASSERT_TRUE(waitLoggedIn()) << sessionFile();
    EXPECT_EQ(countShown("Command : USER anonymous"), 1);
    EXPECT_EQ(countShown("Command : PASS guest@example.org"), 1) << "anonymous passwords are shown";
    EXPECT_EQ(countStartingWith("Status : 230"), 1);
    EXPECT_EQ(prefs.Text("User"), "anonymous");
    EXPECT_EQ(prefs.Text("Passwd"), "guest@example.org");
}

TEST_F(EngineLive, RefusedPasswordEndsTheLoginWithTheServersWords)
{
    auto server = kivtest::startPyFtpd(root.path());
    useServer(*server, "user", "wrong");
    prefs.SetNumber("Connection Retries", 3);
    const std::string fatal = "Fatal : Could not log in to 127.0.0.1: the server answered 530 ";

    s->ConnectCurrent();
    ASSERT_TRUE(waitDisconnected()) << sessionFile();
    kivtest::pumpEvents(300);
    EXPECT_EQ(countStartingWith(fatal), 1) << "a 530 is not tried again";
    EXPECT_EQ(countStartingWith("Fatal : "), 1);
    EXPECT_EQ(countShown("Command : PASS *"), 1);
    EXPECT_EQ(countShown("Command : QUIT"), 1);
    EXPECT_EQ(ui.errors, (std::vector<std::string>{s->ReportedError()})) << "reported once";
    EXPECT_EQ(("Fatal : " + s->ReportedError()).rfind(fatal, 0), 0u) << s->ReportedError();

    // Choosing the site again tries again, once.
    engine::SiteConnection site{"Test site", "127.0.0.1", server->port(), "user", "wrong", "", ""};
    s->ConnectToSite(site);
    ASSERT_TRUE(waitDisconnected()) << sessionFile();
    kivtest::pumpEvents(300);
    EXPECT_EQ(countShown("Status : 220 Connecting to Test site"), 1);
    EXPECT_EQ(countStartingWith(fatal), 2);
    EXPECT_EQ(prefs.Number("TimeOut"), 5000);
}

TEST_F(EngineLive, RemoteDirChoosesTheFirstStep)
{
    auto server = kivtest::startPyFtpd(root.path());
    useServer(*server, "user", "pass");
    const std::string local = root.path();
    prefs.SetText("Remote Dir", "/pub");
    prefs.SetText("Local Dir", local);
    s->ConnectCurrent();
    ASSERT_TRUE(waitLoggedIn()) << sessionFile();
    EXPECT_TRUE(fileHasLine(".log : v_FTPNext(1)=LCWD /pub"));
    EXPECT_FALSE(fileHasLine(".log : v_FTPNext(1)=PWD"));
    EXPECT_EQ(s->g_LocalDir, local);
    ASSERT_FALSE(ui.localFolders.empty());
    EXPECT_EQ(ui.localFolders.back(), local);
}

TEST_F(EngineLive, ConnectingWhileConnectedAsksAndNoLeavesTheSession)
{
    auto server = kivtest::startPyFtpd(root.path());
    useServer(*server, "user", "pass");
    s->ConnectCurrent();
    ASSERT_TRUE(waitLoggedIn()) << sessionFile();

    ui.yesNoAnswers = {DialogResult::No};
    s->ConnectCurrent();
    ASSERT_EQ(ui.yesNoAsked.size(), 1u);
    EXPECT_EQ(ui.yesNoAsked[0].message, s->GetText(369));
    EXPECT_EQ(ui.yesNoAsked[0].caption, s->GetText(368));
    kivtest::pumpEvents(100);
    EXPECT_TRUE(s->g_Connected);
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(countShown("Command : QUIT"), 0);

    ui.yesNoAnswers = {DialogResult::Yes};
    s->ConnectCurrent();
    ASSERT_TRUE(kivtest::waitUntil([&] { return countShown("Command : USER user") == 2; })) << sessionFile();
    ASSERT_TRUE(waitLoggedIn()) << sessionFile();
    EXPECT_EQ(countShown("Command : QUIT"), 1);
    EXPECT_EQ(countStartingWith("Status : 230"), 2);
}

TEST_F(EngineLive, ProxyLoginNamesTheHostInTheUserName)
{
    // The "proxy" is a server that knows the user as user@h1.example.
    auto server = kivtest::startPyFtpd(root.path(), {"--user", "user@h1.example"});
    useServer(*server, "user", "pass");
    prefs.SetText("Host Name", "h1.example");
    prefs.SetNumber("Host Port", 1);  // never used: the proxy's port is
    prefs.SetFlag("Use Proxy", true);
    prefs.SetText("Proxy", "127.0.0.1");
    prefs.SetNumber("Proxy Port", server->port());
    s->ConnectCurrent();
    ASSERT_TRUE(waitLoggedIn()) << sessionFile();
    EXPECT_EQ(countShown("Command : USER user@h1.example"), 1);
    EXPECT_EQ(countStartingWith("Status : 230"), 1);
}

TEST_F(EngineLive, WindowsServerSetsTheWindowsListingStyle)
{
    auto server = startScripted(root, "220 Scripted server ready.", {{"SYST", "215 Windows_NT"}});
    useServer(*server, "user", "pass");
    s->ConnectCurrent();
    ASSERT_TRUE(waitLoggedIn()) << sessionFile();
    EXPECT_EQ(s->g_SystemType, 2);
    EXPECT_TRUE(fileHasLine(".log SYST=\"windows\""));
}

TEST_F(EngineLive, RefusedConnectionIsRetriedOncePerAttempt)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int closedPort = probe.serverPort();
    probe.close();
    prefs.SetNumber("Host Port", closedPort);
    prefs.SetNumber("Connection Retries", 1);
    s->ConnectCurrent();
    ASSERT_TRUE(kivtest::waitUntil([&] { return resting() && s->g_ConnectAttempts == 1; })) << sessionFile();
    const std::string refused = "Could not connect to 127.0.0.1: the connection was refused";
    EXPECT_EQ(countShown("Fatal : " + refused), 2);
    EXPECT_FALSE(s->g_Connected);
    EXPECT_EQ(ui.errors, (std::vector<std::string>{refused})) << "reported once, after the last attempt";
}

TEST_F(EngineLive, RefusedGreetingIsReportedOnceAndLeavesNoStaleStep)
{
    auto server = startScripted(root, "421 Too many users, try later.");
    useServer(*server, "user", "pass");
    prefs.SetNumber("Connection Retries", 2);
    s->ConnectCurrent();
    ASSERT_TRUE(kivtest::waitUntil([&] { return resting() && s->g_ConnectAttempts == 2; })) << sessionFile();
    EXPECT_EQ(countShown("Status : 421 Too many users, try later."), 3);
    EXPECT_EQ(countShown("Fatal : Could not connect to 127.0.0.1: 421 Too many users, try later."), 3);
    EXPECT_TRUE(s->g_StepQueue.empty());
    EXPECT_FALSE(s->g_Connected);
    EXPECT_EQ(s->StatusField(4), s->GetText(302) + ".");
}

TEST_F(EngineLive, AnAddressBringsItsOwnLoginAndFetchesItsFile)
{
    auto server = kivtest::startPyFtpd(root.path(), {"--password", "s3cr@t"});
    ASSERT_TRUE(server->started());
    QDir(QString::fromStdString(root.path())).mkdir("sub");
    kivtest::writeFile(root.file("sub/my file.txt"), "hello");
    kivtest::ScratchDir local;
    s->g_LocalDir = local.path();
    // The current site's login must not reach the host the address names.
    prefs.SetText("User", "siteuser");
    prefs.SetText("Passwd", "site-secret");

    s->OpenFtpUrl("ftp://user:s3cr%40t@127.0.0.1:" + std::to_string(server->port()) + "/sub/my%20file.txt");
    ASSERT_TRUE(kivtest::waitUntil([&] { return resting() && kivtest::readFile(local.file("my file.txt")) == "hello"; }))
        << sessionFile();
    EXPECT_EQ(countShown("Command : USER user"), 1);
    EXPECT_EQ(countShown("Command : PASS *"), 1);
    EXPECT_EQ(prefs.Text("Passwd"), "") << "the address's password is not kept";
    EXPECT_EQ(sessionFile().find("s3cr"), std::string::npos);
    EXPECT_EQ(sessionFile().find("site-secret"), std::string::npos);
    s->ResetSession();
    ASSERT_TRUE(waitDisconnected());

    // Without a user in the address: an anonymous login.
    ui.logLines.clear();
    s->OpenFtpUrl("ftp://127.0.0.1:" + std::to_string(server->port()) + "/");
    ASSERT_TRUE(waitLoggedIn()) << sessionFile();
    EXPECT_EQ(countShown("Command : USER anonymous"), 1);
    EXPECT_EQ(countShown("Command : USER user"), 0);
    EXPECT_EQ(s->g_RemoteDir, "/");
}

namespace {

// The scripted server with a script of its own (JSON text).
std::unique_ptr<kivtest::ServerProcess> startScript(const kivtest::ScratchDir& dir, const std::string& script)
{
    const std::string path = dir.file("own-script.json");
    kivtest::writeFile(path, script);
    return std::make_unique<kivtest::ServerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QString::fromStdString(kivtest::testsPath("servers/scripted_server.py")), QStringLiteral("--script"),
                    QString::fromStdString(path)});
}

const char* const LoginRules = R"(
  {"match": "USER", "actions": [{"send": "331 Password.\r\n"}]},
  {"match": "PASS", "actions": [{"send": "230 In.\r\n"}]},
  {"match": "PWD", "actions": [{"send": "257 \"/\" is current.\r\n"}]},
  {"match": "TYPE", "actions": [{"send": "200 Ok.\r\n"}]},
  {"match": "PASV", "actions": [{"pasv": "227 Entering Passive Mode (127,0,0,1,{p1},{p2}).\r\n"}]},
  {"match": "QUIT", "actions": [{"send": "221 Bye.\r\n"}, {"close": true}]})";

}  // namespace

// The window's "Reply time-out": a server that stops answering ends the
// session after that many seconds, with the reason in the log.
TEST_F(EngineLive, ReplyTimeoutEndsASessionWhoseServerFallsSilent)
{
    EXPECT_EQ(engine::MemoryPreferences().Number("Reply Timeout"), 60);
    auto server = startScript(root, std::string(R"({"greeting": [{"send": "220 Hi.\r\n"}], "commands": [
        {"match": "SYST", "actions": [{"hang": true}]},)") + LoginRules + "]}");
    useServer(*server, "user", "pass");
    prefs.SetNumber("Reply Timeout", 1);
    QElapsedTimer clock;
    clock.start();
    s->ConnectCurrent();
    ASSERT_TRUE(kivtest::waitUntil([&] { return countShown("Status : " + s->GetText(302)) > 0 && resting(); }, 10000))
        << sessionFile();
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_FALSE(s->g_Connected);
    EXPECT_EQ(countShown("Status : 421 No reply from the server within 1 s"), 1) << sessionFile();
}

// An index file listed with 1,000 bytes that never ends: its download, which
// nobody asked for, stops a little past the listed size and leaves nothing.
TEST_F(EngineLive, EndlessIndexFileIsStoppedNearItsListedSize)
{
    auto server = startScript(root, std::string(R"({"greeting": [{"send": "220 Hi.\r\n"}], "commands": [
        {"match": "SYST", "actions": [{"send": "215 UNIX Type: L8\r\n"}]},
        {"match": "LIST", "actions": [{"send": "150 Here.\r\n"}, {"data_open": true},
           {"data_send": "-rw-r--r-- 1 u g 1000 Jan 01 2024 00index.txt\r\n-rw-r--r-- 1 u g 5 Jan 01 2024 a.zip\r\n"},
           {"data_close": true}, {"send": "226 Done.\r\n"}]},
        {"match": "RETR", "actions": [{"send": "150 Opening.\r\n"}, {"data_open": true},
           {"data_endless": "a.zip  An archive\r\n"}, {"send": "426 Aborted.\r\n"}]},)") +
                                          LoginRules + "]}");
    useServer(*server, "user", "pass");
    prefs.SetFlag("Auto-load index", true);
    prefs.SetNumber("Max index size", 100);
    s->ConnectCurrent();
    ASSERT_TRUE(kivtest::waitUntil([&] { return countStartingWith("Error : " + s->TextWith(4102, {"00index.txt", ""}).substr(0, 30)) > 0 && resting(); },
                                   20000))
        << sessionFile();
    EXPECT_TRUE(s->g_Connected);
    EXPECT_LT(client.ByteCount(), 1000 + engine::Session::IndexSizeMargin + kiv::TCustomFtpCli::kMaxBlockSize);
    EXPECT_FALSE(s->IndexProcessed);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        if (entry.is_regular_file() && entry.path().filename() != "session.log")
            EXPECT_LT(entry.file_size(), 70000u) << entry.path();
}
