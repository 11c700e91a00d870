// Paths of the main window that had no test of their own: the settings keys,
// the queue list that shows only while it holds items, and Exit whether the
// session rests or works.
#include "ShellFixture.h"
#include "preferences/widgets/SettingsDialog.h"
#include "workspace/PaneListView.h"
#include "workspace/QueueView.h"

#include <QLineEdit>
#include <QSplitter>

namespace {

using Page = preferences::SettingsDialog::Page;

class WindowPaths : public ShellLiveFixture {
protected:
    void activate()
    {
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    // Starts the throttled download of big.bin through the queue.
    void startDownload()
    {
        engine::Session& s = shell->session();
        ASSERT_TRUE(waitResting(true));
        s.v_FTPCwd("/pub");
        ASSERT_TRUE(waitResting(true));
        s.RemotePane.setSelected(s.RemotePane.indexOfName("big.bin"), true);
        window().setActivePane(2);
        ASSERT_TRUE(window().runCommand(workspace::Command::Download));
        ASSERT_TRUE(kivtest::waitUntil([&] { return s.g_Status == engine::gsDownload; }, 15000));
    }
};

// Each settings key opens the settings window on its own page.
TEST_F(WindowPaths, TheSettingsKeysOpenTheirPage)
{
    const std::pair<QKeyCombination, Page> keys[] = {
        {Qt::CTRL | Qt::Key_F, Page::Filter},
        {Qt::CTRL | Qt::Key_P, Page::Main},
        {Qt::CTRL | Qt::Key_S, Page::Skins},
        {Qt::CTRL | Qt::Key_L, Page::Language},
    };
    ASSERT_TRUE(start());
    activate();
    for (const auto& [key, page] : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        int shown = -1;
        skins::SkinnedDialog::setNextAnswerHook([&shown](skins::SkinnedDialog& box) {
            auto* settings = dynamic_cast<preferences::SettingsDialog*>(&box);
            ASSERT_NE(settings, nullptr) << "another box opened";
            shown = settings->currentPage();
            settings->btnCloseClick();
        });
        QTest::keyClick(&window().paneView(1), key.key(), key.keyboardModifiers());
        kivtest::pumpEvents(100);
        EXPECT_EQ(shown, page);
    }
}

// The queue list takes its stored share of the lower area while a transfer
// waits or runs, and goes when the queue is empty; the share it had is stored.
TEST_F(WindowPaths, TheQueueListShowsOnlyWhileItHoldsItemsAndKeepsItsHeight)
{
    for (int stored : {30, 60}) {
        SCOPED_TRACE(stored);
        writeStore("REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0]\n\"Last Dir\"=\"" + local +
                   "\"\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0\\Main Window]\n\"StatusHeight\"=dword:00000032\n"
                   "\"QueueHeight\"=dword:000000" + (stored == 30 ? std::string("1e") : std::string("3c")) + "\n");
        fs::remove(local + "/big.bin");
        ASSERT_TRUE(start({QString::fromStdString(address("/"))}));
        window().show();
        EXPECT_FALSE(window().queueList().isVisible()) << "nothing queued";
        startDownload();
        kivtest::pumpEvents(100);
        ASSERT_TRUE(window().queueList().isVisible());
        auto* area = qobject_cast<QSplitter*>(window().queueList().parentWidget());
        ASSERT_NE(area, nullptr);
        const int share = 100 * window().queueList().height() / area->height();
        EXPECT_NEAR(share, stored, 3);

        shell->session().mnu_AbortClick();
        ASSERT_TRUE(waitResting(true));
        kivtest::pumpEvents(100);
        EXPECT_TRUE(shell->session().TransferQueue.empty());
        EXPECT_FALSE(window().queueList().isVisible()) << "gone with the last item";
        stop();
        const std::string store = kivtest::readFile(storePath());
        const std::string name = "\"QueueHeight\"=dword:";
        const auto at = store.find(name);
        ASSERT_NE(at, std::string::npos) << store;
        EXPECT_NEAR(std::stoi(store.substr(at + name.size(), 8), nullptr, 16), stored, 2) << store;
    }
}

// Exit ends the program from every state without a question: a running
// transfer is stopped (and not reconnected), a resting session is logged out.
TEST_F(WindowPaths, ExitWhetherIdleOrBusy)
{
    struct Case {
        const char* what;
        bool connect;
        bool download;
    };
    const Case cases[] = {
        {"not connected", false, false},
        {"connected and idle", true, false},
        {"downloading", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(local + "/big.bin");
        ASSERT_TRUE(start(c.connect ? QStringList{QString::fromStdString(address("/"))} : QStringList{}));
        window().show();
        if (c.connect)
            ASSERT_TRUE(waitResting(true));
        if (c.download)
            startDownload();
        bool asked = false;
        answerNextBoxWith("yesButton", nullptr, &asked);
        ASSERT_TRUE(window().runCommand(workspace::Command::Exit));
        kivtest::pumpEvents(300);
        EXPECT_FALSE(window().isVisible()) << "the window closed";
        EXPECT_FALSE(asked) << "Exit itself stops what runs";
        EXPECT_EQ(logHas("Command : QUIT"), c.connect && !c.download);
        if (c.download) {
            kivtest::pumpEvents(1500);  // longer than the first pause of a reconnection
            EXPECT_FALSE(shell->session().g_Connected);
            EXPECT_FALSE(logHas("Reconnecting")) << "Exit is no lost connection";
            // (Stopped before its first byte, the file may not even exist.)
            const auto arrived = fs::exists(local + "/big.bin") ? fs::file_size(local + "/big.bin") : 0;
            EXPECT_LT(arrived, 4u * 1024 * 1024) << "stopped, not finished";
        }
        skins::SkinnedDialog::setNextAnswerHook(nullptr);
        stop();
    }
}

}  // namespace

namespace {

// A changed filter lists both panes again at once: the local folder from the
// disk, the remote one as the session reads it; the folder masks left alone
// keep the folders.
TEST_F(WindowPaths, AChangedFilterListsBothPanesAgain)
{
    kivtest::writeFile(local + "/keep.txt", "k");
    kivtest::writeFile(local + "/drop.bin", "d");
    ASSERT_TRUE(start({QString::fromStdString(address("/"))}));
    ASSERT_TRUE(waitResting(true));
    engine::Session& s = shell->session();
    ASSERT_TRUE(kivtest::waitUntil([&] { return s.LocalPane.indexOfName("drop.bin") >= 0; }));
    ASSERT_GE(s.RemotePane.indexOfName("readme.txt"), 0);

    skins::SkinnedDialog::setNextAnswerHook([](skins::SkinnedDialog& box) {
        auto* settings = dynamic_cast<preferences::SettingsDialog*>(&box);
        ASSERT_NE(settings, nullptr);
        auto* localFiles = settings->findChild<QLineEdit*>("edit_localfiles");
        auto* remoteFiles = settings->findChild<QLineEdit*>("edit_remotefiles");
        ASSERT_NE(localFiles, nullptr);
        ASSERT_NE(remoteFiles, nullptr);
        localFiles->setText("*.txt");
        remoteFiles->setText("*.bin");
        settings->btnOkClick();
    });
    activate();
    QTest::keyClick(&window().paneView(1), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return s.LocalPane.indexOfName("drop.bin") < 0 && s.RemotePane.indexOfName("readme.txt") < 0;
    }));
    ASSERT_TRUE(waitResting(true));
    EXPECT_GE(s.LocalPane.indexOfName("keep.txt"), 0);
    EXPECT_GE(s.RemotePane.indexOfName("pub"), 0) << "the folder mask is unchanged";
}

}  // namespace
