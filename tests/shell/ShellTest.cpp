// The program as a user starts it: start-up checks, first run, stored
// geometry, window states, and a session against a real server, driven
// through the real main window on the offscreen platform.
#include "engine/Session.h"
#include "platform/AppFolder.h"
#include "platform/UserStore.h"
#include "preferences/Preferences.h"
#include "ServerProcess.h"
#include "shell/Shell.h"
#include "sites/Bookmarks.h"
#include "skins/Skin.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/SkinnedDialog.h"
#include "TestSupport.h"
#include "workspace/LogView.h"
#include "workspace/MainWindow.h"
#include "ShellFixture.h"

#include <QAbstractButton>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST_F(ShellFixture, EachFatalCheckStopsWithItsTextAndStoresNothing)
{
    struct Case {
        const char* remove;   // below the application folder
        std::string message;  // what the box says
    };
    const std::string skinIni = "Fatal error: default skin not found.\n\rIt should be in Skins\\Default folder";
    const Case cases[] = {
        {"Skins/Default/skin.ini", skinIni},
        {"Skins/Default/version2.txt", "Fatal error: default skin has another version."},
        {"Skins/Default/System.bmp", "Cannot find\n\r" + app + "/Skins/Default/System.bmp"},
        {"english.dll", "Fatal error: english.dll not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        fs::remove_all(app);
        fs::create_directories(app);
        for (const char* entry : {"english.dll", "Skins"})
            fs::copy(fs::path(KIV_APP_DIR) / entry, fs::path(app) / entry, fs::copy_options::recursive);
        ASSERT_TRUE(fs::remove(fs::path(app) / c.remove));
        fatal.clear();
        EXPECT_FALSE(start());
        EXPECT_EQ(fatal, c.message);
        shell->Shutdown();
        shell.reset();
        EXPECT_FALSE(fs::exists(storePath()));
        EXPECT_FALSE(fs::exists(fs::path(app) / "bookmarks.dat"));
    }
}

TEST_F(ShellFixture, FirstRunOpensAtTheDefaultPlaceWithTheBuiltInSites)
{
    ASSERT_TRUE(start());
    const QRect g = shell->window().geometry();
    EXPECT_EQ(g, QRect(150, 100, 750, 500));
    EXPECT_EQ(shell->theme().skin().name(), "Default");
    EXPECT_EQ(shell->prefs().Language, "English.dll");
    EXPECT_EQ(shell->sites().BookmarkCount, 129);
    EXPECT_TRUE(fs::exists(fs::path(app) / "Temp"));
    // The opening lines reach the log list.
    shell->window().logList().flushNow();
    auto& model = shell->window().logList().logModel();
    ASSERT_GE(model.rowCount(), 3);
    EXPECT_EQ(model.line(0), "Status : KivFTP 1.0");
    // Status field 4 tells the session state.
    EXPECT_TRUE(shell->window().hint(4).startsWith(QStringLiteral("Not connected")));
}

TEST_F(ShellFixture, TheLanguagesKeysOpenTheMenus)
{
    ASSERT_TRUE(start());
    workspace::MainWindow& w = shell->window();
    w.activateWindow();
    ASSERT_TRUE(kivtest::waitUntil([&] { return w.isActiveWindow(); }, 2000));
    auto* command = w.findChild<QMenu*>("mnu_Command");
    ASSERT_NE(command, nullptr);
    QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(kivtest::waitUntil([&] { return command->isVisible(); }, 2000));
    command->hide();
}

TEST_F(ShellFixture, AStoredSkinWithAnUnreadableBitmapFallsBackToDefaultWithAMessage)
{
    // Every file is there, but one bitmap holds no image.
    fs::copy(fs::path(app) / "Skins/Dark", fs::path(app) / "Skins/Broken", fs::copy_options::recursive);
    kivtest::writeFile(app + "/Skins/Broken/StatusBar.bmp", "not a bitmap");
    writeStore("REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0]\n\"Current skin\"=\"Broken\"\n");
    int messages = 0;
    skins::SkinnedDialog::setNextAnswerHook([&messages](skins::SkinnedDialog& box) {
        ++messages;
        box.done(0);
    });
    ASSERT_TRUE(start());
    EXPECT_EQ(shell->theme().skin().name(), "Default");
    EXPECT_TRUE(shell->theme().firstUnreadableBitmap().empty());
    EXPECT_EQ(messages, 1);
    const std::string log = kivtest::readFile(app + "/session.log");
    EXPECT_NE(log.find("Fatal : "), std::string::npos);
    EXPECT_NE(log.find("Broken - StatusBar.bmp"), std::string::npos) << log.substr(0, 2000);
    EXPECT_TRUE(shell->window().isVisible());
}

TEST_F(ShellFixture, StoredSplitsAreClampedAndMaximisedStateComesBack)
{
    writeStore("REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0\\Main Window]\n"
               "\"Top\"=dword:00000050\n\"Left\"=dword:00000060\n\"Width\"=dword:00000320\n"
               "\"Height\"=dword:00000258\n\"Maximized\"=dword:00000000\n\"QueueHeight\"=dword:00000078\n"
               "\"StatusHeight\"=dword:0000005f\n\"DirWidth\"=dword:00000005\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(shell->prefs().StatusHeight, 90);
    EXPECT_EQ(shell->prefs().DirWidth, 10);
    EXPECT_EQ(shell->prefs().QueueHeight, 90);
    EXPECT_EQ(shell->window().geometry(), QRect(96, 80, 800, 600));
    EXPECT_NEAR(shell->window().statusHeightPercent(), 90, 2);
    EXPECT_NEAR(shell->window().dirWidthPercent(), 10, 2);

    shell->SetWindowState(shell::StateMaximized);
    EXPECT_EQ(shell->window().geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    restart();
    EXPECT_EQ(shell->windowState(), shell::StateMaximized);
    EXPECT_TRUE(shell->prefs().Maximized);
    // What was stored are the normal bounds, not the maximised rectangle.
    EXPECT_EQ(shell->prefs().Left, 96);
    EXPECT_EQ(shell->prefs().Width, 800);
    shell->SetWindowState(shell::StateNormal);
    EXPECT_EQ(shell->window().geometry(), QRect(96, 80, 800, 600));
}

TEST_F(ShellFixture, MinimiseGoesToTheTrayOnlyWhenAskedAndAvailable)
{
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        trayAvailable = tray;
        ASSERT_TRUE(start());
        shell->prefs().SystemTray = true;
        shell->SetWindowState(shell::StateMinimized);
        EXPECT_EQ(shell->windowState(), shell::StateMinimized);
        if (tray) {
            EXPECT_TRUE(shell->window().isHidden());
            ASSERT_NE(shell->trayIcon(), nullptr);
            EXPECT_TRUE(shell->trayIcon()->isVisible());
            EXPECT_EQ(shell->trayIcon()->contextMenu()->actions().front()->text(), QStringLiteral("&Restore"));
        } else {
            EXPECT_TRUE(shell->window().isMinimized() || shell->window().windowState() & Qt::WindowMinimized);
            EXPECT_EQ(shell->trayIcon(), nullptr);
        }
        shell->SetWindowState(shell::StateNormal);
        EXPECT_TRUE(shell->window().isVisible());
        EXPECT_EQ(shell->window().geometry(), QRect(150, 100, 750, 500));
        if (tray) {
            EXPECT_FALSE(shell->trayIcon()->isVisible());
        }
        shell->Shutdown();
        shell.reset();
    }
}

TEST_F(ShellLiveFixture, AnAddressOnTheCommandLineConnectsAndTheStatusFollows)
{
    ASSERT_TRUE(start({QString::fromStdString(address("/pub/"))}));
    engine::Session& s = shell->session();
    ASSERT_TRUE(waitResting(true));
    EXPECT_TRUE(logHas("230"));
    EXPECT_TRUE(shell->window().hint(4).startsWith(QStringLiteral("Connected")));
    EXPECT_TRUE(shell->window().windowTitle().startsWith(QStringLiteral("Connected")));
    EXPECT_GE(s.RemotePane.indexOfName("big.bin"), 0);
    EXPECT_TRUE(shell->window().action("mnu_Disconnect")->isEnabled());
    shell->window().action("mnu_Disconnect")->trigger();
    ASSERT_TRUE(waitResting(false));
    EXPECT_TRUE(shell->window().hint(4).startsWith(QStringLiteral("Disconnected")))
        << shell->window().hint(4).toStdString();
    EXPECT_TRUE(shell->window().windowTitle().startsWith(QStringLiteral("Not connected")));
}

TEST_F(ShellLiveFixture, ClosingDuringADownloadAsksFirst)
{
    ASSERT_TRUE(start({QString::fromStdString(address("/pub/big.bin"))}));
    engine::Session& s = shell->session();
    ASSERT_TRUE(kivtest::waitUntil([&] { return s.g_Status == engine::gsDownload; }, 15000));

    answerNextBoxWith("noButton");
    EXPECT_FALSE(shell->window().close());
    EXPECT_TRUE(shell->window().isVisible());
    EXPECT_EQ(s.g_Status, engine::gsDownload);

    answerNextBoxWith("yesButton");
    EXPECT_TRUE(shell->window().close());
    EXPECT_TRUE(kivtest::waitUntil([&] { return s.g_Status != engine::gsDownload; }, 10000));
    const auto partial = fs::exists(local + "/big.bin") ? fs::file_size(local + "/big.bin") : 0;
    EXPECT_LT(partial, 4u * 1024 * 1024);
    shell->Shutdown();
    EXPECT_TRUE(fs::exists(storePath()));
    EXPECT_NE(kivtest::readFile(storePath()).find("Last Dir"), std::string::npos);
}

}  // namespace
