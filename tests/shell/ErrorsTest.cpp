// Errors a user of the window must see: a failed connection or login in the
// status bar's message field, in the error colour, until the next action; a
// failed batch reported once, at its end; a lost server that leaves the
// remote listing marked as not current, and is reconnected when asked.
#include "ShellFixture.h"
#include "skins/widgets/BoxBody.h"
#include "skins/widgets/Boxes.h"
#include "workspace/PaneListView.h"

#include <QTcpServer>

namespace {

using workspace::Command;

constexpr int MessageField = 4;

class WindowErrors : public ShellLiveFixture {
protected:
    // The report boxes on screen.
    std::vector<skins::MessageWindow*> visibleBoxes()
    {
        std::vector<skins::MessageWindow*> shown;
        for (auto* box : window().findChildren<skins::MessageWindow*>())
            if (box->isVisible())
                shown.push_back(box);
        return shown;
    }
    int closedPort()
    {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        return probe.serverPort();
    }
};

TEST_F(WindowErrors, F1WithoutASiteOpensTheQuickConnectBar)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(shell->session().Prefs().Text("Host Name").empty());
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTest::keyClick(&window().paneView(1), Qt::Key_F1);
    EXPECT_TRUE(window().quickConnectShown());
    kivtest::pumpEvents(200);
    EXPECT_FALSE(logHas("Could not")) << "nothing was tried";
    EXPECT_FALSE(window().errorNoticeShown());
}

// Each failure ends in the message field, in the error colour, with its
// cause; it stays there through the engine's own texts until the user acts.
TEST_F(WindowErrors, AFailedConnectionNamesItsCauseUntilTheNextAction)
{
    struct Case {
        const char* what;
        std::string address;
        std::string shown;  // the start of the field's text
        int passwordsSent;
    };
    const Case cases[] = {
        {"refused", "ftp://user:pass@127.0.0.1:" + std::to_string(closedPort()) + "/",
         "Could not connect to 127.0.0.1: the connection was refused", 0},
        {"wrong password", address("/").replace(address("/").find(":pass@"), 6, ":wrong@"),
         "Could not log in to 127.0.0.1: the server answered 530 ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start({QString::fromStdString(c.address)}));
        ASSERT_TRUE(kivtest::waitUntil([&] { return window().errorNoticeShown(); }, 20000));
        ASSERT_TRUE(waitResting(false));
        kivtest::pumpEvents(300);
        EXPECT_TRUE(window().hint(MessageField).startsWith(QString::fromStdString(c.shown)))
            << window().hint(MessageField).toStdString();
        EXPECT_TRUE(window().hintAlert(MessageField));
        EXPECT_TRUE(visibleBoxes().empty()) << "the status bar is enough";
        // A refused password is sent once, not retried.
        shell->window().logList().flushNow();
        EXPECT_EQ(logHas("Command : PASS"), c.passwordsSent > 0);

        // The next action puts the engine's text back, in its own colour.
        window().setActivePane(1);
        ASSERT_TRUE(window().runCommand(Command::Refresh));
        EXPECT_FALSE(window().errorNoticeShown());
        EXPECT_FALSE(window().hintAlert(MessageField));
        EXPECT_FALSE(window().hint(MessageField).startsWith(QString::fromStdString(c.shown)));
        stop();
    }
}

TEST_F(WindowErrors, AFailedBatchReportsOnceAtItsEnd)
{
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"})
        kivtest::writeFile(served + "/" + name, "data");
    ASSERT_TRUE(start({QString::fromStdString(address("/"))}));
    ASSERT_TRUE(waitResting(true));
    engine::Session& s = shell->session();
    ASSERT_GE(s.RemotePane.indexOfName("d.bin"), 0);
    // Three of the four are gone from the server by the time they are asked for.
    for (const char* name : {"a.bin", "b.bin", "d.bin"})
        fs::remove(served + "/" + name);
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"})
        s.RemotePane.setSelected(s.RemotePane.indexOfName(name), true);
    window().setActivePane(2);
    ASSERT_TRUE(window().runCommand(Command::Download));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !visibleBoxes().empty(); }, 15000));
    ASSERT_TRUE(waitResting(true));
    kivtest::pumpEvents(300);

    const auto boxes = visibleBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(kivtest::readFile(local + "/c.bin"), "data");
    auto* message = boxes[0]->findChild<skins::WrappedText*>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("3 of 4 transfers failed: a.bin, b.bin, d.bin"));
    EXPECT_TRUE(window().errorNoticeShown()) << "the last failed file is in the field";
    EXPECT_TRUE(window().hint(MessageField).startsWith(QStringLiteral("d.bin failed: 550")))
        << window().hint(MessageField).toStdString();
    EXPECT_EQ(s.TransfersFailed, 3);
    // The box names the count and the first names, and the engine went on
    // while it was up.
    EXPECT_TRUE(s.g_Connected);
    QTest::keyClick(boxes[0], Qt::Key_Return);
    EXPECT_TRUE(visibleBoxes().empty());
}

class LostServer : public WindowErrors {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        served = scratch.file("served");
        local = scratch.file("local");
        fs::create_directories(served);
        fs::create_directories(local);
        content = std::string(3'000'000, '\0');
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 7 + i / 251);
        kivtest::writeFile(served + "/big.bin", content);
        server = kivtest::startPyFtpd(served, {"--break-download", "big.bin", "--after", "1000000", "--drop-session",
                                               "--pause", "0.1"});
        ASSERT_TRUE(server && server->started());
    }
    void useStore(bool reconnect)
    {
        writeStore("REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0]\n\"Last Dir\"=\"" + local +
                   "\"\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0\\Prefences]\n\"Reconnect\"=dword:0000000" +
                   (reconnect ? "1" : "0") + "\n");
    }
    std::string content;
};

TEST_F(LostServer, WithReconnectTheDownloadIsResumed)
{
    useStore(true);
    ASSERT_TRUE(start({QString::fromStdString(address("/"))}));
    ASSERT_TRUE(waitResting(true));
    engine::Session& s = shell->session();
    ASSERT_TRUE(preferences::Prefs().Reconnect);
    s.RemotePane.setSelected(s.RemotePane.indexOfName("big.bin"), true);
    window().setActivePane(2);
    ASSERT_TRUE(window().runCommand(Command::Download));
    ASSERT_TRUE(kivtest::waitUntil([&] { return window().paneView(2).stale(); }, 15000)) << "marked at the drop";
    ASSERT_TRUE(kivtest::waitUntil([&] { return s.TransfersDone == 1 && s.g_Status == engine::gsIdle; }, 30000));
    ASSERT_TRUE(waitResting(true));
    EXPECT_EQ(kivtest::readFile(local + "/big.bin"), content);
    EXPECT_FALSE(window().paneView(2).stale());
    EXPECT_FALSE(window().errorNoticeShown());
    EXPECT_TRUE(logHas("Reconnecting to 127.0.0.1 in 1 s (attempt 1 of 3)"));
    EXPECT_TRUE(logHas("big.bin is incomplete"));
}

TEST_F(LostServer, WithoutReconnectTheIncompleteFileIsNamed)
{
    useStore(false);
    ASSERT_TRUE(start({QString::fromStdString(address("/"))}));
    ASSERT_TRUE(waitResting(true));
    engine::Session& s = shell->session();
    ASSERT_FALSE(preferences::Prefs().Reconnect);
    s.RemotePane.setSelected(s.RemotePane.indexOfName("big.bin"), true);
    window().setActivePane(2);
    ASSERT_TRUE(window().runCommand(Command::Download));
    ASSERT_TRUE(kivtest::waitUntil([&] { return window().errorNoticeShown(); }, 15000));
    ASSERT_TRUE(waitResting(false));
    EXPECT_EQ(window().errorNotice(), QStringLiteral("big.bin is incomplete: the connection was lost. F5 resumes it"));
    EXPECT_TRUE(window().hintAlert(MessageField));
    EXPECT_TRUE(window().paneView(2).stale()) << "the old listing is not current";
    EXPECT_GE(s.RemotePane.indexOfName("big.bin"), 0) << "but still there to choose from";
    EXPECT_FALSE(logHas("Reconnecting"));
    EXPECT_LT(fs::file_size(local + "/big.bin"), content.size());
}

}  // namespace
