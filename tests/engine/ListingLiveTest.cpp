// Listings as servers send them: FEAT after login, MLSD where it is offered,
// LIST otherwise, and no listing line dropped without a word.
#include "LiveSessionFixture.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

struct ListingLive : LiveSession {
    std::unique_ptr<kivtest::ServerProcess> server;

    void login(const std::string& user, const std::string& password)
    {
        ASSERT_TRUE(server && server->started());
        prefs.SetText("Host Name", "127.0.0.1");
        prefs.SetNumber("Host Port", server->port());
        prefs.SetText("User", user);
        prefs.SetText("Passwd", password);
        prefs.SetText("Remote Dir", "/");
        s->ConnectCurrent();
        ASSERT_TRUE(waitResting()) << sessionFile();
        ASSERT_TRUE(s->g_Connected) << sessionFile();
    }
    std::map<std::string, kiv::PaneItem> entries() const
    {
        std::map<std::string, kiv::PaneItem> out;
        for (int i = 0; i < s->RemotePane.count(); ++i)
            out[s->RemotePane.PaneItemName(i)] = *s->RemotePane.item(i);
        return out;
    }
    bool fileHasLine(const std::string& line) const
    {
        return ("\n" + sessionFile()).find("\n" + line + "\n") != std::string::npos;
    }
    void fillRoot()
    {
        QDir(QString::fromStdString(root.path())).mkpath("My Docs");
        kivtest::writeFile(root.file(" lead.txt"), "lead\n");
        kivtest::writeFile(root.file("trail.txt "), "trail\n");
        kivtest::writeFile(root.file("two  spaces.dat"), "12345");
    }
};

}  // namespace

TEST_F(ListingLive, FeatFollowsLoginAndMlsdListsWhereOffered)
{
    fillRoot();
    server = kivtest::startPyFtpd(root.path());
    login("user", "pass");
    // "If available" asks for TLS first; this server has none.
    EXPECT_EQ(verbs(commandsSince(0)), "AUTH USER PASS FEAT OPTS OPTS SYST CWD PWD PASV MLSD");
    // pyftpdlib sends the rights only when asked for them.
    EXPECT_EQ(std::count(ui.logLines.begin(), ui.logLines.end(),
                         "Command : OPTS MLST type;perm;size;modify;unix.mode;"),
              1);
    EXPECT_TRUE(fileHasLine(".call v_FTPFeat  gc=1 gs=" + std::to_string(engine::gsPassOrSyst)) ||
                sessionFile().find(".call v_FTPFeat  gc=1") != std::string::npos);
    const std::string file = sessionFile();
    const std::size_t feat = file.find(".log FEAT=\"");
    ASSERT_NE(feat, std::string::npos) << file;
    const std::string featLine = file.substr(feat, file.find('\n', feat) - feat);
    EXPECT_NE(featLine.find("MLST"), std::string::npos) << featLine;
    EXPECT_NE(featLine.find("UTF8"), std::string::npos) << featLine;
    EXPECT_LT(feat, file.find(".log SYST=")) << "FEAT before SYST";
    EXPECT_TRUE(s->HasFeature("MDTM"));

    // The facts give the names with their blanks, sizes and dates with years.
    auto e = entries();
    ASSERT_EQ(e.size(), 4u) << file;
    ASSERT_TRUE(e.count(" lead.txt"));
    ASSERT_TRUE(e.count("trail.txt "));
    EXPECT_EQ(e["two  spaces.dat"].size, "5");
    EXPECT_EQ(e["My Docs"].kind, 0);
    EXPECT_EQ(e[" lead.txt"].date.size(), 16u) << "yyyy-MM-dd HH:mm: " << e[" lead.txt"].date;
    EXPECT_EQ(e[" lead.txt"].rights, "-rw-r--r--") << sessionFile();
    EXPECT_EQ(e["My Docs"].rights, "drwxr-xr-x");

    // The cache file of the folder says it holds fact lines.
    const auto found = s->ListingCacheFiles().FindListingInCache("127.0.0.1", server->port(), "user", "/");
    ASSERT_TRUE(found);
    EXPECT_EQ(kivtest::readFile(s->ListingCacheFiles().tempFolder() + found->File).substr(0, 12),
              std::string(kiv::MlsdListingMark));

    // Choosing a listing style lists the folder again, with LIST.
    const std::size_t before = ui.logLines.size();
    s->ChooseSystemType(kiv::UnixSystem);
    ASSERT_TRUE(waitResting()) << sessionFile();
    EXPECT_EQ(verbs(commandsSince(before)), "PASV LIST");
    e = entries();
    EXPECT_EQ(e.size(), 4u);
    EXPECT_TRUE(e.count(" lead.txt"));
    EXPECT_TRUE(e.count("trail.txt "));
    EXPECT_EQ(e["My Docs"].rights, "drwxr-xr-x");
}

TEST_F(ListingLive, WithoutMlstTheListingIsList)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "vsftpd runs as root only";
    fillRoot();
    server = std::make_unique<kivtest::ServerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QString::fromStdString(kivtest::testsPath("servers/vsftpd_server.py")), "--root",
                    QString::fromStdString(root.path())});
    ::chmod(root.path().c_str(), 0755);
    login("anonymous", "");
    const std::string all = verbs(commandsSince(0));
    EXPECT_EQ(all.substr(0, all.find(" CWD")), "AUTH USER PASS FEAT SYST") << all;
    EXPECT_NE(all.find("LIST"), std::string::npos) << all;
    EXPECT_EQ(all.find("MLSD"), std::string::npos) << all;
    EXPECT_FALSE(s->HasFeature("MLST"));
    const auto e = entries();
    EXPECT_TRUE(e.count(" lead.txt")) << sessionFile();
    EXPECT_TRUE(e.count("trail.txt "));
    EXPECT_TRUE(e.count("two  spaces.dat"));
    EXPECT_TRUE(e.count("My Docs"));
}

TEST_F(ListingLive, UnreadLinesAreLoggedAndCounted)
{
    // 10 entries and 25 lines that are none: the log shows 20 of them, escaped,
    // and the count of the other 5; the status bar says 25.
    std::string listing;
    std::vector<std::string> bad;
    for (int i = 0; i < 35; ++i) {
        if (i % 7 < 2) {
            listing += "-rw-r--r-- 1 u g " + std::to_string(i) + " Jan  5 10:15 file" + std::to_string(i) + ".txt\r\n";
        } else {
            bad.push_back("garbage\t" + std::to_string(i) + "\x1b");
            listing += bad.back() + "\r\n";
        }
    }
    ASSERT_EQ(bad.size(), 25u);
    auto send = [](const std::string& text) { return QJsonObject{{"send", QString::fromLatin1(text.c_str())}}; };
    QJsonArray list{send("150 Here it comes.\r\n"), QJsonObject{{"data_open", true}},
                    QJsonObject{{"data_send", QString::fromLatin1(listing.c_str())}}, QJsonObject{{"data_close", true}},
                    send("226 Done.\r\n")};
    auto rule = [&](const char* match, QJsonArray actions) {
        return QJsonObject{{"match", match}, {"actions", actions}};
    };
    const QJsonArray commands{
        rule("USER", {send("331 Password required.\r\n")}),
        rule("PASS", {send("230 Logged in.\r\n")}),
        rule("SYST", {send("215 UNIX Type: L8\r\n")}),
        rule("TYPE", {send("200 Type set.\r\n")}),
        rule("CWD", {send("250 Ok.\r\n")}),
        rule("PWD", {send("257 \"/\" is the current directory.\r\n")}),
        rule("PASV", {QJsonObject{{"pasv", "227 Entering Passive Mode (127,0,0,1,{p1},{p2}).\r\n"}}}),
        rule("LIST", list),
        rule("QUIT", {send("221 Bye.\r\n"), QJsonObject{{"close", true}}}),
    };
    const QJsonObject script{{"greeting", QJsonArray{send("220 Scripted.\r\n")}},
                             {"commands", commands},
                             {"default", QJsonArray{send("502 Not implemented.\r\n")}}};
    kivtest::writeFile(dir.file("script.json"), QJsonDocument(script).toJson().toStdString());
    server = std::make_unique<kivtest::ServerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QString::fromStdString(kivtest::testsPath("servers/scripted_server.py")), "--script",
                    QString::fromStdString(dir.file("script.json"))});
    login("u", "p");
    EXPECT_EQ(s->RemotePane.count(), 10);
    EXPECT_EQ(s->ListingUnreadCount(), 25);

    std::vector<std::string> logged;
    for (const std::string& line : ui.logLines)
        if (line.rfind("Status : " + s->GetText(4300) + " ", 0) == 0)
            logged.push_back(line.substr(("Status : " + s->GetText(4300) + " ").size()));
    ASSERT_EQ(logged.size(), 20u);
    for (std::size_t i = 0; i < logged.size(); ++i)
        EXPECT_EQ(logged[i], "garbage\\t" + bad[i].substr(8, bad[i].size() - 9) + "\\x1b");
    EXPECT_EQ(std::count(ui.logLines.begin(), ui.logLines.end(), "Status : " + s->GetText(4301) + " 5"), 1);
    EXPECT_NE(s->StatusField(4).find("25 " + s->GetText(4302)), std::string::npos) << s->StatusField(4);
}

namespace {

QJsonObject Send(const std::string& text)
{
    return QJsonObject{{"send", QString::fromLatin1(text.c_str())}};
}

QJsonObject Rule(const char* match, QJsonArray actions, const char* flagKey = nullptr, const char* flag = nullptr)
{
    QJsonObject rule{{"match", match}, {"actions", actions}};
    if (flagKey)
        rule[flagKey] = flag;
    return rule;
}

QJsonArray ListingOf(const QByteArray& bytes)
{
    return {Send("150 Here it comes.\r\n"), QJsonObject{{"data_open", true}},
            QJsonObject{{"data_send_hex", QString::fromLatin1(bytes.toHex())}}, QJsonObject{{"data_close", true}},
            Send("226 Done.\r\n")};
}

const QByteArray kLatin1Name("caf\xe9 \xe0 la cr\xe8me.txt");
const std::string kUtf8Name = "caf\xc3\xa9 \xc3\xa0 la cr\xc3\xa8me.txt";

// A server with one file named with accents: in Latin-1 bytes, or, when
// `utf8` says so, Latin-1 until the client sends OPTS UTF8 ON and UTF-8
// after it, as servers that keep older clients working do.
std::unique_ptr<kivtest::ServerProcess> StartNamesServer(const kivtest::ScratchDir& dir, bool utf8)
{
    const QByteArray line = "-rw-r--r-- 1 u g 5 Jan  5 10:15 ";
    QJsonArray commands{
        Rule("USER", {Send("331 Password required.\r\n")}),
        Rule("PASS", {Send("230 Logged in.\r\n")}),
        Rule("SYST", {Send("215 UNIX Type: L8\r\n")}),
        Rule("TYPE", {Send("200 Type set.\r\n")}),
        Rule("CWD", {Send("250 Ok.\r\n")}),
        Rule("PWD", {Send("257 \"/\" is the current directory.\r\n")}),
        Rule("PASV", {QJsonObject{{"pasv", "227 Entering Passive Mode (127,0,0,1,{p1},{p2}).\r\n"}}}),
        Rule("RETR", {Send("150 Sending.\r\n"), QJsonObject{{"data_open", true}}, QJsonObject{{"data_send", "hello"}},
                      QJsonObject{{"data_close", true}}, Send("226 Done.\r\n")}),
        Rule("STOR", {Send("150 Send it.\r\n"), QJsonObject{{"data_open", true}}, QJsonObject{{"data_recv", true}},
                      Send("226 Stored.\r\n")}),
        Rule("QUIT", {Send("221 Bye.\r\n"), QJsonObject{{"close", true}}}),
    };
    if (utf8) {
        commands.append(Rule("FEAT", {Send("211-Features:\r\n MDTM\r\n UTF8\r\n211 End\r\n")}));
        commands.append(Rule("OPTS UTF8 ON", {QJsonObject{{"set_flag", "utf8"}}, Send("200 Always in UTF8 mode.\r\n")}));
        commands.append(Rule("LIST", ListingOf(line + QByteArray::fromStdString(kUtf8Name) + "\r\n"), "if_flag", "utf8"));
    }
    commands.append(Rule("LIST", ListingOf(line + kLatin1Name + "\r\n")));
    const QJsonObject script{{"greeting", QJsonArray{Send("220 Scripted.\r\n")}},
                             {"commands", commands},
                             {"default", QJsonArray{Send("502 Not implemented.\r\n")}}};
    kivtest::writeFile(dir.file("names.json"), QJsonDocument(script).toJson().toStdString());
    return std::make_unique<kivtest::ServerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QString::fromStdString(kivtest::testsPath("servers/scripted_server.py")), "--script",
                    QString::fromStdString(dir.file("names.json"))});
}

std::string Hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

}  // namespace

TEST_F(ListingLive, NamesRoundTripThroughUtf8AndLatin1Servers)
{
    struct Case {
        const char* what;
        bool utf8;
        std::string listed;  // the name's bytes in the pane and on the wire
    } cases[] = {
        {"UTF-8 after OPTS UTF8 ON", true, kUtf8Name},
        {"Latin-1 only", false, kLatin1Name.toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kivtest::ScratchDir local;
        server = StartNamesServer(dir, c.utf8);
        prefs.SetText("Local Dir", local.path());
        login("u", "p");
        ASSERT_EQ(s->g_LocalDir, local.path());
        ASSERT_EQ(s->RemotePane.count(), 1) << sessionFile();
        EXPECT_EQ(s->RemotePane.PaneItemName(0), c.listed);

        // Downloaded under the exact bytes, stored locally as UTF-8.
        s->v_FTPDownloadAdd(s->RemotePane.PaneItemName(0));
        ASSERT_TRUE(waitResting()) << sessionFile();
        EXPECT_EQ(kivtest::readFile(local.file(kUtf8Name)), "hello") << sessionFile();
        EXPECT_NE(server->output().find("CMDHEX " + Hex("RETR " + c.listed) + "\n"), std::string::npos)
            << server->output();

        // Uploaded back under the server's own bytes (over the file there).
        ui.resumeAnswers.push_back({engine::efOverwrite});
        s->UploadFiles({local.file(kUtf8Name)});
        ASSERT_TRUE(waitResting()) << sessionFile();
        EXPECT_NE(server->output().find("CMDHEX " + Hex("STOR " + c.listed) + "\n"), std::string::npos)
            << server->output();
        EXPECT_NE(server->output().find("DATA hello"), std::string::npos);

        s->ResetSession();
        ASSERT_TRUE(kivtest::waitUntil([&] { return resting() && !s->g_Connected; }));
        server.reset();
    }
}
