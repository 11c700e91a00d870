// The program on a real desktop (a virtual screen with the openbox window
// manager and a tray host, see in_desktop.sh), driven with xdotool: real
// mouse and key events through the X server, real window-manager placement,
// focus and mapping. Against pyftpdlib on loopback.
#include "ShellFixture.h"

#include "sites/Bookmarks.h"
#include "sites/widgets/SiteManager.h"
#include "skins/widgets/BoxBody.h"
#include "skins/widgets/Boxes.h"
#include "skins/widgets/ChromeGeometry.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"
#include "workspace/AttributesDialog.h"
#include "workspace/PaneListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <set>

namespace {

using workspace::Command;

class DesktopFixture : public ShellLiveFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through tests/shell/in_desktop.sh";
        ShellLiveFixture::SetUp();
        for (const char* name : {"one.bin", "two.bin", "three.bin"})
            kivtest::writeFile(served + "/pub/" + name, std::string(1000, name[0]));
        std::filesystem::create_directories(served + "/pub/sub");
    }

    engine::Session& s() { return shell->session(); }
    workspace::MainWindow& w() { return shell->window(); }
    workspace::PaneListView& pane(int side) { return w().paneView(side); }
    bool idleConnected() { return s().g_Connected && s().g_Status == engine::gsIdle && s().g_StepQueue.empty(); }
    bool waitIdle(int ms = 15000) { return kivtest::waitUntil([&] { return idleConnected(); }, ms); }

    void connectTo(const std::string& path)
    {
        ASSERT_TRUE(start({QString::fromStdString(address(path))}));
        ASSERT_TRUE(kivtest::waitUntil([&] { return w().isActiveWindow(); }, 10000)) << "the window manager gave no focus";
        ASSERT_TRUE(waitIdle());
    }

    // Runs xdotool and lets the program take the events it caused.
    static void xdo(const QStringList& args, int settleMs = 150)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        kivtest::waitUntil([] { return false; }, settleMs);
    }
    static void clickAt(QPoint global, int repeat = 1)
    {
        xdo({"mousemove", QString::number(global.x()), QString::number(global.y())});
        xdo({"click", "--repeat", QString::number(repeat), "--delay", "80", "1"});
    }
    static void key(const QString& keys) { xdo({"key", "--delay", "60", keys}); }
    static void type(const QString& text) { xdo({"type", "--delay", "30", text}, 300); }

    QPoint entryOnScreen(int side, const std::string& name)
    {
        const int row = pane(side).model().indexOfName(name);
        EXPECT_GE(row, 0) << name;
        const QPoint at(30, (row - pane(side).rowAt(0)) * workspace::PaneListView::RowHeight + 8);
        return pane(side).viewport()->mapToGlobal(at);
    }
    int selectedCount(int side) { return pane(side).model().selectedCount(); }

    // The top-level window shown by the program that is not the main window.
    template <typename T> T* shownWindow(const char* name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QLatin1String(name))
                return qobject_cast<T*>(top);
        return nullptr;
    }
};

TEST_F(DesktopFixture, AClickInsideASelectionSelectsOnlyTheClickedEntry)
{
    connectTo("/pub/");
    kiv::PaneModel& remote = pane(2).model();
    clickAt(entryOnScreen(2, "one.bin"));
    for (const char* name : {"two.bin", "three.bin"})
        remote.setSelected(remote.indexOfName(name), true);
    pane(2).viewport()->update();
    ASSERT_EQ(selectedCount(2), 3);

    // A plain click on an entry of the selection: that entry alone.
    clickAt(entryOnScreen(2, "two.bin"));
    EXPECT_EQ(selectedCount(2), 1);
    EXPECT_TRUE(remote.isSelected(remote.indexOfName("two.bin")));

    // F5 now fetches that one file, not the three.
    key("F5");
    ASSERT_TRUE(kivtest::waitUntil([&] { return fs::exists(local + "/two.bin") && idleConnected(); }));
    EXPECT_FALSE(fs::exists(local + "/one.bin"));
    EXPECT_FALSE(fs::exists(local + "/three.bin"));

    // Ctrl+click still adds to the selection, and Delete names what it deletes.
    xdo({"keydown", "ctrl"});
    clickAt(entryOnScreen(2, "three.bin"));
    xdo({"keyup", "ctrl"});
    EXPECT_EQ(selectedCount(2), 2);
    std::string question;
    skins::SkinnedDialog::setNextAnswerHook([&question](skins::SkinnedDialog& box) {
        question = box.findChild<skins::WrappedText*>("messageText")->text().toStdString();
        auto* no = box.findChild<QWidget*>("noButton");
        QTest::mouseClick(no, Qt::LeftButton, {}, no->rect().center());
    });
    key("Delete");
    EXPECT_NE(question.find("2"), std::string::npos) << question;
    EXPECT_NE(question.find("two.bin"), std::string::npos) << question;
    EXPECT_NE(question.find("three.bin"), std::string::npos) << question;
    EXPECT_TRUE(fs::exists(served + "/pub/three.bin"));
}

TEST_F(DesktopFixture, AFolderTypedIntoTheRemoteBoxIsEnteredOnEnter)
{
    connectTo("/pub/");
    QLineEdit* edit = w().remoteFolderBox().lineEdit();
    ASSERT_NE(edit, nullptr);
    for (const char* enterKey : {"Return", "KP_Enter"}) {
        SCOPED_TRACE(enterKey);
        const std::string target = std::string(enterKey) == "Return" ? "/pub/sub" : "/pub";
        clickAt(edit->mapToGlobal(edit->rect().center()));
        key("ctrl+a");
        EXPECT_EQ(edit->selectedText(), edit->text()) << "Ctrl+A selects the field's text";
        type(QString::fromStdString(target));
        EXPECT_EQ(edit->text().toStdString(), target);
        key(enterKey);
        ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_RemoteDir == target && idleConnected(); }));
        EXPECT_TRUE(logHas("CWD " + target));
        EXPECT_EQ(edit->text().toStdString(), target);
    }

    // A folder the server refuses: said in the log, and the box shows where
    // the session still is.
    clickAt(edit->mapToGlobal(edit->rect().center()));
    key("ctrl+a");
    type("/no-such-folder");
    key("Return");
    ASSERT_TRUE(kivtest::waitUntil([&] { return logHas("Error : Cannot change to the folder /no-such-folder") && idleConnected(); }));
    EXPECT_EQ(s().g_RemoteDir, "/pub");
    EXPECT_EQ(edit->text().toStdString(), "/pub");
}

TEST_F(DesktopFixture, ThePermissionsWindowIsLaidOutAfterTheAttributesWindow)
{
    kivtest::writeFile(local + "/mine.txt", "x");
    connectTo("/pub/");
    // Local attributes first: only what can be set here shows.
    clickAt(entryOnScreen(1, "mine.txt"));
    bool sawLocal = false;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        sawLocal = true;
        EXPECT_TRUE(box.findChild<QWidget*>("box_ReadOnly")->isVisible());
        for (const char* gone : {"box_Archive", "box_Hidden", "box_system"})
            EXPECT_FALSE(box.findChild<QWidget*>(gone)->isVisible()) << gone;
        // Escape, from the keyboard through the window manager's focus.
        QTimer::singleShot(0, [] { key("Escape"); });
    });
    key("ctrl+a");
    ASSERT_TRUE(sawLocal);

    clickAt(entryOnScreen(2, "one.bin"));
    QSize shown, needed;
    std::vector<QRect> boxes;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        kivtest::waitUntil([] { return false; }, 300);  // the window manager maps and places it
        shown = box.size();
        needed = box.body()->layout()->sizeHint();
        for (const char* name : {"box_o_read", "box_g_read", "box_p_read", "box_o_exec"})
            boxes.push_back(box.findChild<QWidget*>(name)->geometry());
        for (const char* name : {"btnRead", "octalEdit", "btnOk"})
            EXPECT_TRUE(box.findChild<QWidget*>(name)->isVisible()) << name;
        QTimer::singleShot(0, [] { key("Escape"); });
    });
    key("ctrl+a");
    ASSERT_FALSE(boxes.empty());
    EXPECT_GE(shown.width(), needed.width());
    EXPECT_GE(shown.height(), needed.height());
    EXPECT_GT(shown.height(), 160);
    // Rows do not overlap.
    EXPECT_GE(boxes[1].top(), boxes[0].bottom());
    EXPECT_GE(boxes[2].top(), boxes[1].bottom());
}

TEST_F(DesktopFixture, MinimiseToTheTrayAndRestoreByDoubleClick)
{
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable()) << "the tray host did not start";
    trayAvailable = true;
    ASSERT_TRUE(start());
    shell->prefs().SystemTray = true;
    ASSERT_TRUE(kivtest::waitUntil([&] { return w().isActiveWindow(); }, 10000));
    ASSERT_TRUE(w().runCommand(Command::SiteManager));
    ASSERT_TRUE(kivtest::waitUntil([&] { return shell->siteManager().isVisible(); }));

    // The header's minimise button.
    w().raise();
    w().activateWindow();
    const QRect minimise = skins::HeaderButtonRect(shell->theme().values().header, skins::HeaderHit::Minimize, w().width());
    clickAt(w().mapToGlobal(minimise.center()));
    ASSERT_TRUE(kivtest::waitUntil([&] { return shell->trayIcon() && shell->trayIcon()->isVisible(); }));
    EXPECT_TRUE(w().isHidden());
    EXPECT_FALSE(shell->siteManager().isVisible()) << "the site manager goes with the window";
    // The tray host gives the icon its place on the screen.
    ASSERT_TRUE(kivtest::waitUntil([&] { return shell->trayIcon()->geometry().isValid(); }, 5000));

    // The pointer cannot be moved onto the embedded icon here (it lands in a
    // corner), so the double-click goes to the icon's own X window.
    QProcess find;
    find.start(QStringLiteral("sh"), {"-c", "xwininfo -root -tree | grep '\"desktop_tests\"' | grep ' 22x22' | awk '{print $1}' | head -1"});
    ASSERT_TRUE(find.waitForFinished(5000));
    const QString icon = QString::fromLocal8Bit(find.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(icon.isEmpty()) << "the tray host shows no icon of ours";
    xdo({"click", "--window", icon, "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(kivtest::waitUntil([&] { return w().isVisible() && !w().isMinimized(); }, 5000))
        << "icon at " << shell->trayIcon()->geometry().x() << "," << shell->trayIcon()->geometry().y() << " "
        << shell->trayIcon()->geometry().width() << "x" << shell->trayIcon()->geometry().height()
        << ", icon shown " << shell->trayIcon()->isVisible() << ", window visible " << w().isVisible()
        << ", minimised " << w().isMinimized() << ", state " << shell->windowState();
    EXPECT_FALSE(shell->trayIcon()->isVisible());
    EXPECT_EQ(shell->windowState(), shell::StateNormal);
    // Mapped and viewable for the X server too, not only for Qt.
    QProcess info;
    info.start(QStringLiteral("xprop"), {"-id", QString::number(w().winId()), "WM_STATE", "_NET_WM_STATE"});
    ASSERT_TRUE(info.waitForFinished(5000));
    const QString state = QString::fromLocal8Bit(info.readAllStandardOutput());
    EXPECT_TRUE(state.contains(QStringLiteral("Normal"))) << state.toStdString();
    EXPECT_FALSE(state.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))) << state.toStdString();

    // Once more, through the tray menu's Restore.
    shell->SetWindowState(shell::StateMinimized);
    ASSERT_TRUE(kivtest::waitUntil([&] { return shell->trayIcon()->isVisible() && w().isHidden(); }));
    shell->trayIcon()->contextMenu()->actions().front()->trigger();
    ASSERT_TRUE(kivtest::waitUntil([&] { return w().isVisible() && !w().isMinimized(); }, 5000));
}

TEST_F(DesktopFixture, TheResumeDialogIsAnsweredFromTheKeyboard)
{
    const std::string full(300000, 'r');
    kivtest::writeFile(served + "/pub/part.bin", full);
    kivtest::writeFile(local + "/part.bin", full.substr(0, 100000));
    kivtest::writeFile(served + "/pub/skip.bin", "new");
    kivtest::writeFile(local + "/skip.bin", "old contents");
    connectTo("/pub/");

    // Tab reaches every button and the box; Enter takes the focused default.
    std::vector<std::string> tabbed;
    std::string files;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        kivtest::waitUntil([] { return false; }, 300);
        files = box.findChild<skins::WrappedText*>("filesText")->text().toStdString();
        for (int i = 0; i < 6; ++i) {
            tabbed.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
            key("Tab");
        }
        // Round again to Resume, then Enter.
        while (QApplication::focusWidget() && QApplication::focusWidget()->objectName() != "resumeButton" &&
               tabbed.size() < 20) {
            tabbed.push_back("again");
            key("Tab");
        }
        key("Return");
    });
    clickAt(entryOnScreen(2, "part.bin"));
    key("F5");
    ASSERT_TRUE(kivtest::waitUntil([&] { return fs::file_size(local + "/part.bin") == full.size() && idleConnected(); }));
    EXPECT_EQ(kivtest::readFile(local + "/part.bin"), full);
    ASSERT_GE(tabbed.size(), 6u);
    EXPECT_EQ(tabbed[0], "resumeButton");
    const std::set<std::string> reached(tabbed.begin(), tabbed.end());
    for (const char* name : {"resumeButton", "renameButton", "overwriteButton", "skipButton", "cancelButton",
                             "applyToAll"})
        EXPECT_TRUE(reached.count(name)) << name;
    EXPECT_NE(files.find("100"), std::string::npos) << files;  // 100,000 bytes here
    EXPECT_NE(files.find("300"), std::string::npos) << files;  // 300,000 on the server

    // Alt with the underlined letter: Skip leaves the local file alone.
    bool asked = false;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        asked = true;
        auto* skip = box.findChild<skins::TMyBtn*>("skipButton");
        ASSERT_GE(skip->mnemonicIndex(), 0);
        key(QStringLiteral("alt+") + skip->caption().at(skip->mnemonicIndex()).toLower());
    });
    clickAt(entryOnScreen(2, "skip.bin"));
    key("F5");
    ASSERT_TRUE(kivtest::waitUntil([&] { return asked && idleConnected() && s().TransferQueue.empty(); }));
    EXPECT_EQ(kivtest::readFile(local + "/skip.bin"), "old contents");
}

// The program as its own process: sites typed into the site manager are on
// disk before the process is killed.
class DesktopProgram : public kivtest::ProgramFixture {
protected:
    void SetUp() override
    {
        kivtest::ProgramFixture::SetUp();
        fs::copy_file(fs::path(KIV_APP_DIR) / "kivftp", fs::path(app) / "kivftp");
        fs::permissions(fs::path(app) / "kivftp", fs::perms::owner_all);
    }
    void TearDown() override
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
        kivtest::ProgramFixture::TearDown();
    }
    void launch()
    {
        program_.setProgram(QString::fromStdString(app + "/kivftp"));
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start();
        ASSERT_TRUE(program_.waitForStarted(5000));
        // Up when its window has the keyboard.
        ASSERT_TRUE(kivtest::waitUntil([&] { return activeWindowPid() == program_.processId(); }, 15000));
    }
    static qint64 activeWindowPid()
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), {"getactivewindow", "getwindowpid"});
        p.waitForFinished(3000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().toLongLong();
    }
    static void key(const QString& keys)
    {
        QProcess::execute(QStringLiteral("xdotool"), {"key", "--delay", "80", keys});
        QThread::msleep(300);
    }
    static void type(const QString& text) { QProcess::execute(QStringLiteral("xdotool"), {"type", "--delay", "40", text}); }
    sites::SiteTable savedSites()
    {
        sites::SiteTable t;
        t.LoadBookmarks(app + "/");
        return t;
    }
    static bool hasLabel(const sites::SiteTable& t, const std::string& label)
    {
        for (int i = 0; i < t.BookmarkCount; ++i)
            if (t.Bookmarks[static_cast<std::size_t>(i)].Label.str() == label)
                return true;
        return false;
    }

    QProcess program_;
};

TEST_F(DesktopProgram, ASiteTypedIntoTheSiteManagerSurvivesSigkill)
{
    launch();
    key("F2");      // the site manager
    key("Insert");  // a new site; its label field takes the keyboard
    type("Survivor");
    key("Tab");
    type("survivor.example");
    // Saved within a second of the last keystroke, without closing anything.
    QThread::msleep(1500);
    program_.kill();  // SIGKILL
    ASSERT_TRUE(program_.waitForFinished(5000));
    const sites::SiteTable t = savedSites();
    ASSERT_TRUE(hasLabel(t, "Survivor"));
    EXPECT_EQ(fs::status(app + "/bookmarks.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DesktopProgram, SigtermEndsWithoutAQuestionAndSavesEverything)
{
    launch();
    key("F2");
    key("Insert");
    type("Late edit");
    // Before the edit's delayed save is due.
    QThread::msleep(250);
    program_.terminate();  // SIGTERM
    ASSERT_TRUE(program_.waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_TRUE(hasLabel(savedSites(), "Late edit"));
    // Preferences as at shutdown: the window's place.
    ASSERT_TRUE(fs::exists(platform::UserStore::defaultPath()));
    EXPECT_NE(kivtest::readFile(platform::UserStore::defaultPath()).find("\"Left\"="), std::string::npos);
    EXPECT_NE(kivtest::readFile(app + "/session.log").find("KivFTP Shutdown"), std::string::npos);
}

}  // namespace
