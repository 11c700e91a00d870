// Remote navigation and listings with the real FTP client against a loopback
// pyftpdlib: the command order, the listing cache and the remote pane.
#include "LiveSessionFixture.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace {

// Fixture that serves a temporary tree over a loopback pyftpdlib. The tree is built in the
// constructor, but the server starts only in login(), so a test can add files before the server
// runs.
struct NavLive : LiveSession {
    // Empty until login() starts the server; it is then held for the rest of the test.
    std::unique_ptr<kivtest::ServerProcess> server;

    NavLive()
    {
        // The tree holds a folder with a subfolder and a file, two root files (one with a blank in
        // its name) and a link "linked" to "docs". The live tests below expect exactly these
        // names.
        QDir(QString::fromStdString(root.path())).mkpath("docs/deeper");
        kivtest::writeFile(root.file("docs/guide.txt"), "guide\n");
        kivtest::writeFile(root.file("a.txt"), "hello\n");
        kivtest::writeFile(root.file("b c.zip"), "zip");
        // The link's target is the relative "docs", so it resolves inside the root wherever the
        // temporary root lives.
        std::filesystem::create_directory_symlink("docs", root.file("linked"));
    }

    // Starts the server on the tree, fills the connection preferences with its port, connects, and
    // waits until the session rests. remoteDir goes into the Remote Dir preference as given.
    void login(const std::string& remoteDir = "")
    {
        server = kivtest::startPyFtpd(root.path());
        ASSERT_TRUE(server->started());
        prefs.SetText("Host Name", "127.0.0.1");
        prefs.SetNumber("Host Port", server->port());
        prefs.SetText("User", "user");
        prefs.SetText("Passwd", "pass");
        prefs.SetText("Remote Dir", remoteDir);
        s->ConnectCurrent();
        // sessionFile() is attached to the failure message, so a login that never comes to rest
        // shows the session's record.
        ASSERT_TRUE(waitResting()) << sessionFile();
        ASSERT_TRUE(s->g_Connected) << sessionFile();
    }
    // Returns the remote pane's names in pane order. Tests compare whole vectors, so the order
    // counts: folders come before files.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < s->RemotePane.count(); ++i)
            out.push_back(s->RemotePane.PaneItemName(i));
        return out;
    }
    // Reports whether any log line from index `from` onward starts with the status text that
    // GetText(321) supplies. The tests use it to tell a listing taken from the cache.
    // rfind(prefix, 0) == 0 is a starts-with test, and `from` must not exceed logLines.size().
    bool cacheLineSince(std::size_t from) const
    {
        const std::string prefix = "Status : 220 " + s->GetText(321);
        return std::any_of(ui.logLines.begin() + static_cast<std::ptrdiff_t>(from), ui.logLines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

}  // namespace

// With Remote Dir "/docs", the session enters that folder right after login: CWD, then PWD, then
// one passive MLSD. The folder box holds only the start folder, and the caption shows it in
// brackets.
TEST_F(NavLive, StartFolderIsEnteredListedAndShown)
{
    login("/docs");
    // "If available" asks for TLS first; this server has none.
    EXPECT_EQ(verbs(commandsSince(0)), "AUTH USER PASS FEAT OPTS OPTS SYST CWD PWD PASV MLSD");
    EXPECT_EQ(s->g_RemoteDir, "/docs");
    EXPECT_EQ(names(), (std::vector<std::string>{"deeper", "guide.txt"}));
    EXPECT_EQ(s->RemotePane.PaneItemKind(0), 0);
    EXPECT_EQ(s->RemotePane.PaneItemKind(1), 4) << "a text file";
    EXPECT_EQ(s->FolderBox.items(), std::vector<std::string>{"/docs"});
    EXPECT_EQ(ui.paneChanges, std::vector<int>{2});
    EXPECT_EQ(ui.captions.back(), "KivFTP 1.0 [/docs]");
}

// A start folder the server refuses produces the same command sequence. g_RemoteDir then follows
// PWD's "/", and the root listing is shown.
TEST_F(NavLive, RefusedStartFolderShowsTheFolderPwdReports)
{
    login("/missing");
    // "If available" asks for TLS first; this server has none.
    EXPECT_EQ(verbs(commandsSince(0)), "AUTH USER PASS FEAT OPTS OPTS SYST CWD PWD PASV MLSD");
    EXPECT_EQ(s->g_RemoteDir, "/");
    EXPECT_EQ(names(), (std::vector<std::string>{"docs", "linked", "a.txt", "b c.zip"}));
    EXPECT_TRUE(ui.messagesShown.empty()) << "no error dialog";
}

// Entering docs lists it from the server. CDUP back to the root needs only PWD, because the root
// listing cached at login is reused. An explicit refresh always goes to the server and so sees a
// file written behind the cache. With g_UseListCache cleared, even the cached docs is listed
// again.
TEST_F(NavLive, CachedFolderSendsNothingAndRefreshListsAgain)
{
    login();
    ASSERT_EQ(s->RemotePane.count(), 4);

    // mark is an index into ui.logLines, so commandsSince sees only what this step sends.
    std::size_t mark = ui.logLines.size();
    s->RemoteEntryDoubleClick(s->RemotePane.indexOfName("docs"));
    ASSERT_TRUE(waitResting()) << sessionFile();
    EXPECT_EQ(verbs(commandsSince(mark)), "CWD PWD PASV MLSD");

    mark = ui.logLines.size();
    s->v_FTPCdUp();
    ASSERT_TRUE(waitResting()) << sessionFile();
    EXPECT_EQ(verbs(commandsSince(mark)), "CDUP PWD") << "the root was listed before: from the cache";
    EXPECT_TRUE(cacheLineSince(mark));
    EXPECT_EQ(names(), (std::vector<std::string>{"docs", "linked", "a.txt", "b c.zip"}));
    EXPECT_EQ(s->FolderBox.items(), (std::vector<std::string>{"/", "/docs"}));

    // Something changes on the server; a refresh shows it, the cache could not.
    kivtest::writeFile(root.file("new.txt"), "n");
    mark = ui.logLines.size();
    s->v_FTPList();
    ASSERT_TRUE(waitResting()) << sessionFile();
    EXPECT_EQ(verbs(commandsSince(mark)), "PASV MLSD");
    EXPECT_FALSE(cacheLineSince(mark));
    EXPECT_GE(s->RemotePane.indexOfName("new.txt"), 0);

    // A cleared cache flag (after a rename, delete, ...) lists from the server.
    s->g_UseListCache = false;
    mark = ui.logLines.size();
    s->v_FTPCwd("docs");
    ASSERT_TRUE(waitResting()) << sessionFile();
    EXPECT_EQ(verbs(commandsSince(mark)), "CWD PWD PASV MLSD");
}

// After a switch to binary, the first listing sends TYPE A before PASV. The second listing finds
// the type already ASCII and sends no TYPE.
TEST_F(NavLive, TypeAIsSentOnlyWhenTheTypeIsBinary)
{
    login();
    s->v_FTPType(true);
    ASSERT_TRUE(waitResting());
    std::size_t mark = ui.logLines.size();
    s->v_FTPList();
    ASSERT_TRUE(waitResting()) << sessionFile();
    EXPECT_EQ(commandsSince(mark).front(), "TYPE A");
    EXPECT_EQ(verbs(commandsSince(mark)), "TYPE PASV MLSD");
    mark = ui.logLines.size();
    s->v_FTPList();
    ASSERT_TRUE(waitResting()) << sessionFile();
    EXPECT_EQ(verbs(commandsSince(mark)), "PASV MLSD");
}

// Under the UNIX system type, the session reads LIST lines instead of MLSD facts. The link's raw
// name is therefore "linked -> docs", yet a double-click sends CWD with the bare link name and
// shows the contents of docs.
TEST_F(NavLive, LinkToAFolderIsEnteredByItsOwnName)
{
    login();
    // pyftpdlib's MLSD shows a link as the folder it points to; its LIST
    // line shows the link itself.
    s->ChooseSystemType(kiv::UnixSystem);
    ASSERT_TRUE(waitResting()) << sessionFile();
    const int link = s->RemotePane.indexOfName("linked");
    ASSERT_GE(link, 0);
    EXPECT_EQ(s->RemotePane.PaneItemRawName(link), "linked -> docs");
    const std::size_t mark = ui.logLines.size();
    s->RemoteEntryDoubleClick(link);
    ASSERT_TRUE(waitResting()) << sessionFile();
    ASSERT_FALSE(commandsSince(mark).empty());
    EXPECT_EQ(commandsSince(mark).front(), "CWD linked");
    EXPECT_EQ(names(), (std::vector<std::string>{"deeper", "guide.txt"}));
}

// Thousands of entries arrive in many reads whose ends fall inside lines;
// every entry must come out whole.
TEST_F(NavLive, LargeListingArrivesWhole)
{
    // 3000 files whose names carry i % 97 extra 'x' characters and whose sizes are i % 13 bytes.
    // For example, i = 100 gives "file_100xxx.dat" with 9 bytes.
    std::set<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "file_" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x') + ".dat";
        kivtest::writeFile(root.file(name), std::string(static_cast<std::size_t>(i % 13), 'y'));
        expected.insert(name);
    }
    login();
    std::set<std::string> shown;
    for (int i = 0; i < s->RemotePane.count(); ++i)
        if (s->RemotePane.PaneItemName(i).rfind("file_", 0) == 0) {
            shown.insert(s->RemotePane.PaneItemName(i));
            const std::string size = s->RemotePane.PaneItemSize(i);
            const std::string name = s->RemotePane.PaneItemName(i);
            // stoi stops at the first non-digit, so "file_100xxx.dat".substr(5) yields 100, and
            // the expected size is 100 % 13 = 9.
            const int n = std::stoi(name.substr(5));
            EXPECT_EQ(size, std::to_string(n % 13)) << name;
        }
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(s->ListingEnded());
}
