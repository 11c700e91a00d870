// Renders the real program into PNGs, one per scene, in every shipped skin
// and language: kivftp-screenshots OUTDIR (scripts/screenshots.sh runs it
// under a virtual X server). A scene is the real main window or box, driven
// as a user would drive it, against a local pyftpdlib server.
#include "engine/Session.h"
#include "listings/ListingParser.h"
#include "platform/AppFolder.h"
#include "platform/UserStore.h"
#include "preferences/Preferences.h"
#include "preferences/widgets/SettingsDialog.h"
#include "ServerProcess.h"
#include "shell/Shell.h"
#include "sites/widgets/QuickConnectBar.h"
#include "sites/widgets/SiteManager.h"
#include "skins/widgets/SkinToolBar.h"
#include "skins/widgets/TMyBtn.h"
#include "skins/widgets/SkinnedDialog.h"
#include "TestSupport.h"
#include "workspace/LogView.h"
#include "workspace/MainWindow.h"
#include "workspace/PaneListView.h"
#include "workspace/QueueView.h"
#include "workspace/WindowUi.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QScrollBar>
#include <QTcpServer>
#include <QTimer>

#include "workspace/BrowserWindow.h"
#include "workspace/PageEngine.h"
#include "workspace/PaneListView.h"
#include "workspace/ViewerWindow.h"
#include "workspace/WorkspaceWindows.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// One pairing of skin and language to shoot. The tag ends every file name: grab writes out_ + "/"
// + scene + "-" + tag + ".png", so scene "viewer" under tag "dark-de" becomes
// "viewer-dark-de.png".
struct Look {
    const char* skin;
    const char* language;
    const char* tag;
};
// shootAll runs shootLook once per entry, so each scene comes out four times. The language values
// are the names of the files that main copies into the scratch application folder.
constexpr Look Looks[] = {
    {"Default", "english.dll", "default-en"},
    {"Default", "german.dll", "default-de"},
    {"Dark", "english.dll", "dark-en"},
    {"Dark", "german.dll", "dark-de"},
};

// Holds the output folder, the scratch folder and the two server processes for the whole run.
// shootAll must run first, because shootLook and views read the ports of server_ and web_.
class Studio {
public:
    // Only stores the two paths; nothing starts until shootAll.
    Studio(std::string outDir, std::string scratch) : out_(std::move(outDir)), scratch_(std::move(scratch)) {}

    // Builds the served tree, starts the FTP server and the web server, then shoots every look in
    // turn. It returns false only when a server fails to start; a look whose shell fails to start
    // is skipped without changing the result.
    bool shootAll()
    {
        const std::string served = scratch_ + "/served";
        fs::create_directories(served + "/pub/docs");
        kivtest::writeFile(served + "/README.txt", "Welcome to the KivFTP demo server.\n");
        // The large files, served with the throttle option below, give the download started in
        // shootLook something to still be running when it is shot.
        kivtest::writeFile(served + "/pub/sample.bin", std::string(200000, 's'));
        kivtest::writeFile(served + "/pub/large.bin", std::string(8 * 1024 * 1024, 'l'));
        kivtest::writeFile(served + "/pub/second.bin", std::string(1024 * 1024, 'l'));
        kivtest::writeFile(served + "/pub/docs/notes.txt", "line one\nline two\n");
        // Lists the demo files with a text beside each name; the main-descriptions scene scrolls
        // to show these texts in the remote pane.
        kivtest::writeFile(served + "/pub/00index.txt", "sample.bin    A sample of the demo data\n"
                                                        "large.bin     Eight megabytes to download\n"
                                                        "second.bin    One more file\n"
                                                        "docs/         Notes and documents\n");
        // May return null, hence the check on both the pointer and started().
        server_ = kivtest::startPyFtpd(served, {"--throttle", "300000"});
        if (!server_ || !server_->started())
            return false;
        const std::string site = scratch_ + "/site";
        fs::create_directories(site);
        // The same page is written again into the local folder in views, for builds whose browser
        // cannot load it from the loopback server.
        kivtest::writeFile(site + "/index.html", PageHtml);
        web_ = kivtest::startHttpServer(site);
        if (!web_ || !web_->started())
            return false;
        for (const Look& look : Looks)
            shootLook(look);
        return true;
    }

private:
    // Gives each look its own home under scratch, with the config and data variables pointing
    // there and a settings file written before the Shell is built. Scenes depend on order: the
    // refused connection comes before the real one, the download must be running for the queue
    // menu and the boxes, and it is aborted before the views.
    void shootLook(const Look& look)
    {
        const std::string home = scratch_ + "/" + look.tag;
        const std::string local = home + "/local";
        fs::create_directories(home + "/config/kivftp");
        fs::create_directories(local);
        kivtest::writeFile(local + "/photo.jpg", std::string(123456, 'p'));
        kivtest::writeFile(local + "/notes.txt", "notes\n");
        // Set before the Shell is constructed, so its stores read and write this look's folder
        // rather than the previous one's.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home + "/config"));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home + "/data"));
        // Selects the skin, language and last local folder, plus the main window's placement and
        // pane split, in the registry text format the program reads.
        std::ofstream(home + "/config/kivftp/kivftp.reg")
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0]\n\"Current skin\"=\"" << look.skin
            << "\"\n\"Language\"=\"" << look.language << "\"\n\"Last Dir\"=\"" << local << "\"\n"
            // A split that leaves the log room to show the session.
            << "\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0\\Main Window]\n\"Top\"=dword:00000064\n"
            << "\"Left\"=dword:00000096\n\"Width\"=dword:000002ee\n\"Height\"=dword:000001f4\n"
            << "\"QueueHeight\"=dword:00000028\n\"StatusHeight\"=dword:00000037\n\"DirWidth\"=dword:00000032\n";
        // Resets the global preferences, so the host, port and retries set during the previous
        // look do not carry over.
        preferences::Prefs() = preferences::Preferences{};
        shell::ShellOptions o;
        o.pages = workspace::BuildPageEngine();
        o.registerFtpHandler = false;
        o.trayAvailable = [] { return false; };
        shell::Shell sh(o);
        // On failure the look is dropped silently; shootAll still reports success.
        if (!sh.Start({}))
            return;
        workspace::MainWindow& w = sh.window();
        engine::Session& s = sh.session();
        // Pumps events so the window is laid out and painted before grab reads it.
        settle(300);
        grab(w, look, "main-disconnected");
        siteWindows(sh, look);

        preferences::Preferences& p = sh.prefs();
        // A refused connection, named in the status bar in the error colour.
        {
            // Port 0 lets the system pick a free port. The server closes at the end of the block,
            // so connecting to that port is refused. With no retries, the error is shown at once.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            p.HostPort = probe.serverPort();
        }
        p.HostName = "127.0.0.1";
        p.User = "user";
        p.ConnectionRetries = 0;
        s.ConnectCurrent();
        // The wait's result is ignored: after a timeout the scene is still grabbed as it stands.
        kivtest::waitUntil([&] { return w.errorNoticeShown() && s.g_Status == engine::gsIdle; }, 15000);
        settle(300);
        grab(w, look, "main-connection-refused");

        // Restores the retries and points at the real server, with the folder the demo files are
        // in.
        p.ConnectionRetries = 3;
        p.HostName = "127.0.0.1";
        p.HostPort = server_->port();
        p.User = "user";
        p.Passwd = "pass";
        p.RemoteDir = "/pub";
        s.ConnectCurrent();
        kivtest::waitUntil([&] { return s.g_Connected && s.g_Status == engine::gsIdle; }, 15000);
        settle(300);
        grab(w, look, "main-connected");
        // The look of a listing left by a session that is gone.
        w.paneView(2).setStale(true);
        settle(100);
        grab(w, look, "main-remote-not-current");
        w.paneView(2).setStale(false);
        // The descriptions of the folder's index, scrolled into view.
        QScrollBar* sideways = w.paneView(2).horizontalScrollBar();
        // Scrolls past the name column by a value taken from the name width, e.g. a width of 150
        // gives (150 + 200) / 10 = 35.
        sideways->setValue((s.RemoteNameWidth + 200) / 10);
        settle(200);
        grab(w, look, "main-descriptions");
        sideways->setValue(0);

        // A selection in the remote pane while the local pane has the focus.
        for (const char* name : {"docs", "sample.bin"})
            if (const int i = s.RemotePane.indexOfName(name); i >= 0)
                s.RemotePane.setSelected(i, true);
        // Both the focus and the active pane move to the local side, so the remote selection is
        // painted as inactive.
        w.paneView(1).setFocus();
        w.setActivePane(1);
        settle(200);
        grab(w, look, "main-inactive-selection");
        popup(w, look, 1);
        popup(w, look, 2);
        s.RemotePane.clearSelection();

        // Exactly these two files are queued; the earlier selection was cleared just above.
        for (const char* name : {"large.bin", "second.bin"}) {
            const int i = s.RemotePane.indexOfName(name);
            if (i >= 0)
                s.RemotePane.setSelected(i, true);
        }
        s.mnu_DownloadClick();
        kivtest::waitUntil([&] { return s.g_Status == engine::gsDownload; }, 15000);
        settle(1500);
        grab(w, look, "main-download");

        // The prepare step selects queue row 1, which is not the head, and calls preparePopup
        // before the menu appears, so the menu's actions match that selection.
        shootMenu(w.queueList().popup(), w, look, "popup-queue", [&] {
            w.queueList().selectionModel()->select(w.queueList().model()->index(1, 0),
                                                   QItemSelectionModel::ClearAndSelect);
            w.queueList().preparePopup();
        });
        // Shot only when the window has a menu of that name.
        if (QMenu* command = w.findChild<QMenu*>("mnu_Command"))
            shootMenu(*command, w, look, "menu-command", [] {});
        // The boxes are shot while the download still runs; the abort and the wait for idle come
        // before the views, which need a quiet session.
        boxes(sh, look);
        s.mnu_AbortClick();
        kivtest::waitUntil([&] { return s.g_Status == engine::gsIdle; }, 15000);
        views(sh, look, local);
        windowsListing(sh, look);

        // Back to normal before Shutdown, so the window leaves the maximized state behind it.
        sh.SetWindowState(shell::StateMaximized);
        settle(300);
        grab(w, look, "main-maximized");
        sh.SetWindowState(shell::StateNormal);
        sh.Shutdown();
    }

    // The remote pane as it shows a listing in the MS-DOS style of Windows
    // servers (the demo server lists in the UNIX style).
    void windowsListing(shell::Shell& sh, const Look& look)
    {
        engine::Session& s = sh.session();
        const std::vector<std::string> lines = {
            "12-03-26  09:15AM       <DIR>          Documents",
            "11-28-26  04:02PM       <DIR>          Installers",
            "12-01-26  11:47AM                14336 budget 2027.xls",
            "10-15-26  08:30AM            104857600 disk-image.iso",
            "12-10-26  02:12PM                 2048 readme.txt",
            "09-02-26  10:00AM              5242880 setup.exe",
        };
        // FillRemotePane returns the width the names need, which becomes the name column's width
        // before the pane is told to repaint.
        s.RemoteNameWidth = kiv::FillRemotePane(s.RemotePane, lines, kiv::WindowsSystem, {}, s.NameTextWidth);
        // Clears the descriptions left from the demo folder's index file.
        s.ResetIndexState();  // this listing has no index, so no descriptions
        sh.window().paneChanged(2);
        settle(200);
        grab(sh.window(), look, "main-windows-listing");
    }

    // The site manager over the default tree, the quick-connect bar, every
    // settings page and the skin preview at full size.
    void siteWindows(shell::Shell& sh, const Look& look)
    {
        workspace::MainWindow& w = sh.window();
        sites::SiteManager& m = sh.siteManager();
        w.runCommand(workspace::Command::SiteManager);
        QTreeWidget& tree = m.tree();
        // Open the first two folders and select a site in the second.
        int opened = 0;
        int site = -1;
        for (int i = 1; i < sh.sites().BookmarkCount && site < 0; ++i) {
            const auto kind = sh.sites().Bookmarks[static_cast<std::size_t>(i)].Kind;
            if (kind == sites::bkFolder && opened < 2 && (++opened, true))
                m.itemOf(i)->setExpanded(true);
            else if (kind == sites::bkSite && opened == 2)
                site = i;
        }
        tree.setCurrentItem(m.itemOf(site));
        tree.scrollToItem(m.itemOf(site), QAbstractItemView::PositionAtCenter);
        settle(300);
        grab(m, look, "site-manager");
        m.close();

        // Emits the Connect button's clicked signal, as a press would, to show the quick-connect
        // bar, which Cancel closes after the grab.
        w.toolBar().button(skins::ToolButton::Connect)->clicked();
        sh.quickConnectBar().hostEdit().setText("ftp.example.org");
        settle(300);
        grab(w, look, "quick-connect");
        sh.quickConnectBar().CancelClicked();

        using P = preferences::SettingsDialog;
        const struct {
            P::Page page;
            const char* scene;
        } pages[] = {
            {P::Main, "settings-main"}, {P::Confirmation, "settings-confirmation"},
            {P::Filter, "settings-filter"}, {P::Transfer, "settings-transfer"},
            {P::UserCommands, "settings-usercommands"}, {P::Skins, "settings-skins"},
            {P::Language, "settings-language"}, {P::Proxy, "settings-proxy"},
        };
        // The dialog is modal, so the hook is set before the command runs. It steps through every
        // page and shoots each one, then arms a 400 ms timer before opening the preview, so the
        // timer fires while the preview is up. The timer grabs whatever modal widget is active at
        // that moment and closes it. `look` is copied into the timer's lambda.
        skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
            auto& d = static_cast<P&>(box);
            for (const auto& pg : pages) {
                d.selectPage(pg.page);
                settle(250);
                grab(d, look, pg.scene);
            }
            d.selectPage(P::Skins);
            QTimer::singleShot(400, [this, look] {
                if (QWidget* preview = QApplication::activeModalWidget()) {
                    grab(*preview, look, "skin-preview");
                    preview->close();
                }
            });
            d.openPreviewWindow();
            d.done(0);
        });
        w.runCommand(workspace::Command::Preferences);
    }

    // Opens each kind of box through WindowUi with texts taken by number from the session's text
    // table; shootBox grabs each one and closes it.
    void boxes(shell::Shell& sh, const Look& look)
    {
        workspace::WindowUi& ui = sh.ui();
        engine::DialogStrings d;
        d.caption = "KivFTP";
        d.message = sh.session().GetText(369);
        d.hint = sh.session().GetText(370);
        shootBox(look, "box-yesno", [&] { ui.YesNoDialog(d); });
        engine::DialogStrings in;
        in.caption = sh.session().GetText(372);
        in.message = sh.session().GetText(373) + ":";
        in.hint = sh.session().GetText(374);
        in.input = "ftp://";
        shootBox(look, "box-input", [&] { ui.InputBox(in); });
        engine::DialogStrings m;
        m.caption = "KivFTP";
        m.message = sh.session().GetText(359);
        shootBox(look, "box-message", [&] { ui.MessageWindow(m); });
        engine::ResumeQuestion q;
        q.caption = "KivFTP";
        q.fileName = "large.bin";
        q.message = sh.session().GetText(553) + " \n\rlarge.bin?";
        q.resumePossible = true;
        q.localSize = 1048576;
        q.localDate = "2026-12-13 09:41";
        q.remoteSize = 52428800;
        q.remoteDate = "Dec 12 18:05";
        shootBox(look, "box-resume", [&] { ui.ResumeDialog(q); });
        // The delete question names what it deletes.
        engine::DialogStrings del;
        del.caption = "KivFTP";
        // Five names are listed and 2 goes to the closing text, adding up to the 7 given to the
        // opening text.
        del.message = sh.session().TextWith(engine::TextDeleteManyRemote, {"7"}) +
                      "\nlarge.bin\nsample.bin\nphoto.jpg\nnotes.txt\nbackup.tar.gz\n" +
                      sh.session().TextWith(engine::TextDeleteAndMore, {"2"});
        shootBox(look, "box-delete", [&] { ui.YesNoDialog(del); });
    }

    // Opens a pane's pop-up menu as a right-click would, and grabs it.
    void popup(workspace::MainWindow& w, const Look& look, int pane)
    {
        // A right click at (40, 8) lands in the first row of the pane; without a menu of that
        // name, nothing is shot.
        QMenu* menu = w.findChild<QMenu*>(pane == 1 ? "LocalPopUp" : "RemotePopUp");
        if (!menu)
            return;
        workspace::PaneListView& view = w.paneView(pane);
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(40, 8));
        settle(300);
        grabMenu(*menu, w, look, pane == 1 ? "popup-local" : "popup-remote");
    }
    // prepare runs before the menu pops up at window point (60, 60), mapped to screen coordinates.
    void shootMenu(QMenu& menu, workspace::MainWindow& w, const Look& look, const char* scene,
                   const std::function<void()>& prepare)
    {
        prepare();
        menu.popup(w.mapToGlobal(QPoint(60, 60)));
        settle(300);
        grabMenu(menu, w, look, scene);
    }
    // The window with the open menu drawn where it stands.
    void grabMenu(QMenu& menu, workspace::MainWindow& w, const Look& look, const char* scene)
    {
        // A popup menu is a separate top-level window, so the window's grab leaves it out. It is
        // grabbed on its own and painted at its screen position mapped into the window. It is
        // hidden even when saving fails, and unlike grab this function reports no failure.
        QPixmap shot = w.grab();
        if (menu.isVisible()) {
            QPainter p(&shot);
            p.drawPixmap(w.mapFromGlobal(menu.pos()), menu.grab());
        }
        menu.hide();
        const QString file = QString::fromStdString(out_ + "/" + scene + "-" + look.tag + ".png");
        if (shot.save(file))
            std::cout << file.toStdString() << "\n";
    }

    // Shoots the attributes window for a remote selection, a local one, and the remote one again,
    // then the folder info, the viewer and the browser, with the active pane deciding which side
    // each window shows.
    void views(shell::Shell& sh, const Look& look, const std::string& local)
    {
        engine::Session& s = sh.session();
        workspace::MainWindow& w = sh.window();
        workspace::WorkspaceWindows& views = sh.windows();
        s.RemotePane.clearSelection();
        for (const char* name : {"sample.bin", "large.bin"})
            if (const int i = s.RemotePane.indexOfName(name); i >= 0)
                s.RemotePane.setSelected(i, true);
        w.setActivePane(2);
        shootBox(look, "attributes-remote", [&] { views.Attributes(); });
        // Reads the local folder into LocalPane before selecting in it.
        w.listLocalFolder();
        s.LocalPane.clearSelection();
        if (const int i = s.LocalPane.indexOfName("photo.jpg"); i >= 0)
            s.LocalPane.setSelected(i, true);
        w.setActivePane(1);
        shootBox(look, "attributes-local", [&] { views.Attributes(); });
        // The same window again for the remote pane, laid out for its own content.
        w.setActivePane(2);
        shootBox(look, "attributes-remote-after-local", [&] { views.Attributes(); });
        w.setActivePane(1);
        shootBox(look, "dirinfo", [&] { views.ShowDirInfo(); });

        // Contains non-ASCII UTF-8 bytes, so the viewer shot shows how such text is drawn.
        kivtest::writeFile(local + "/readme.txt", "KivFTP viewer\n\nThe quick brown fox jumps over the lazy dog.\n"
                                                  "Umlaute: \xc3\xa4\xc3\xb6\xc3\xbc \xc3\x9f\n");
        views.ShowFileInViewer(local + "/readme.txt");
        settle(300);
        grab(views.viewer(), look, "viewer");
        views.viewer().hide();

        // The page comes from a loopback web server when the build's engine
        // can fetch it, and from a local file otherwise.
        kivtest::writeFile(local + "/page.html", PageHtml);
        const std::string web = "http://127.0.0.1:" + std::to_string(web_->port()) + "/index.html";
        const std::string file = "file://" + local + "/page.html";
        bool loaded = false;
        // The lambda captures a local by reference, so the connection is cut before views returns;
        // a later pageLoaded would otherwise write to a variable that no longer exists.
        auto watch = QObject::connect(&views.browser(), &workspace::BrowserWindow::pageLoaded, [&] { loaded = true; });
        views.OpenBrowser(views.browser().showsHere(QUrl(QString::fromStdString(web))) ? web : file);
        // A page that never loads is reported, but the window is still grabbed.
        if (!kivtest::waitUntil([&] { return loaded; }, 30000))
            std::cerr << "browser: the page did not load\n";
        QObject::disconnect(watch);
        settle(600);
        grab(views.browser(), look, "browser");
        views.browser().hide();
    }

    // Shows a box, grabs it once it is painted, then closes it as Escape would.
    void shootBox(const Look& look, const char* scene, const std::function<void()>& open)
    {
        // The hook is what grabs and closes the box, so it must be set before open() shows it;
        // look and scene are captured by value.
        skins::SkinnedDialog::setNextAnswerHook([this, look, scene](skins::SkinnedDialog& box) {
            settle(300);
            grab(box, look, scene);
            box.done(0);
        });
        open();
    }

    // Failures go to stderr and successes to stdout as one path per line; neither stops the run.
    void grab(QWidget& w, const Look& look, const char* scene)
    {
        const QString file = QString::fromStdString(out_ + "/" + scene + "-" + look.tag + ".png");
        if (!w.grab().save(file))
            std::cerr << "could not write " << file.toStdString() << "\n";
        else
            std::cout << file.toStdString() << "\n";
    }

    static void settle(int ms) { kivtest::pumpEvents(ms); }

    // Served by the loopback web server and also written as a local file, so both routes show the
    // same page.
    static constexpr const char* PageHtml =
        "<html><head><title>KivFTP page</title><style>"
        "body { font-family: sans-serif; margin: 16px; }"
        "h2 { color: #1d4f91; border-bottom: 2px solid #1d4f91; }"
        "td { padding: 2px 12px 2px 0; }"
        "</style></head><body><h2>KivFTP</h2>"
        "<p>Bookmarks of web pages open in this window.</p>"
        "<table><tr><td><b>Skins</b></td><td>Default, Dark</td></tr>"
        "<tr><td><b>Languages</b></td><td>English, Deutsch</td></tr></table>"
        "<ul><li><a href=\"index.html\">Download</a></li><li><a href=\"index.html\">Skins</a></li></ul>"
        "</body></html>";

    std::string out_;
    std::string scratch_;
    // Both servers stay up until the Studio is destroyed, across all looks.
    std::unique_ptr<kivtest::ServerProcess> server_;
    std::unique_ptr<kivtest::ServerProcess> web_;
};

}  // namespace

int main(int argc, char* argv[])
{
    // Qt reads this attribute only when it is set before the QApplication is created.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The usage check comes after QApplication, which may take its own options out of argv; a
    // missing OUTDIR exits with 2.
    if (argc < 2) {
        std::cerr << "usage: kivftp-screenshots OUTDIR\n";
        return 2;
    }
    // Creates OUTDIR along with any missing parents.
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    kivtest::ScratchDir scratch;
    // The application folder is a copy, so that the build's stays clean.
    const std::string appDir = scratch.file("app");
    fs::create_directories(appDir);
    // Only the two language files and the Skins folder are copied, with Skins copied recursively;
    // the program then reads them from the scratch copy.
    for (const char* entry : {"english.dll", "german.dll", "Skins"})
        fs::copy(fs::path(KIV_APP_DIR) / entry, fs::path(appDir) / entry, fs::copy_options::recursive);
    platform::setApplicationFolder(appDir + "/");
    Studio studio(argv[1], scratch.path());
    // Exit code 0 when both servers started, 1 otherwise.
    return studio.shootAll() ? 0 : 1;
}
