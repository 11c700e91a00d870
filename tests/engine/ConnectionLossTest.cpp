// A server that goes away in the middle of a transfer: what the user is told,
// the remote pane's listing marked as no longer current, and the reconnection
// that picks the queue up again, within its bounded attempts. Also the whole
// reply of a command the user typed, and a refused one reported.
#include "LiveSessionFixture.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// Fills size bytes from a Mersenne Twister with a fixed seed, so every run builds the same
// content. Each random() value is cut to its low byte, so zero and high bytes both occur, and a
// byte-for-byte comparison after a resume catches any piece that was skipped, shifted or fetched
// twice.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    std::mt19937 random(7);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The server serves root, and downloads land in local. server is held as a pointer so that a test
// can stop the server process with reset() and make every later connect fail.
struct ConnectionLoss : LiveSession {
    kivtest::ScratchDir local;
    std::unique_ptr<kivtest::ServerProcess> server;
    // Three million bytes: the server drops the session after 1,000,000 of them, so about a third
    // arrives before the loss and the rest has to come from the resumed transfer.
    const std::string content = pattern(3'000'000);

    ConnectionLoss()
    {
        prefs.SetText("Host Name", "127.0.0.1");
        prefs.SetText("User", "user");
        prefs.SetText("Passwd", "pass");
        // The tests read these values back in the status lines: 3 gives "attempt 1 of 3", and a
        // pause of 50 ms gives "in 0.05 s". Reconnection needs both the Reconnect preference and
        // SetReconnectAllowed, and the cases further down turn off each one.
        prefs.SetNumber("Connection Retries", 3);
        prefs.SetFlag("Reconnect", true);
        s->SetReconnectAllowed(true);
        s->SetRetryPause(50);
        kivtest::writeFile(root.file("big.bin"), content);
        s->g_LocalDir = local.path();
    }
    // A server whose first download of big.bin ends the whole session after 1 MB.
    void connectToDroppingServer(QStringList extra = {})
    {
        // Any extra arguments go after the drop options, so a test can add server options without
        // repeating them.
        server = kivtest::startPyFtpd(root.path(), QStringList{"--break-download", "big.bin", "--after", "1000000",
                                                               "--drop-session", "--pause", "0.1"} + extra);
        ASSERT_TRUE(server->started());
        prefs.SetNumber("Host Port", server->port());
        s->ConnectCurrent();
        // Waits until the session is idle, connected and knows its remote folder, so that each
        // download starts from a settled session. On a timeout the session file is printed to help
        // diagnose the failure.
        ASSERT_TRUE(kivtest::waitUntil([&] { return resting() && s->g_Connected && !s->g_RemoteDir.empty(); }))
            << sessionFile();
    }
    // Counts the log lines that begin with prefix. rfind(prefix, 0) == 0 is a starts-with test,
    // because the search is anchored at position 0.
    int startingWith(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(ui.logLines.begin(), ui.logLines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    // Returns the index of the first line that begins with prefix, or -1 if there is none. The
    // tests compare two indexes to check the order in which lines appeared.
    int indexOf(const std::string& prefix) const
    {
        for (std::size_t i = 0; i < ui.logLines.size(); ++i)
            if (ui.logLines[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
};

// The exact text expected both in the error log line and in ui.errors. The give-up tests further
// down expect it as the start of a longer message.
const std::string Incomplete = "big.bin is incomplete: the connection was lost. F5 resumes it";

}  // namespace

TEST_F(ConnectionLoss, ADroppedDownloadIsReconnectedAndResumed)
{
    connectToDroppingServer();
    s->DownloadInto("big.bin", local.path());
    // TransfersDone reaching 1 means the resumed download has finished. The 20 s limit covers the
    // drop, the pause and the remaining two million bytes.
    ASSERT_TRUE(kivtest::waitUntil([&] { return s->TransfersDone == 1 && resting(); }, 20000)) << sessionFile();

    EXPECT_EQ(kivtest::readFile(local.file("big.bin")), content) << "byte-identical after the resume";
    // If the line is missing, indexOf returns -1, which becomes a huge size_t. at() then throws
    // instead of reading out of range, so the test fails loudly.
    EXPECT_EQ(ui.logLines.at(static_cast<std::size_t>(indexOf("Error : big.bin is incomplete"))), "Error : " + Incomplete);
    EXPECT_EQ(startingWith("Status : Reconnecting to 127.0.0.1 in 0.05 s (attempt 1 of 3)"), 1);
    EXPECT_EQ(startingWith("Status : Reconnected to 127.0.0.1"), 1);
    EXPECT_EQ(startingWith("Command : REST "), 1) << "the partial copy is continued, not fetched again";
    // The REST command must follow the reconnection: the offset is sent on the new session, not on
    // the lost one.
    EXPECT_LT(indexOf("Status : Reconnected"), indexOf("Command : REST "));
    EXPECT_EQ(s->TransfersFailed, 0);
    EXPECT_TRUE(ui.errors.empty()) << "nothing is left for the user to do";
    EXPECT_FALSE(s->Reconnecting());
    EXPECT_TRUE(s->g_Connected);
    // The old listing was marked as not current, and the new one is.
    EXPECT_EQ(ui.remotePaneCurrent, (std::vector<bool>{false, true}));
    EXPECT_FALSE(s->RemotePaneStale());
}

// Where the session is not picked up again, the user is told which file is
// incomplete and the queue is given up at once.
TEST_F(ConnectionLoss, WithoutReconnectionTheIncompleteFileIsReported)
{
    // Each case turns off reconnection in one way. allowed is passed to SetReconnectAllowed, and
    // retries is the number of attempts permitted.
    struct Case {
        const char* what;
        bool reconnectSetting;
        bool allowed;  // false: the console
        int retries;
    };
    const Case cases[] = {
        {"the setting is off", false, true, 3},
        {"the console never reconnects", true, false, 3},
        {"no attempts allowed", true, true, 0},
    };
    // All cases share one fixture. So each case clears the errors and the recorded pane states,
    // and at the end removes the partial file and stops its server, before the next case connects
    // to a fresh server.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs.SetFlag("Reconnect", c.reconnectSetting);
        prefs.SetNumber("Connection Retries", c.retries);
        s->SetReconnectAllowed(c.allowed);
        ui.errors.clear();
        const auto linesBefore = ui.logLines.size();
        connectToDroppingServer();
        // Cleared after connecting, so that only the changes caused by the loss are compared on
        // the lines below.
        ui.remotePaneCurrent.clear();
        s->DownloadInto("big.bin", local.path());
        ASSERT_TRUE(kivtest::waitUntil([&] { return resting() && !s->g_Connected; }, 20000)) << sessionFile();
        // Gives a reconnection timer, if one had been started, the time to fire. Without this
        // wait, the zero count of "Reconnecting" lines would prove nothing.
        kivtest::pumpEvents(200);
        EXPECT_EQ(ui.errors, (std::vector<std::string>{Incomplete}));
        // The count covers the whole log, including earlier cases, so no case may have logged an
        // attempt.
        EXPECT_EQ(startingWith("Status : Reconnecting"), 0);
        EXPECT_TRUE(s->TransferQueue.empty());
        EXPECT_EQ(ui.remotePaneCurrent, (std::vector<bool>{false}));
        EXPECT_TRUE(s->RemotePaneStale());
        EXPECT_GT(ui.logLines.size(), linesBefore);
        const std::string partial = kivtest::readFile(local.file("big.bin"));
        EXPECT_LT(partial.size(), content.size());
        // The partial file is an exact prefix of the content: what arrived is kept, and nothing is
        // padded or changed.
        EXPECT_EQ(partial, content.substr(0, partial.size()));
        std::remove(local.file("big.bin").c_str());
        server.reset();
    }
}

TEST_F(ConnectionLoss, ReconnectionGivesUpAfterTheAllowedAttemptsWithPauses)
{
    // A base pause of 400 ms that doubles for each attempt: 0.4 + 0.8 + 1.6 = 2.8 s. The clock
    // starts only once Reconnecting() is true, and by then part of the first pause may have
    // passed, so the test expects at least 2.8 − 0.4 = 2.4 s.
    s->SetRetryPause(400);
    connectToDroppingServer();
    s->DownloadInto("big.bin", local.path());
    ASSERT_TRUE(kivtest::waitUntil([&] { return s->Reconnecting(); }, 20000)) << sessionFile();
    server.reset();  // the server is gone for good: every attempt is refused
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !s->Reconnecting() && resting(); }, 20000)) << sessionFile();
    // Pauses of 0.4, 0.8 and 1.6 s before the three attempts.
    EXPECT_GE(clock.elapsed(), 2400);
    EXPECT_EQ(startingWith("Status : Reconnecting to 127.0.0.1 in 0.4 s (attempt 1 of 3)"), 1);
    EXPECT_EQ(startingWith("Status : Reconnecting to 127.0.0.1 in 0.8 s (attempt 2 of 3)"), 1);
    EXPECT_EQ(startingWith("Status : Reconnecting to 127.0.0.1 in 1.6 s (attempt 3 of 3)"), 1);
    EXPECT_EQ(startingWith("Status : Reconnecting"), 3);
    // One Fatal line for each refused attempt. The user still gets a single error that joins the
    // incomplete-file text, the number of attempts and the last failure.
    EXPECT_EQ(startingWith("Fatal : Could not connect to 127.0.0.1: the connection was refused"), 3);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0], Incomplete + ". Could not reconnect to 127.0.0.1; attempts made: 3: "
                                         "Could not connect to 127.0.0.1: the connection was refused");
    EXPECT_TRUE(s->TransferQueue.empty());
    EXPECT_FALSE(s->g_Connected);
}

TEST_F(ConnectionLoss, TheUsersDisconnectEndsAWaitingReconnection)
{
    // With a 2 s pause the session is still waiting when ResetSession is called. Pumping events
    // for 2.5 s then passes the moment when the attempt would have run.
    s->SetRetryPause(2000);
    connectToDroppingServer();
    s->DownloadInto("big.bin", local.path());
    ASSERT_TRUE(kivtest::waitUntil([&] { return s->Reconnecting() && resting(); }, 20000)) << sessionFile();
    s->ResetSession();
    EXPECT_FALSE(s->Reconnecting());
    kivtest::pumpEvents(2500);
    // Only the original login's USER: a second one would mean an attempt had been made after the
    // Disconnect.
    EXPECT_EQ(startingWith("Command : USER"), 1) << "no attempt after the user's Disconnect";
    EXPECT_TRUE(s->TransferQueue.empty());
}

TEST_F(ConnectionLoss, ARefusedLoginEndsTheReconnection)
{
    // The user's password is changed on the server while the session is
    // away: a reconnection is never retried after a 530.
    connectToDroppingServer();
    s->DownloadInto("big.bin", local.path());
    // Changed after the download has started, so the reconnection sends the new password, and the
    // server, started with the old one, refuses it.
    prefs.SetText("Passwd", "changed");
    ASSERT_TRUE(kivtest::waitUntil([&] { return startingWith("Fatal : Could not log in") == 1 && resting(); }, 20000))
        << sessionFile();
    kivtest::pumpEvents(300);
    EXPECT_EQ(startingWith("Status : Reconnecting"), 1);
    // Two PASS commands: the first login and the single attempt. Three retries are allowed, yet
    // the refusal ends reconnection after that one attempt.
    EXPECT_EQ(startingWith("Command : PASS"), 2);
    EXPECT_FALSE(s->Reconnecting());
    ASSERT_EQ(ui.errors.size(), 1u);
    // Only the start of the message is fixed; the server's reply text follows it.
    EXPECT_EQ(ui.errors[0].rfind(Incomplete + ". Could not reconnect to 127.0.0.1; attempts made: 1: Could not log in", 0), 0u)
        << ui.errors[0];
    EXPECT_TRUE(s->TransferQueue.empty());
}

TEST_F(ConnectionLoss, TheWholeReplyOfATypedCommandIsShownAndARefusalReported)
{
    connectToDroppingServer();
    s->v_FTPCustomExec("HELP");
    ASSERT_TRUE(kivtest::waitUntil([&] { return resting(); })) << sessionFile();
    const int first = indexOf("Status : 214-");
    const int last = indexOf("Status : 214 ");
    ASSERT_GE(first, 0) << sessionFile();
    ASSERT_GT(last, first + 2) << "the lines between the first and the last are shown";
    for (int i = first + 1; i < last; ++i)
        EXPECT_EQ(ui.logLines[static_cast<std::size_t>(i)].rfind("Status : ", 0), 0u) << ui.logLines[static_cast<std::size_t>(i)];
    EXPECT_TRUE(ui.errors.empty());

    // Other replies still show their last line only.
    const auto before = ui.logLines.size();
    // Lines from the login that begin with "Status : 200" already exist, so the test compares
    // counts before and after NOOP instead of expecting exactly one.
    const int okBefore = startingWith("Status : 200");  // the login's OPTS replies among them
    s->v_FTPCustomExec("NOOP");
    ASSERT_TRUE(kivtest::waitUntil([&] { return resting(); })) << sessionFile();
    EXPECT_EQ(startingWith("Status : 200"), okBefore + 1);
    EXPECT_EQ(ui.logLines.size(), before + 2) << "the command and its one reply line";

    s->v_FTPCustomExec("NOSUCHVERB");
    ASSERT_TRUE(kivtest::waitUntil([&] { return resting(); })) << sessionFile();
    ASSERT_EQ(ui.errors.size(), 1u);
    // An unknown verb gets a 500 reply, and the expected text is the refusal wording followed by
    // that code.
    EXPECT_EQ(ui.errors[0].rfind("The server refused the command: 500 ", 0), 0u) << ui.errors[0];

    // A folder that cannot be made is reported the same way.
    QDir(QString::fromStdString(root.path())).mkdir("taken");
    ui.inputAnswers.push_back({engine::DialogResult::Yes, "taken"});
    s->v_FTPMkDir();
    ASSERT_TRUE(kivtest::waitUntil([&] { return resting(); })) << sessionFile();
    ASSERT_EQ(ui.errors.size(), 2u);
    EXPECT_EQ(ui.errors[1].rfind("The server refused the command: 550 ", 0), 0u) << ui.errors[1];
}
