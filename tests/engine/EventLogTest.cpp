// The event log: line kinds, rewriting of the client's lines, password
// masking, the pane's size limit and the session file with its buffer.
#include "engine/EventLog.h"
#include "ScriptedEngineUi.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using engine::EventLog;

namespace {

// Each test gets a fresh session.log in a scratch folder. The user name is read through a lambda,
// so a test can change user and the masking rules follow it. SetUi routes the visible lines to the
// scripted UI's logLines.
struct EngineLog : ::testing::Test {
    kivtest::ScratchDir dir;
    std::string user = "bob";
    engine::ScriptedEngineUi ui;
    EventLog log{dir.file("session.log"), [this] { return user; }};
    EngineLog() { log.SetUi(&ui); }
    // Reads what is on disk, so lines still held in the buffer do not appear.
    std::string file() const { return kivtest::readFile(dir.file("session.log")); }
};

}  // namespace

TEST(EngineLogForms, ClientLinesBecomeTheLogsOwnForms)
{
    // Each case gives the raw client line, the current user and the form the pane shows. "<"
    // becomes Status, ">" becomes Command, and "!" becomes Status with 220. A PASS argument is
    // masked unless the user is exactly anonymous, in any letter case; "anonymous2" is still
    // masked.
    struct Case {
        const char* raw;
        const char* user;
        const char* shown;
    } cases[] = {
        {"< 230 Login successful.", "bob", "Status : 230 Login successful."},
        {"> USER bob", "bob", "Command : USER bob"},
        {"> PASS secret", "bob", "Command : PASS *"},
        {"> PASS me@home", "anonymous", "Command : PASS me@home"},
        {"> PASS me@home", "AnonYmous", "Command : PASS me@home"},
        {"> PASS secret", "anonymous2", "Command : PASS *"},
        {"> PASS", "bob", "Command : PASS"},  // no blank: not a password line
        {"> CWD PASS x", "bob", "Command : CWD PASS x"},
        {"! Connected to data port", "bob", "Status : 220 Connected to data port"},
        {"<", "bob", "Status : "},
        {"Error : refused", "bob", "Error : refused"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventLog::VisibleForm(c.raw, c.user), c.shown) << c.raw << " as " << c.user;
}

TEST_F(EngineLog, TraceLinesReachTheFileOnly)
{
    // Lines beginning with "." or "Listing" count as trace lines. They go to the file only, never
    // to the pane or the UI.
    log.LogLine(".log : v_FTPNext(1)=PWD");
    log.LogLine(".call ftp_connect  gc=0 gs=0");
    log.LogLine("Listing 12 lines");
    log.LogLine("Status : visible");
    EXPECT_EQ(log.Lines(), std::deque<std::string>{"Status : visible"});
    EXPECT_EQ(ui.logLines, std::vector<std::string>{"Status : visible"});
    log.Flush();
    EXPECT_EQ(file(), ".log : v_FTPNext(1)=PWD\n.call ftp_connect  gc=0 gs=0\nListing 12 lines\nStatus : visible\n");
}

TEST_F(EngineLog, ControlCharactersBecomeVisibleEscapesAndTheFileGetsTheMaskedLine)
{
    // Tab, CR and LF are shown as backslash escapes in the pane. Bytes of 128 and above pass
    // unchanged, so UTF-8 text stays readable.
    log.LogLine("< 220 two\tparts\r\nand more");
    log.LogLine("> PASS hunter2");
    log.LogLine("Status : caf\xc3\xa9 stays");  // bytes above 127 are not control characters
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0], "Status : 220 two\\tparts\\r\\nand more");
    EXPECT_EQ(log.Lines()[1], "Command : PASS *");
    EXPECT_EQ(log.Lines()[2], "Status : caf\xc3\xa9 stays");
    log.Flush();
    // The file gets the masked PASS line too, so the password is in neither the pane nor the file.
    EXPECT_EQ(file().find("hunter2"), std::string::npos);
    EXPECT_NE(file().find("Command : PASS *\n"), std::string::npos);
}

TEST_F(EngineLog, WaitingLinesReachTheFileWithinATenthOfASecondOfEventLoop)
{
    // Ordinary lines wait in the buffer. A 100 ms timer writes them, but only while the event loop
    // runs, which happens during waitUntil.
    log.LogLine(".call : FTP.OnProgress - 2048  g_Status=15");
    log.LogLine("Status : 150 Ok to send data.");
    EXPECT_EQ(file(), "") << "ordinary lines wait for the next write";
    EXPECT_TRUE(log.HasUnwrittenLines());
    QElapsedTimer clock;
    clock.start();
    const std::string both = ".call : FTP.OnProgress - 2048  g_Status=15\nStatus : 150 Ok to send data.\n";
    ASSERT_TRUE(kivtest::waitUntil([&] { return file() == both; }, 2000)) << file();
    // The timer is set for 100 ms; the margin is for a loaded machine.
    EXPECT_LT(clock.elapsed(), 300);
    EXPECT_FALSE(log.HasUnwrittenLines());
}

TEST_F(EngineLog, ErrorLinesAreWrittenAtOnceWithEverythingBeforeThem)
{
    // Error, Fatal and background-exception lines are written at once, together with every line
    // buffered before them. StartNewFile empties the file first, so each round sees only its own
    // three lines.
    for (const char* error : {"Error : Connection lost", "Fatal : Login refused", ".call : FTP.OnBgException - boom"}) {
        log.StartNewFile();
        log.LogLine(".log : v_FTPNext(1)=LIST");
        log.LogLine("Status : 226 done");
        log.LogLine(error);
        EXPECT_EQ(file(), std::string(".log : v_FTPNext(1)=LIST\nStatus : 226 done\n") + error + "\n") << error;
    }
}

TEST_F(EngineLog, BusyLoggingWritesWhatHasWaitedLongEnoughWithoutTheEventLoop)
{
    // Age: a line logged 100 ms after the first puts both on disk.
    log.LogLine(".call : FTP.OnProgress - 1  g_Status=14");
    // 120 ms is longer than the 100 ms age limit. So the next LogLine writes both lines itself,
    // without the timer.
    QThread::msleep(120);
    log.LogLine(".call : FTP.OnProgress - 2  g_Status=14");
    EXPECT_EQ(file(), ".call : FTP.OnProgress - 1  g_Status=14\n.call : FTP.OnProgress - 2  g_Status=14\n");

    // Size: a burst of lines is written in pieces of the buffer's size.
    log.StartNewFile();
    // 25 + 90 + 13 = 128 characters, plus a newline makes 129 bytes per line. The loop logs lines
    // until the total passes FlushBytes, so at least one write must have happened, and the file
    // size must be a multiple of 129.
    const std::string line = ".call : FTP.OnProgress - " + std::string(90, '7') + "  g_Status=14";
    for (std::size_t written = 0; written <= EventLog::FlushBytes; written += line.size() + 1)
        log.LogLine(line);
    const std::string now = file();
    EXPECT_GE(now.size(), EventLog::FlushBytes);
    EXPECT_EQ(now.size() % (line.size() + 1), 0u) << "only whole lines";
}

TEST_F(EngineLog, FlushAndTheEndOfTheLogPutEveryLineOnDisk)
{
    log.LogLine(".log first");
    log.Flush();
    EXPECT_EQ(file(), ".log first\n");
    log.LogLine(".log dropped with the file");
    // StartNewFile empties the file and throws away the buffered line, so the Flush after it
    // writes nothing.
    log.StartNewFile();
    log.Flush();
    EXPECT_EQ(file(), "") << "emptying the file drops what waited for it";

    {
        // The destructor writes the lines still waiting, with no explicit Flush.
        EventLog shortLived{dir.file("short.log"), [] { return std::string(); }};
        shortLived.StartNewFile();
        shortLived.LogLine("Status : last words");
        shortLived.LogLine(".call ftp_Disconnect");
    }
    EXPECT_EQ(kivtest::readFile(dir.file("short.log")), "Status : last words\n.call ftp_Disconnect\n");
}

TEST_F(EngineLog, AProgramThatExitsWithoutUnwindingStillWritesItsLines)
{
    const std::string path = dir.file("exit.log");
    // The child process exits through std::exit. Exit handlers run, but the EventLog created with
    // new is never deleted.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Never destroyed: only the exit handler can write it.
        auto* leaked = new EventLog(path, [] { return std::string(); });
        leaked->StartNewFile();
        leaked->LogLine("Status : 226 Transfer complete.");
        leaked->LogLine(".call : FTP.OnRequestDone");
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(kivtest::readFile(path), "Status : 226 Transfer complete.\n.call : FTP.OnRequestDone\n");
}

TEST_F(EngineLog, PaneDropsItsFiftyOldestLinesOnceItHoldsMoreThanFourHundred)
{
    // Trimming is checked before a line is added. When more than 400 are held, the 50 oldest go
    // first: 401 held → 351, then the new line makes 352, with "Status : 51" at the front.
    for (int i = 1; i <= 400; ++i)
        log.LogLine("Status : " + std::to_string(i));
    log.LogLine("Status : 401");  // 400 held: not more than 400, nothing dropped
    EXPECT_EQ(log.Lines().size(), 401u);
    log.LogLine("Status : 402");  // 401 held: 50 go, then the line is added
    ASSERT_EQ(log.Lines().size(), 352u);
    EXPECT_EQ(log.Lines().front(), "Status : 51");
    EXPECT_EQ(log.Lines().back(), "Status : 402");
    // Trace lines never reach the pane, so they neither count toward the limit nor cause a trim.
    log.LogLine(".log trace lines never trim");
    EXPECT_EQ(log.Lines().size(), 352u);
}

TEST_F(EngineLog, UnwritableFileLosesLinesSilently)
{
    // The folder does not exist. The pane still shows the line, and the lines meant for the file
    // are dropped instead of kept.
    EventLog lost(dir.file("no-such-folder/session.log"), [] { return std::string(); });
    lost.LogLine("Status : still shown");
    lost.Flush();
    EXPECT_EQ(lost.Lines().back(), "Status : still shown");
    EXPECT_FALSE(lost.HasUnwrittenLines()) << "nothing piles up for a file that cannot be written";
}

TEST_F(EngineLog, SessionFileIsTheUsersAlone)
{
    // An older run may have left the file open to everybody.
    kivtest::writeFile(dir.file("session.log"), "old\n");
    ::chmod(dir.file("session.log").c_str(), 0644);
    // Under umask 022 a new file would get mode 0644. The test expects 0600 for both the rewritten
    // old file and the new one, so the log must set the mode itself. The old umask is restored
    // afterwards.
    const mode_t old = ::umask(022);
    log.StartNewFile();
    log.LogLine("Command : USER bob");
    EventLog fresh{dir.file("other.log"), [] { return std::string("bob"); }};
    fresh.LogLine("Command : USER bob");
    log.Flush();
    fresh.Flush();
    ::umask(old);
    for (const char* name : {"session.log", "other.log"}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    // StartNewFile replaced the "old" content that was there before.
    EXPECT_EQ(file(), "Command : USER bob\n");
}
