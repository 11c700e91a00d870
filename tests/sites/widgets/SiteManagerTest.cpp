// The site manager and the quick-connect bar in the running program: edits
// go into the table at once and the Bookmarks menu follows them; connecting
// from either reaches a real server.
#include "engine/TlsPolicy.h"
#include "engine/Session.h"
#include "ProgramFixture.h"
#include "ServerProcess.h"
#include "sites/Bookmarks.h"
#include "sites/widgets/QuickConnectBar.h"
#include "sites/widgets/SiteManager.h"
#include "skins/widgets/BoxBody.h"
#include "skins/widgets/SkinToolBar.h"
#include "skins/widgets/TMyBtn.h"
#include "workspace/MainWindow.h"
#include "workspace/WindowUi.h"
#include "workspace/LogView.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using sites::SiteField;

class SiteManagerTest : public kivtest::ProgramFixture {
protected:
    // A table of our own instead of the default list.
    void writeTable(const std::function<void(sites::SiteTable&)>& fill)
    {
        sites::SiteTable t;
        fill(t);
        ASSERT_TRUE(t.SaveBookmarks(app + "/"));
    }
    sites::SiteManager& openManager()
    {
        QAction* a = shell->window().action(workspace::Command::SiteManager);
        EXPECT_NE(a, nullptr);
        EXPECT_TRUE(a && a->isEnabled());
        if (a)
            a->trigger();
        return shell->siteManager();
    }
    sites::TBookmark& entry(int i) { return shell->sites().Bookmarks[static_cast<std::size_t>(i)]; }
    QWidget* button(const char* name) { return shell->siteManager().findChild<QWidget*>(name); }
    void select(int index)
    {
        sites::SiteManager& m = shell->siteManager();
        QTreeWidgetItem* item = m.itemOf(index);
        m.tree().setCurrentItem(item);
    }
    // The labels the Bookmarks menu shows, sub-menus included, in order.
    QStringList bookmarkMenuTexts()
    {
        QStringList out;
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->isSeparator() || a == shell->window().action(workspace::Command::SiteManager))
                    continue;
                out << a->text();
                if (a->menu())
                    walk(a->menu());
            }
        };
        QMenu* menu = shell->window().findChild<QMenu*>("mnu_BookmarksMenu");
        EXPECT_NE(menu, nullptr);
        if (menu)
            walk(menu);
        return out;
    }
    void typeInto(SiteField f, const QString& text)
    {
        QLineEdit& e = shell->siteManager().field(f);
        e.setFocus();
        e.selectAll();
        QTest::keyClicks(&e, text);
    }
};

TEST_F(SiteManagerTest, AnEmptyTableShowsTheRootWithEverythingDisabled)
{
    writeTable([](sites::SiteTable&) {});
    ASSERT_TRUE(start());
    shell->sites().Clear();
    sites::SiteManager& m = openManager();
    m.ReloadTree();
    m.LoadBookmark(-1);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.selectedEntry(), -1);
    EXPECT_EQ(m.field(SiteField::Label).text(), QStringLiteral("Sites"));
    for (SiteField f : {SiteField::Label, SiteField::Host, SiteField::User, SiteField::Password, SiteField::Port,
                        SiteField::Local, SiteField::Remote})
        EXPECT_FALSE(m.field(f).isEnabled());
    EXPECT_EQ(m.field(SiteField::Port).text(), QStringLiteral("21"));
    EXPECT_FALSE(button("btnDelete")->isEnabled());
    EXPECT_FALSE(button("btnConnect")->isEnabled());
}

TEST_F(SiteManagerTest, EditsGoIntoTheTableAndTheMenuAtOnceAndSurviveARestart)
{
    writeTable([](sites::SiteTable& t) { t.AddBookmark(0, "First", "h1", "anonymous", "", 21, "", "", sites::bkSite); });
    ASSERT_TRUE(start());
    sites::SiteManager& m = openManager();
    select(-1);
    click(button("btnFolder"));
    ASSERT_EQ(shell->sites().BookmarkCount, 2);
    EXPECT_EQ(entry(0).Kind, sites::bkFolder);
    EXPECT_EQ(m.focusWidget(), &m.field(SiteField::Label));
    typeInto(SiteField::Label, "Work");
    EXPECT_EQ(entry(0).Label.str(), "Work");
    EXPECT_EQ(m.itemOf(0)->text(0), QStringLiteral("Work"));
    EXPECT_EQ(bookmarkMenuTexts(), (QStringList{"Work", "First"}));

    // Insert on the (expanded, empty) folder: a site inside it.
    QTest::keyClick(&m.tree(), Qt::Key_Insert);
    ASSERT_EQ(shell->sites().BookmarkCount, 3);
    EXPECT_EQ(entry(1).Level, 1);
    EXPECT_EQ(m.selectedEntry(), 1);
    typeInto(SiteField::Label, "Build server");
    typeInto(SiteField::Host, "build.example");
    typeInto(SiteField::User, "bob");
    EXPECT_EQ(m.field(SiteField::Password).echoMode(), QLineEdit::Password);
    typeInto(SiteField::Password, "s3cret");
    typeInto(SiteField::Port, "2121");
    typeInto(SiteField::Remote, "/srv");
    EXPECT_EQ(entry(1).Host.str(), "build.example");
    EXPECT_EQ(entry(1).User.str(), "bob");
    EXPECT_EQ(sites::DecodePassword(entry(1).Password.str()), "s3cret");
    EXPECT_EQ(entry(1).Port, 2121);
    EXPECT_EQ(entry(1).RemoteDir.str(), "/srv");
    typeInto(SiteField::User, "Anonymous");
    EXPECT_EQ(m.field(SiteField::Password).echoMode(), QLineEdit::Normal);
    EXPECT_EQ(bookmarkMenuTexts(), (QStringList{"Work", "Build server", "First"}));

    // Collapse the folder: the flag follows the node.
    m.itemOf(0)->setExpanded(false);
    EXPECT_EQ(entry(0).Port, 0);
    m.itemOf(0)->setExpanded(true);
    EXPECT_EQ(entry(0).Port, 1);

    restart();
    ASSERT_EQ(shell->sites().BookmarkCount, 3);
    EXPECT_EQ(entry(0).Label.str(), "Work");
    EXPECT_EQ(entry(1).Label.str(), "Build server");
    EXPECT_EQ(entry(1).Port, 2121);
    EXPECT_EQ(entry(1).User.str(), "Anonymous");
    EXPECT_EQ(bookmarkMenuTexts(), (QStringList{"Work", "Build server", "First"}));
}

// The site list is on disk at once after an add, a delete or a move, and a
// moment after the last keystroke of an edit, without the program ending.
TEST_F(SiteManagerTest, EachEditIsWrittenToDiskWithoutClosingAnything)
{
    writeTable([](sites::SiteTable& t) { t.AddBookmark(0, "First", "h1", "anonymous", "", 21, "", "", sites::bkSite); });
    ASSERT_TRUE(start());
    const std::string file = app + "/bookmarks.dat";
    auto onDisk = [&] {
        sites::SiteTable t;
        t.LoadBookmarks(app + "/");
        return t;
    };
    sites::SiteManager& m = openManager();
    select(0);
    QTest::keyClick(&m.tree(), Qt::Key_Insert);
    EXPECT_EQ(onDisk().BookmarkCount, 2) << "an add is written at once";
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const int added = m.selectedEntry();
    typeInto(SiteField::Label, "Typed");
    ASSERT_EQ(shell->sites().Bookmarks[static_cast<std::size_t>(added)].Label.str(), "Typed");
    EXPECT_NE(onDisk().Bookmarks[static_cast<std::size_t>(added)].Label.str(), "Typed") << "not on every keystroke";
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return onDisk().Bookmarks[static_cast<std::size_t>(added)].Label.str() == "Typed"; }, 1000))
        << "within a second of the last keystroke";

    select(added);
    answerNextBoxWith("yesButton");
    click(button("btnDelete"));
    EXPECT_EQ(onDisk().BookmarkCount, 1) << "a delete is written at once";
}

TEST_F(SiteManagerTest, APortThatCannotExistIsRefusedWithAMessage)
{
    writeTable([](sites::SiteTable& t) { t.AddBookmark(0, "S", "h1", "u", "", 2100, "", "", sites::bkSite); });
    ASSERT_TRUE(start());
    sites::SiteManager& m = openManager();
    select(0);
    for (const char* bad : {"99999", "0", "21a"}) {
        SCOPED_TRACE(bad);
        bool asked = false;
        answerNextBoxWith("okButton", nullptr, &asked);
        typeInto(SiteField::Port, bad);
        QTest::keyClick(&m.field(SiteField::Port), Qt::Key_Return);
        EXPECT_TRUE(asked);
        EXPECT_EQ(entry(0).Port, 2100);
        EXPECT_EQ(m.field(SiteField::Port).text(), QStringLiteral("2100"));
    }
}

TEST_F(SiteManagerTest, DeleteAsksAndFollowsTheSelectionRules)
{
    writeTable([](sites::SiteTable& t) {
        t.AddBookmarkFolder(0, "Folder");
        t.AddBookmark(1, "Inner", "h", "u", "", 21, "", "", sites::bkSite);
        t.AddBookmark(0, "Outer", "h", "u", "", 21, "", "", sites::bkSite);
    });
    ASSERT_TRUE(start());
    sites::SiteManager& m = openManager();
    select(2);
    answerNextBoxWith("noButton");
    click(button("btnDelete"));
    EXPECT_EQ(shell->sites().BookmarkCount, 3);

    answerNextBoxWith("yesButton");
    QTest::keyClick(&m.tree(), Qt::Key_Delete);
    EXPECT_EQ(shell->sites().BookmarkCount, 2);
    EXPECT_EQ(m.selectedEntry(), 0);  // the previous entry on that level

    answerNextBoxWith("yesButton");
    click(button("btnDelete"));  // the folder with its entry
    EXPECT_EQ(shell->sites().BookmarkCount, 0);
    EXPECT_EQ(m.selectedEntry(), -1);
    EXPECT_TRUE(bookmarkMenuTexts().isEmpty());
}

TEST_F(SiteManagerTest, DropsMoveEntriesAndRenamesHappenInPlace)
{
    writeTable([](sites::SiteTable& t) {
        t.AddBookmarkFolder(0, "A");
        t.AddBookmarkFolder(1, "A1");
        t.AddBookmark(0, "Site", "h", "u", "", 21, "", "", sites::bkSite);
        t.AddBookmark(0, "Sep", "", "", "", 21, "", "", sites::bkSeparator);
    });
    ASSERT_TRUE(start());
    sites::SiteManager& m = openManager();
    m.tree().expandAll();
    auto drop = [&](int source, int target) {
        select(source);
        QMimeData mime;
        const QByteArray data = QByteArray::number(QCoreApplication::applicationPid()) + " " + QByteArray::number(source);
        mime.setData(sites::SiteTreeView::mimeType(), data);
        const QPoint at = m.tree().visualItemRect(m.itemOf(target)).center();
        // What a drag inside the tree delivers: enter, move, drop.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m.tree().viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m.tree().viewport(), &move);
        QDropEvent event(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m.tree().viewport(), &event);
    };
    drop(2, 1);  // the site into the sub-folder
    EXPECT_EQ(entry(2).Label.str(), "Site");
    EXPECT_EQ(entry(2).Level, 2);
    EXPECT_EQ(m.selectedEntry(), 2);
    drop(0, 1);  // a folder onto its own sub-folder: refused
    EXPECT_EQ(entry(0).Label.str(), "A");
    EXPECT_EQ(entry(1).Label.str(), "A1");
    drop(2, -1);  // onto the root: first at the top
    EXPECT_EQ(entry(0).Label.str(), "Site");
    EXPECT_EQ(entry(0).Level, 0);
    EXPECT_EQ(bookmarkMenuTexts(), (QStringList{"Site", "A", "A1"}));

    // In-place rename of the folder; a separator keeps its dashes.
    select(1);
    m.tree().editItem(m.itemOf(1));
    auto* editor = m.tree().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Archive");
    QTest::keyClick(editor, Qt::Key_Return);
    kivtest::waitUntil([&] { return entry(1).Label.str() == "Archive"; }, 2000);  // committed from the event loop
    EXPECT_EQ(entry(1).Label.str(), "Archive");
    EXPECT_EQ(m.field(SiteField::Label).text(), QStringLiteral("Archive"));
    EXPECT_FALSE(m.itemOf(3)->flags() & Qt::ItemIsEditable);
}

TEST_F(SiteManagerTest, ImportAddsOnlyWhatTheAddressNames)
{
    writeTable([](sites::SiteTable& t) { t.AddBookmark(0, "S", "h", "u", "", 21, "", "", sites::bkSite); });
    ASSERT_TRUE(start());
    openManager();
    select(-1);
    for (const char* ignored : {"HTTP://www.example.org/", "ftp://x/", "mailto://me"}) {
        answerNextBoxWith("okButton", ignored);
        click(button("btnImport"));
        EXPECT_EQ(shell->sites().BookmarkCount, 1) << ignored;
    }
    answerNextBoxWith("cancelButton", "ftp://ftp.example.org/pub");
    click(button("btnImport"));
    EXPECT_EQ(shell->sites().BookmarkCount, 1);

    answerNextBoxWith("okButton", "ftp://ftp.example.org/pub");
    click(button("btnImport"));
    ASSERT_EQ(shell->sites().BookmarkCount, 2);
    EXPECT_EQ(entry(0).Host.str(), "ftp.example.org");
    EXPECT_EQ(entry(0).RemoteDir.str(), "/pub");
    EXPECT_EQ(entry(0).User.str(), "anonymous");
    answerNextBoxWith("okButton", "https://www.example.org/docs/");
    click(button("btnImport"));
    ASSERT_EQ(shell->sites().BookmarkCount, 3);
    EXPECT_EQ(entry(0).Kind, sites::bkWeb);
    EXPECT_EQ(shell->sites().WebBookmarkUrl(0), "https://www.example.org/docs/");
}

TEST_F(SiteManagerTest, KeysWebLinksAndTheStoredPosition)
{
    writeTable([](sites::SiteTable& t) {
        t.AddBookmark(0, "Docs", "http://www.example.org", "", "", 8080, "", "/docs/", sites::bkWeb);
        t.AddBookmark(0, "Site", "h", "u", "", 21, "", "", sites::bkSite);
    });
    ASSERT_TRUE(start());
    std::string opened;
    shell->ui().openWithDesktop = [&opened](const std::string& target) {
        opened = target;
        return true;
    };
    sites::SiteManager& m = openManager();
    m.move(321, 234);
    select(0);
    EXPECT_FALSE(m.field(SiteField::User).isEnabled());
    EXPECT_TRUE(m.field(SiteField::Host).isEnabled());
    // A web link goes to the program's browser window; the text-only page
    // engine of this test offers a web page to the desktop from there.
    std::string offered;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        offered = box.findChild<skins::WrappedText*>("messageText")->text().toStdString();
        click(box.findChild<QWidget*>("yesButton"));
    });
    click(button("btnConnect"));
    EXPECT_NE(offered.find("http://www.example.org:8080/docs/"), std::string::npos) << offered;
    EXPECT_EQ(opened, "http://www.example.org:8080/docs/");
    EXPECT_FALSE(m.isVisible());

    // The Bookmarks menu's web link does the same.
    opened.clear();
    QAction* web = shell->window().findChild<QAction*>("bookmark0");
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->isEnabled());
    answerNextBoxWith("yesButton");
    web->trigger();
    EXPECT_EQ(opened, "http://www.example.org:8080/docs/");

    openManager();
    select(-1);
    QTest::keyClick(&m.tree(), Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_EQ(shell->sites().BookmarkCount, 3);
    EXPECT_EQ(entry(0).Kind, sites::bkFolder);
    QTest::keyClick(&m.tree(), Qt::Key_Escape);
    EXPECT_FALSE(m.isVisible());

    restart();
    EXPECT_EQ(shell->siteManager().pos(), QPoint(321, 234));
}

TEST_F(SiteManagerTest, ADamagedSiteFileStillStartsTheProgram)
{
    std::string garbage(10 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    garbage[0] = 5;  // a count of five, then records of noise
    garbage[1] = garbage[2] = garbage[3] = 0;
    kivtest::writeFile(app + "/bookmarks.dat", garbage);
    ASSERT_TRUE(start());
    EXPECT_EQ(kivtest::readFile(app + "/bookmarks.dat.damaged"), garbage);
    EXPECT_EQ(shell->sites().BookmarkCount, 5);
    sites::SiteManager& m = openManager();
    EXPECT_TRUE(m.isVisible());
    for (int i = 0; i < shell->sites().BookmarkCount; ++i) {
        select(i);
        EXPECT_EQ(m.selectedEntry(), i);
    }
    EXPECT_NE(kivtest::readFile(app + "/session.log").find("bookmarks.dat.damaged"), std::string::npos);
    restart();
    EXPECT_EQ(shell->sites().BookmarkCount, 5);  // written back whole at exit
}

TEST_F(SiteManagerTest, TheOpenAddressCommandAsksAndDoesNothingWhileBusy)
{
    ASSERT_TRUE(start());
    QAction* open = shell->window().action(workspace::Command::Url);
    ASSERT_NE(open, nullptr);
    std::string caption, message, hint, initial;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        caption = box.caption().toStdString();
        auto* edit = box.findChild<QLineEdit*>("inputEdit");
        ASSERT_NE(edit, nullptr);
        initial = edit->text().toStdString();
        edit->setText("ftp://ftp.example.invalid/pub/file.zip");
        click(box.findChild<QWidget*>("cancelButton"));
    });
    open->trigger();
    EXPECT_EQ(caption, "Open ftp address");
    EXPECT_EQ(initial, "ftp://");
    EXPECT_TRUE(shell->session().g_StepQueue.empty());

    // While the engine works the command asks nothing.
    shell->session().g_Status = engine::gsList;
    bool asked = false;
    answerNextBoxWith("cancelButton", nullptr, &asked);
    shell->session().OpenFtpUrlCommand();
    EXPECT_FALSE(asked);
    skins::SkinnedDialog::setNextAnswerHook(nullptr);
    shell->session().g_Status = engine::gsIdle;
}

class ConnectTest : public SiteManagerTest {
protected:
    void SetUp() override
    {
        SiteManagerTest::SetUp();
        fs::create_directories(scratch.file("served/pub"));
        kivtest::writeFile(scratch.file("served/pub/hello.txt"), "hello\n");
        server = kivtest::startPyFtpd(scratch.file("served"));
        ASSERT_TRUE(server && server->started());
    }
    void TearDown() override
    {
        SiteManagerTest::TearDown();
        if (server)
            server->stop();
    }
    bool connected()
    {
        return kivtest::waitUntil([&] {
            // Idle with no step waiting: the login's FEAT and OPTS steps leave
            // idle moments before the folder is listed.
            return shell->session().g_Connected && shell->session().g_Status == engine::gsIdle &&
                   shell->session().g_StepQueue.empty();
        }, 15000);
    }
    std::unique_ptr<kivtest::ServerProcess> server;
};

TEST_F(ConnectTest, ConnectFromTheSiteManagerUsesTheSelectedSite)
{
    const int port = server->port();
    writeTable([port](sites::SiteTable& t) {
        t.AddBookmark(0, "Other", "other.invalid", "x", "y", 21, "", "", sites::bkSite);
        t.AddBookmark(0, "Local server", "127.0.0.1", "user", "pass", port, "", "/pub", sites::bkSite);
    });
    ASSERT_TRUE(start());
    shell->prefs().UseProxy = true;  // the FTP proxy; this connect goes direct
    sites::SiteManager& m = openManager();
    select(1);
    click(button("btnConnect"));
    EXPECT_FALSE(m.isVisible());
    ASSERT_TRUE(connected());
    const preferences::Preferences& p = shell->prefs();
    EXPECT_EQ(p.HostName, "127.0.0.1");
    EXPECT_EQ(p.HostPort, port);
    EXPECT_EQ(p.User, "user");
    EXPECT_EQ(p.Passwd, "pass");
    EXPECT_EQ(p.HostLabel, "Local server");
    EXPECT_EQ(shell->sites().CurrentBookmark, 1);
    EXPECT_FALSE(p.UseProxy);
    EXPECT_EQ(p.TimeOut, 5000);
    EXPECT_GE(shell->session().RemotePane.indexOfName("hello.txt"), 0);
}

// Connect while connected asks first; No keeps the session and its values.
TEST_F(ConnectTest, ConnectWhileConnectedAsksFirst)
{
    const int port = server->port();
    writeTable([port](sites::SiteTable& t) {
        t.AddBookmark(0, "One", "127.0.0.1", "user", "pass", port, "", "/", sites::bkSite);
        t.AddBookmark(0, "Two", "127.0.0.1", "user", "pass", port, "", "/pub", sites::bkSite);
    });
    ASSERT_TRUE(start());
    openManager();
    select(0);
    click(button("btnConnect"));
    ASSERT_TRUE(connected());
    EXPECT_EQ(shell->prefs().HostLabel, "One");

    for (const char* answer : {"noButton", "yesButton"}) {
        SCOPED_TRACE(answer);
        openManager();
        select(1);
        bool asked = false;
        answerNextBoxWith(answer, nullptr, &asked);
        click(button("btnConnect"));
        EXPECT_TRUE(asked);
        if (std::string(answer) == "noButton") {
            EXPECT_EQ(shell->prefs().HostLabel, "One") << "No keeps the current connection's values";
            EXPECT_TRUE(shell->session().g_Connected);
        } else {
            ASSERT_TRUE(kivtest::waitUntil([&] { return shell->session().g_RemoteDir == "/pub" && connected(); }, 15000));
            EXPECT_EQ(shell->prefs().HostLabel, "Two");
        }
    }
}

TEST_F(ConnectTest, QuickConnectReplacesTheToolbarAndConnects)
{
    ASSERT_TRUE(start());
    workspace::MainWindow& w = shell->window();
    preferences::Preferences& p = shell->prefs();
    p.HostName = "old.invalid";
    p.LocalDir = "/somewhere";  // a site's folder, not for this connection
    const std::string localFolder = shell->session().g_LocalDir;
    click(w.toolBar().button(skins::ToolButton::Connect));
    sites::QuickConnectBar& bar = shell->quickConnectBar();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_FALSE(w.toolBar().isVisible());
    EXPECT_EQ(bar.hostEdit().text(), QStringLiteral("old.invalid"));
    EXPECT_EQ(w.focusWidget(), &bar.hostEdit());

    // Cancel leaves everything as it was.
    click(bar.findChild<QWidget*>("btnCancel1"));
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(w.toolBar().isVisible());
    EXPECT_EQ(p.HostName, "old.invalid");

    click(w.toolBar().button(skins::ToolButton::Connect));
    bar.hostEdit().setText("127.0.0.1");
    bar.userEdit().setText("user");
    bar.passwordEdit().setText("pass");
    bar.dirEdit().setText("/pub");
    for (const char* bad : {"99999", "0", "abc", ""}) {
        bool asked = false;
        answerNextBoxWith("okButton", nullptr, &asked);
        bar.portEdit().setText(bad);
        click(bar.findChild<QWidget*>("btnConnect1"));
        EXPECT_TRUE(asked) << bad;
        EXPECT_TRUE(bar.isVisible()) << bad;
        EXPECT_EQ(p.HostName, "old.invalid") << bad;
    }
    EXPECT_EQ(bar.passwordEdit().echoMode(), QLineEdit::Password);
    bar.portEdit().setText(QString::number(server->port()));
    // A quick connect that names a user requires TLS unless the site says
    // otherwise; this test server speaks plain FTP only.
    engine::TlsTrust().StoreChoice("127.0.0.1", server->port(), "user", engine::TlsChoice::Plain);
    click(bar.findChild<QWidget*>("btnConnect1"));
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(w.toolBar().isVisible());
    ASSERT_TRUE(connected());
    EXPECT_EQ(p.HostName, "127.0.0.1");
    EXPECT_EQ(p.HostPort, server->port());
    EXPECT_EQ(p.User, "user");
    EXPECT_EQ(p.Passwd, "pass");
    EXPECT_EQ(p.RemoteDir, "/pub");
    // "Local Dir" was cleared: the local pane kept its folder.
    EXPECT_EQ(shell->session().g_LocalDir, localFolder);
    EXPECT_EQ(p.LocalDir, localFolder);
    EXPECT_GE(shell->session().RemotePane.indexOfName("hello.txt"), 0);
}

TEST_F(ConnectTest, TheOpenAddressCommandConnectsToTheTypedAddress)
{
    ASSERT_TRUE(start());
    const std::string address = "ftp://user:pass@127.0.0.1:" + std::to_string(server->port()) + "/pub/";
    answerNextBoxWith("okButton", address.c_str());
    ASSERT_TRUE(shell->window().runCommand(workspace::Command::Url));
    ASSERT_TRUE(connected());
    EXPECT_EQ(shell->prefs().HostName, "127.0.0.1");
    EXPECT_EQ(shell->prefs().HostPort, server->port());
    EXPECT_EQ(shell->prefs().User, "user");
    EXPECT_GE(shell->session().RemotePane.indexOfName("hello.txt"), 0);
}

// What xdg-open asks: the desktop file named as the default handler of ftp links.
std::string queryDefaultFtpHandler(const std::string& home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/data"));
    env.insert("XDG_CONFIG_DIRS", QString::fromStdString(home + "/none"));
    env.insert("XDG_DATA_DIRS", QString::fromStdString(home + "/data"));
    env.remove("XDG_CURRENT_DESKTOP");
    env.remove("DESKTOP_SESSION");
    p.setProcessEnvironment(env);
    p.start("xdg-mime", {"query", "default", "x-scheme-handler/ftp"});
    if (!p.waitForFinished(20000))
        return "(xdg-mime did not finish)";
    return p.readAllStandardOutput().trimmed().toStdString();
}

TEST_F(SiteManagerTest, EveryStartMakesTheProgramTheHandlerOfFtpLinks)
{
    ASSERT_EQ(QProcess::execute("sh", {"-c", "command -v xdg-mime >/dev/null"}), 0)
        << "xdg-mime (xdg-utils) is needed; scripts/install-deps.sh installs it";
    const std::string home = scratch.path();
    kivtest::writeFile(home + "/config/mimeapps.list",
                       "[Default Applications]\ntext/html=browser.desktop\n\n[Added Associations]\nx-scheme-handler/ftp=other.desktop;\n");
    ASSERT_TRUE(start({}, true));
    const std::string desktop = home + "/data/applications/kivftp.desktop";
    ASSERT_TRUE(fs::exists(desktop));
    const std::string text = kivtest::readFile(desktop);
    EXPECT_NE(text.find("MimeType=x-scheme-handler/ftp;"), std::string::npos);
    EXPECT_NE(text.find(QCoreApplication::applicationFilePath().toStdString()), std::string::npos);
    EXPECT_NE(text.find(" %u"), std::string::npos);
    const std::string list = kivtest::readFile(home + "/config/mimeapps.list");
    EXPECT_NE(list.find("text/html=browser.desktop"), std::string::npos);
    EXPECT_NE(list.find("x-scheme-handler/ftp=kivftp.desktop"), std::string::npos);
    EXPECT_EQ(queryDefaultFtpHandler(home), "kivftp.desktop");

    // The next start finds both files as they should be and leaves them.
    const auto desktopTime = fs::last_write_time(desktop);
    const auto listTime = fs::last_write_time(home + "/config/mimeapps.list");
    kivtest::pumpEvents(1100);
    stop();
    ASSERT_TRUE(start({}, true));
    EXPECT_EQ(fs::last_write_time(desktop), desktopTime);
    EXPECT_EQ(fs::last_write_time(home + "/config/mimeapps.list"), listTime);

    // Another program took the links over: the next start takes them back.
    kivtest::writeFile(home + "/config/mimeapps.list", "[Default Applications]\nx-scheme-handler/ftp=other.desktop\n");
    stop();
    ASSERT_TRUE(start({}, true));
    EXPECT_EQ(queryDefaultFtpHandler(home), "kivftp.desktop");
}

}  // namespace
