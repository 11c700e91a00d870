// ftp addresses (the window's opener and the console front's parser), the
// quick-connect bar's model and the ftp link handler registration.
#include "engine/FtpUrl.h"

#include "SessionFixture.h"

#include <QDir>

using engine::DialogResult;
using engine::FtpUrlParts;

TEST(EngineFtpUrl, SplitsHostFolderAndFile)
{
    struct Case {
        const char* text;
        FtpUrlParts::Kind kind;
        const char* host;
        const char* dir;
        const char* file;
    } cases[] = {
        {"ftp://h1/pub/file.zip", FtpUrlParts::Ftp, "h1", "/pub/", "file.zip"},
        {"ftp://h1/", FtpUrlParts::Ftp, "h1", "/", ""},
        {"ftp://h1", FtpUrlParts::Ftp, "h1", "", ""},
        {"FTP://h1/pub/", FtpUrlParts::Ftp, "h1", "/pub/", ""},
        {"ftp://h1/pub", FtpUrlParts::Ftp, "h1", "/", "pub"},
        {"h1/pub/", FtpUrlParts::Ftp, "h1", "/pub/", ""},       // no "//": an FTP host all the same
        {"ftp://u:p@h1:2121/a", FtpUrlParts::Ftp, "u:p@h1:2121", "/", "a"},  // taken as the host text
        {"ftp://x", FtpUrlParts::Ftp, "x", "", ""},
        {"http://www.example.org/", FtpUrlParts::Foreign, "", "", ""},
        {"ftp:", FtpUrlParts::TooShort, "", "", ""},
        {"", FtpUrlParts::TooShort, "", "", ""},
    };
    for (const Case& c : cases) {
        const FtpUrlParts p = engine::SplitFtpUrl(c.text);
        EXPECT_EQ(p.kind, c.kind) << c.text;
        EXPECT_EQ(p.host, c.host) << c.text;
        EXPECT_EQ(p.dir, c.dir) << c.text;
        EXPECT_EQ(p.file, c.file) << c.text;
    }
}

TEST_F(EngineSession, OpenFtpUrlQueuesConnectThenTheFile)
{
    // The session is busy, so OpenFtpUrl only queues steps and sends nothing. The preferences are
    // still updated: the port goes back to 21 because the address names none.
    s->SetStatus(engine::gsPwd);  // busy: the steps only wait
    prefs.SetNumber("Host Port", 2121);
    s->OpenFtpUrl("ftp://h1/pub/file.zip");
    EXPECT_TRUE(fileHasLine(".log Url=\"h1\" dir=\"/pub/\" file=\"file.zip\""));
    EXPECT_EQ(queue(), (std::vector<std::string>{"Connect", "CWD file.zip", "Download file.zip"}));
    EXPECT_EQ(prefs.Text("Host Name"), "h1");
    EXPECT_EQ(prefs.Number("Host Port"), 21);
    EXPECT_EQ(prefs.Text("Remote Dir"), "/pub/");
    EXPECT_TRUE(ftp.requests.empty());
}

TEST_F(EngineSession, OpenFtpUrlStartsAtOnceWhenIdle)
{
    // When the session is idle, Open is sent at once and the login's User step waits in the queue.
    s->OpenFtpUrl("ftp://h1/");
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Open h1:21"});
    EXPECT_EQ(queue(), std::vector<std::string>{"User"});
}

TEST_F(EngineSession, OpenFtpUrlLeavesOtherAddressesAndTinyHostsAlone)
{
    s->OpenFtpUrl("http://www.example.org/");
    EXPECT_EQ(ui.shellOpened, std::vector<std::string>{"http://www.example.org/"});
    s->OpenFtpUrl("ftp://x/a");
    EXPECT_TRUE(fileHasLine(".log Url=\"x\" dir=\"/\" file=\"a\""));
    s->OpenFtpUrl("ftp:");
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(ftp.requests.empty());
    EXPECT_EQ(prefs.Text("Host Name"), "");
}

TEST(EngineFtpAddress, ConsoleFrontTakesUserPasswordAndPort)
{
    using engine::AddressError;
    // ParseFtpAddress percent-decodes the user, the password and the path, and takes the host
    // after the last "@". It removes the brackets around IPv6 hosts and takes a port from 1 to
    // 65535, with 21 as the default. Control characters and blanks in the user, password or host
    // are rejected.
    struct Case {
        const char* text;
        AddressError error;
        const char* user;
        const char* password;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"ftp://h1", AddressError::None, "", "", "h1", 21, ""},
        {"ftp://bob@h1:2121/pub/", AddressError::None, "bob", "", "h1", 2121, "/pub/"},
        {"ftp://bob:s%40cr%3At@h1/", AddressError::None, "bob", "s@cr:t", "h1", 21, "/"},
        {"ftp://a:b@c@h1", AddressError::None, "a", "b@c", "h1", 21, ""},  // the host follows the last "@"
        {"ftp://%62%6Fb:p%20w@h1", AddressError::None, "bob", "p w", "h1", 21, ""},
        {"ftp://h1/my%20docs/a%25b.txt", AddressError::None, "", "", "h1", 21, "/my docs/a%b.txt"},
        {"ftp://h1/a%0d%0aDELE%20x", AddressError::None, "", "", "h1", 21, "/a\r\nDELE x"},  // refused later, never sent
        {"FTP://H1:21", AddressError::None, "", "", "H1", 21, ""},
        {"ftp://h1:65535", AddressError::None, "", "", "h1", 65535, ""},
        // IPv6 literals come in brackets and leave them behind.
        {"ftp://[::1]:2125/", AddressError::None, "", "", "::1", 2125, "/"},
        {"ftp://[::1]/pub", AddressError::None, "", "", "::1", 21, "/pub"},
        {"ftp://u:p@[fe80::1:2]:990", AddressError::None, "u", "p", "fe80::1:2", 990, ""},
        {"ftp://[::ffff:127.0.0.1]", AddressError::None, "", "", "::ffff:127.0.0.1", 21, ""},
        {"ftp://::1/", AddressError::BadIpv6, "", "", "", 21, ""},             // which colon is the port?
        {"ftp://[::1/", AddressError::BadIpv6, "", "", "", 21, ""},            // no closing bracket
        {"ftp://[h1]:21", AddressError::BadIpv6, "", "", "", 21, ""},          // a name is no IPv6 address
        {"ftp://[::1]x", AddressError::BadIpv6, "", "", "", 21, ""},
        {"ftp://[::1]:", AddressError::BadPort, "", "", "", 21, ""},
        {"ftp://h1:0", AddressError::BadPort, "", "", "", 21, ""},
        {"ftp://h1:99999", AddressError::BadPort, "", "", "", 21, ""},
        {"ftp://h1:x1", AddressError::BadPort, "", "", "", 21, ""},
        {"ftp://h1:", AddressError::BadPort, "", "", "", 21, ""},
        // A line break would end USER or PASS early and send the rest as a command.
        {"ftp://bob%0d%0aDELE%20x@h1", AddressError::ControlInName, "", "", "", 21, ""},
        {"ftp://bob:pw%0aSITE@h1", AddressError::ControlInName, "", "", "", 21, ""},
        {"ftp://bob:pw%00@h1", AddressError::ControlInName, "", "", "", 21, ""},
        {"ftp://h 1", AddressError::ControlInName, "", "", "", 21, ""},
        {"ftp://", AddressError::NoHost, "", "", "", 21, ""},
        {"ftp://bob@", AddressError::NoHost, "", "", "", 21, ""},
        {"ftp://bob@:21/", AddressError::NoHost, "", "", "", 21, ""},
        {"http://h1", AddressError::NotFtp, "", "", "", 21, ""},
    };
    // For invalid results only the reason and its non-empty text are checked; the other fields are
    // not compared.
    for (const Case& c : cases) {
        const engine::FtpAddress a = engine::ParseFtpAddress(c.text);
        EXPECT_EQ(a.reason, c.error) << c.text;
        EXPECT_EQ(a.valid, c.error == AddressError::None) << c.text;
        if (!a.valid) {
            EXPECT_EQ(a.error, engine::AddressErrorText(c.error)) << c.text;
            EXPECT_FALSE(a.error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(a.user, c.user) << c.text;
        EXPECT_EQ(a.password, c.password) << c.text;
        EXPECT_EQ(a.host, c.host) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
        EXPECT_EQ(a.path, c.path) << c.text;
    }
    // hasPassword tells "bob:@h1", where an empty password is given, apart from "bob@h1", where
    // none is.
    EXPECT_TRUE(engine::ParseFtpAddress("ftp://bob:@h1").hasPassword) << "an empty password is still given";
    EXPECT_FALSE(engine::ParseFtpAddress("ftp://bob@h1").hasPassword);
    // A host containing colons is put in brackets so that the port can be told apart from it.
    EXPECT_EQ(engine::HostPortText("::1", 2125), "[::1]:2125");
    EXPECT_EQ(engine::HostPortText("h1", 21), "h1:21");
}

// Drives the recording client through a login: the open succeeds, then every
// request ends well, until the password has been sent.
static void loginUntilPass(EngineSession& t)
{
    t.ftp.connected = true;
    t.s->FTPSessionConnected(0);
    t.s->FTPRequestDone(0, 0);  // "User"
    // The second completion sees reply code 331, and the tests below expect the Pass request to
    // follow it.
    t.ftp.statusCode = 331;
    t.s->FTPRequestDone(0, 0);  // "PASS"
}

TEST_F(EngineSession, AnAddressLogsInWithItsOwnUserPasswordAndPort)
{
    // The current site's login must go nowhere near the host the link names.
    prefs.SetText("User", "siteuser");
    prefs.SetText("Passwd", "site-secret");
    // "s%40cret" is decoded to "s@cret", the brackets are removed from "::1", and the path is
    // split into "/my docs/" and "a b.txt".
    s->OpenFtpUrl("ftp://bob:s%40cret@[::1]:2121/my%20docs/a%20b.txt");
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Open ::1:2121"});
    EXPECT_EQ(queue(), (std::vector<std::string>{"User", "CWD a b.txt", "Download a b.txt"}));
    EXPECT_EQ(prefs.Text("Remote Dir"), "/my docs/");
    loginUntilPass(*this);
    EXPECT_EQ(ftp.requests,
              (std::vector<std::string>{"Open ::1:2121", "User bob", "Pass s@cret"}));
    EXPECT_EQ(prefs.Text("User"), "bob");
    EXPECT_EQ(prefs.Text("Passwd"), "") << "a password from an address is never stored";
    // Neither the decoded password, nor its encoded form, nor the site's own password may appear
    // in the session file.
    const std::string file = sessionFile();
    EXPECT_EQ(file.find("s@cret"), std::string::npos) << file;
    EXPECT_EQ(file.find("s%40cret"), std::string::npos) << file;
    EXPECT_EQ(file.find("site-secret"), std::string::npos) << file;
    EXPECT_TRUE(fileHasLine(".log Url=\"::1\" dir=\"/my docs/\" file=\"a b.txt\"")) << file;
}

TEST_F(EngineSession, AnAddressWithoutUserLogsInAnonymously)
{
    prefs.SetText("User", "siteuser");
    prefs.SetText("Passwd", "site-secret");
    // With no user in the address, the login is anonymous and the Anonymous Id preference is sent
    // as the password.
    prefs.SetText("Anonymous Id", "me@example.org");
    s->OpenFtpUrl("ftp://h1:2121/");
    loginUntilPass(*this);
    EXPECT_EQ(ftp.requests,
              (std::vector<std::string>{"Open h1:2121", "User anonymous", "Pass me@example.org"}));

    // A later connect from the quick-connect bar uses its own values again,
    // not the password of an earlier address.
    s->ResetSession();
    ftp.requests.clear();
    ftp.connected = false;
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    s->OpenFtpUrl("ftp://bob:pw1@h1/");
    s->ResetSession();
    ftp.requests.clear();
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    engine::QuickConnectFields f;
    f.host = "h2";
    f.user = "carol";
    f.password = "pw2";
    s->QuickConnect(f);
    loginUntilPass(*this);
    EXPECT_EQ(ftp.requests, (std::vector<std::string>{"Open h2:21", "User carol", "Pass pw2"}));
}

TEST_F(EngineSession, AnAddressThatCannotBeUsedSaysWhyAndConnectsNowhere)
{
    prefs.SetText("Host Name", "site");
    // A port out of range, a line feed in the user, and an IPv6 host without brackets. Each must
    // connect nowhere, leave Host Name unchanged and log an Error line that begins with text 3300.
    for (const char* text : {"ftp://h1:99999/", "ftp://bob%0aQUIT@h1/", "ftp://::1/"}) {
        s->OpenFtpUrl(text);
        EXPECT_TRUE(ftp.requests.empty()) << text;
        EXPECT_TRUE(queue().empty()) << text;
        EXPECT_EQ(prefs.Text("Host Name"), "site") << text;
        ASSERT_FALSE(s->Log().Lines().empty());
        EXPECT_EQ(s->Log().Lines().back().rfind("Error : " + s->GetText(3300) + " ", 0), 0u)
            << s->Log().Lines().back();
    }
}

TEST(EngineQuickConnect, FieldsComeFromAndGoBackToTheCurrentConnection)
{
    engine::MemoryPreferences prefs;
    prefs.SetText("Host Name", "h1");
    prefs.SetText("User", "bob");
    prefs.SetText("Passwd", "pw");
    prefs.SetNumber("Host Port", 2121);
    prefs.SetText("Remote Dir", "/pub");
    prefs.SetText("Local Dir", "/home/bob");
    prefs.SetText("Host Label", "Work");

    // LoadQuickConnect reads the bar's fields from the connection preferences. StoreQuickConnect
    // writes the host, port and folder back, clears Local Dir and leaves Host Label as it was.
    engine::QuickConnectFields f = engine::LoadQuickConnect(prefs);
    EXPECT_EQ(f.host, "h1");
    EXPECT_EQ(f.user, "bob");
    EXPECT_EQ(f.password, "pw");
    EXPECT_EQ(f.port, 2121);
    EXPECT_EQ(f.dir, "/pub");

    f.host = "h2";
    f.port = 21;
    f.dir = "";
    engine::StoreQuickConnect(f, prefs);
    EXPECT_EQ(prefs.Text("Host Name"), "h2");
    EXPECT_EQ(prefs.Number("Host Port"), 21);
    EXPECT_EQ(prefs.Text("Remote Dir"), "");
    EXPECT_EQ(prefs.Text("Local Dir"), "") << "the local pane keeps its folder";
    EXPECT_EQ(prefs.Text("Host Label"), "Work");
}

TEST(EngineFtpHandler, RegistersTheDesktopFileAndKeepsOtherDefaults)
{
    kivtest::ScratchDir home;
    // The XDG folders are pointed into the scratch home, which the ASSERT below checks before any
    // file is written.
    home.useAsXdgHome();
    const std::string config = qgetenv("XDG_CONFIG_HOME").toStdString();
    const std::string data = qgetenv("XDG_DATA_HOME").toStdString();
    ASSERT_EQ(config.rfind(home.path(), 0), 0u);
    QDir().mkpath(QString::fromStdString(config));
    // The existing file has other sections and gives ftp to another application. Registration must
    // replace only that entry.
    kivtest::writeFile(config + "/mimeapps.list",
                       "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                       "[Default Applications]\nx-scheme-handler/http=firefox.desktop\n"
                       "x-scheme-handler/ftp=other.desktop\n");

    // A path with a space and a "$". The expected Exec line quotes the path and puts two
    // backslashes in front of the "$".
    const std::string exe = home.path() + "/my app/kiv$ftp";
    const std::string icon = home.path() + "/UrlIcon.ico";
    kivtest::writeFile(icon, "icon");
    ASSERT_TRUE(engine::RegisterFtpHandler(exe, icon));
    // Registering a second time must leave the files exactly as after the first call.
    ASSERT_TRUE(engine::RegisterFtpHandler(exe, icon));  // every start: still one entry

    const std::string desktop = kivtest::readFile(data + "/applications/kivftp.desktop");
    EXPECT_NE(desktop.find("Exec=\"" + home.path() + "/my app/kiv\\\\$ftp\" %u\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("MimeType=x-scheme-handler/ftp;x-scheme-handler/ftps;\n"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=" + icon + "\n"), std::string::npos);

    const std::string list = kivtest::readFile(config + "/mimeapps.list");
    // The ftp line is replaced where it stood, the ftps line is added after it, and every other
    // line is kept as it was.
    EXPECT_EQ(list,
              "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
              "[Default Applications]\nx-scheme-handler/http=firefox.desktop\n"
              "x-scheme-handler/ftp=kivftp.desktop\nx-scheme-handler/ftps=kivftp.desktop\n");
}

TEST(EngineFtpHandler, CreatesTheDefaultsFileWhenThereIsNone)
{
    kivtest::ScratchDir home;
    home.useAsXdgHome();
    // The icon file does not exist, and there is no mimeapps.list. The file is created with only
    // the Default Applications section.
    ASSERT_TRUE(engine::RegisterFtpHandler("/opt/kivftp/kivftp", home.path() + "/missing.ico"));
    const std::string config = qgetenv("XDG_CONFIG_HOME").toStdString();
    EXPECT_EQ(kivtest::readFile(config + "/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/ftp=kivftp.desktop\n"
              "x-scheme-handler/ftps=kivftp.desktop\n");
    const std::string desktop =
        kivtest::readFile(qgetenv("XDG_DATA_HOME").toStdString() + "/applications/kivftp.desktop");
    EXPECT_EQ(desktop.find("Icon="), std::string::npos) << "no icon file, no icon line";
}

TEST_F(EngineSession, OpenAddressCommandAsksInTheInputBox)
{
    ui.inputAnswers = {{DialogResult::Yes, "ftp://h1/pub/"}};
    s->OpenFtpUrlCommand();
    ASSERT_EQ(ui.inputAsked.size(), 1u);
    EXPECT_EQ(ui.inputAsked[0].caption, s->GetText(372));
    EXPECT_EQ(ui.inputAsked[0].message, s->GetText(373) + ":");
    EXPECT_EQ(ui.inputAsked[0].hint, s->GetText(374));
    EXPECT_EQ(ui.inputAsked[0].input, "ftp://");
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Open h1:21"});
    EXPECT_EQ(prefs.Text("Remote Dir"), "/pub/");

    // The first call left the session connecting, so the second call asks no question.
    s->OpenFtpUrlCommand();  // busy connecting: no question
    EXPECT_EQ(ui.inputAsked.size(), 1u);
}

TEST_F(EngineSession, QuickConnectStartsAfreshWithTheBarsValues)
{
    prefs.SetText("Local Dir", "/somewhere");
    // QuickConnect resets the attempt counter to 0, clears Local Dir, sends Open with the bar's
    // port, and shows text 300 in status field 4.
    s->g_ConnectAttempts = 3;
    engine::QuickConnectFields f;
    f.host = "h2";
    f.port = 2121;
    f.user = "bob";
    s->QuickConnect(f);
    EXPECT_EQ(s->g_ConnectAttempts, 0);
    EXPECT_EQ(prefs.Text("Local Dir"), "");
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Open h2:2121"});
    EXPECT_EQ(ui.statusFields[4], s->GetText(300));
}
