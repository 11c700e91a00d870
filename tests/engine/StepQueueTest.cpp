// The step queue and dispatcher, the status fields and the login steps that
// need no server (the recording client stands in for it).
#include "SessionFixture.h"

using engine::DialogResult;

namespace {
using Queue = std::vector<std::string>;
}

// PushStep puts a step at the front and AppendStep at the back: after A, pushing B gives B A,
// pushing C gives C B A, and appending D gives C B A D.
TEST_F(EngineSession, PushRunsBeforeEarlierStepsAppendAfterThem)
{
    s->AppendStep("A");
    s->PushStep("B");
    s->PushStep("C");
    s->AppendStep("D");
    EXPECT_EQ(queue(), (Queue{"C", "B", "A", "D"}));
}

TEST_F(EngineSession, NextTakesTheHeadAndTracesHowManyWereWaiting)
{
    s->AppendStep("PwdComplete");
    s->AppendStep("TryList");
    // A finished request takes the head of the queue; the trace gives how many steps waited before
    // it was taken (2) and the step's name, which leaves one step.
    s->FTPRequestDone(31, 0);
    EXPECT_TRUE(fileHasLine(".call : FTP.OnRequestDone"));
    EXPECT_TRUE(fileHasLine(".log : v_FTPNext(2)=PwdComplete"));
    EXPECT_EQ(queue(), (Queue{"TryList"}));
}

TEST_F(EngineSession, EveryStepTakenAndTheRestAfterThemPutTheLogOnDisk)
{
    auto onDisk = [this] { return kivtest::readFile(dir.file("session.log")); };
    // The progress line stays buffered until a step is taken, and then both lines reach the disk
    // together.
    pretendConnected();
    s->SetStatus(engine::gsUpload);
    bool abort = false;
    s->FTPProgress(20480, abort);
    EXPECT_EQ(onDisk().find("FTP.OnProgress"), std::string::npos) << "a progress line waits";
    // Not a step name, yet it is still taken and traced with a count of 1.
    s->AppendStep("Nothing such");
    s->v_FTPNext();
    EXPECT_EQ(onDisk(), ".call : FTP.OnProgress - 20480  g_Status=15\n.log : v_FTPNext(1)=Nothing such\n");

    s->FTPProgress(40960, abort);
    // Taking the empty queue also writes the pending progress line to disk.
    s->v_FTPNext();  // nothing waits: the engine rests
    EXPECT_EQ(s->g_Status, engine::gsIdle);
    EXPECT_NE(onDisk().find(".call : FTP.OnProgress - 40960  g_Status="), std::string::npos) << onDisk();
}

TEST_F(EngineSession, EmptyQueueMeansIdleAndStartsTheKeepAliveTimer)
{
    s->SetStatus(engine::gsList);
    s->v_FTPNext();
    EXPECT_EQ(s->g_Status, engine::gsIdle);
    // The text shown at rest differs between a disconnected session here and a connected one
    // below.
    EXPECT_EQ(s->StatusField(4), s->GetText(302) + ".");
    ASSERT_TRUE(s->KeepAliveRunning());
    // The keep-alive interval is a whole number of seconds between 20 and 39.
    EXPECT_GE(s->KeepAliveInterval(), 20000);
    EXPECT_LE(s->KeepAliveInterval(), 39000);
    EXPECT_EQ(s->KeepAliveInterval() % 1000, 0);

    pretendConnected();
    s->v_FTPNext();
    EXPECT_EQ(s->StatusField(4), s->GetText(301) + ".");

    // Taking a real step stops the timer again.
    s->AppendStep("PWD");
    s->v_FTPNext();
    EXPECT_FALSE(s->KeepAliveRunning());
}

TEST_F(EngineSession, DispatcherResetsStatusExceptForFiveSteps)
{
    struct Case {
        const char* step;
        bool keeps;
    } cases[] = {
        {"CwdComplete", true},   {"DownloadNext", true}, {"UploadNext", false},
        {"PWD", false},          {"PwdComplete", false},  {"TryList", false},
        {"CWD /pub", false},     {"LCWD /pub", false},   {"Download a", false},
        {"View /tmp/x", false},  {"View3 /tmp/x", false}, {"DeleteNext", false},   {"GetIndex", false},
        // Not step names: dropped without touching anything.
        {"cwd /pub", true},      {"CWD", true},          {"Frobnicate", true},    {"", true},
    };
    // Only a few steps keep the status; strings that are not step names, including a lower-case
    // "cwd" and a "CWD" without a folder, are dropped without touching it.
    for (const Case& c : cases) {
        s->SetStatus(engine::gsList);
        s->DispatchStep(c.step);
        EXPECT_EQ(s->g_Status, c.keeps ? engine::gsList : engine::gsIdle) << '"' << c.step << '"';
    }
    // These handlers change g_Status themselves; their trace line shows what
    // the dispatcher handed them.
    const struct {
        const char* step;
        const char* trace;
    } traced[] = {
        {"CheckDownload", ".call v_FTPCheckDownload  gc=0 gs=7"},
        {"CheckUpload", ".call v_FTPCheckUpload  gc=0 gs=7"},
        {"CMD NOOP", ".call v_FTPCustomExec - NOOP gc=0 gs=0"},
    };
    // These handlers set g_Status themselves; the traced gs value shows that the check steps
    // received the status unchanged while the custom command received it already reset.
    for (const auto& c : traced) {
        s->SetStatus(engine::gsList);
        s->DispatchStep(c.step);
        EXPECT_TRUE(fileHasLine(c.trace)) << c.step;
    }
}

// The unknown head is removed and the engine stops there: Connect stays queued, no request goes
// out and no keep-alive starts.
TEST_F(EngineSession, UnknownStepIsRemovedAndTheEngineStops)
{
    s->AppendStep("NoSuchStep");
    s->AppendStep("Connect");
    s->v_FTPNext();
    EXPECT_EQ(queue(), (Queue{"Connect"}));
    EXPECT_TRUE(ftp.requests.empty());
    EXPECT_FALSE(s->KeepAliveRunning());
}

TEST_F(EngineSession, UserStepSeesTheStatusOfTheFailedOpen)
{
    // "Connect" set 1 and pushed "User"; the open failed without a session.
    prefs.SetText("Host Name", "h1");
    // With no retries the failed open is final, so exactly one fatal line is logged and the queue
    // is emptied.
    prefs.SetNumber("Connection Retries", 0);
    s->SetStatus(engine::gsConnecting);
    s->AppendStep("User");
    s->v_FTPNext();
    EXPECT_TRUE(fileHasLine(".call v_FTPUser  gc=0 gs=1"));
    EXPECT_EQ(std::count(ui.logLines.begin(), ui.logLines.end(), "Fatal : Could not connect to h1: "), 1);
    EXPECT_EQ(s->g_Status, engine::gsIdle);
    EXPECT_TRUE(queue().empty());
}

TEST_F(EngineSession, SystStepReachesItsHandlerIdleAndMovesOnWhenDisconnected)
{
    // While disconnected SYST sends nothing and goes straight on to the next step; with an empty
    // queue that means idle with the keep-alive running.
    s->SetStatus(engine::gsCdUp);
    s->AppendStep("SYST");
    s->v_FTPNext();
    EXPECT_EQ(s->g_Status, engine::gsIdle);
    EXPECT_TRUE(ftp.requests.empty());
    EXPECT_TRUE(s->KeepAliveRunning());  // it took the next step: the empty queue
}

TEST_F(EngineSession, TaskbarTitleFollowsTheOperationWhileConnected)
{
    struct Case {
        engine::EngineStatus status;
        const char* text;
    } cases[] = {
        {engine::gsConnecting, "Connecting"}, {engine::gsPassOrSyst, "Connecting"},
        {engine::gsDisconnecting, "Disconnecting"}, {engine::gsCwd, "Changing folder"},
        {engine::gsLCwd, "Changing folder"}, {engine::gsMkd, "Creating folder"},
        {engine::gsDelete, "Deleting"}, {engine::gsRename, "Renaming"},
        {engine::gsDownload, "Downloading"}, {engine::gsUpload, "Uploading"},
        {engine::gsUserCommand, "Running command"}, {engine::gsIdle, "Connected"},
        {engine::gsList, "Connected"}, {engine::gsCdUp, "Connected"},
    };
    // The title follows field 4 only while connected; several statuses share one title, such as
    // connecting and password or SYST.
    pretendConnected();
    for (const Case& c : cases) {
        s->SetStatus(c.status);
        s->SetStatusField(4, "x", true);
        EXPECT_EQ(ui.taskbarTitles.back(), std::string(c.text) + " - KivFTP 1.0") << c.status;
    }
    const std::size_t titles = ui.taskbarTitles.size();
    // Setting field 3, or field 4 while disconnected, adds no title.
    s->SetStatusField(3, "y", true);  // other fields leave the title alone
    s->g_Connected = false;
    s->SetStatusField(4, "z", true);
    EXPECT_EQ(ui.taskbarTitles.size(), titles);
}

TEST_F(EngineSession, StatusTextClearsTheProgressFields)
{
    for (int i = 0; i < 4; ++i)
        s->SetStatusField(i, "old", false);
    // Status text wipes fields 0 to 3 and goes into field 4; ClearStatusFields empties field 4 as
    // well.
    s->SetStatusText("Working");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->StatusField(i), "");
    EXPECT_EQ(s->StatusField(4), "Working");
    s->ClearStatusFields();
    EXPECT_EQ(s->StatusField(4), "");
}

TEST_F(EngineSession, KeepAliveSwitchesTheTransferTypeOnlyWhenAskedFor)
{
    pretendConnected();
    // With the "Keep Alive" flag off the timer sends nothing; with it on and ASCII mode it sends
    // one TypeSet I, switches to binary and enters the type status.
    s->OnKeepAliveTimer();
    EXPECT_TRUE(ftp.requests.empty()) << "\"Keep Alive\" is off";

    prefs.SetFlag("Keep Alive", true);
    s->g_BinaryMode = false;
    s->OnKeepAliveTimer();
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"TypeSet I"});
    EXPECT_EQ(s->g_Status, engine::gsType);
    EXPECT_TRUE(s->g_BinaryMode);
    EXPECT_TRUE(fileHasLine(".call v_FTPType - 1 gc=1 gs=0"));

    s->SetStatus(engine::gsCwd);  // busy: no keep-alive
    s->OnKeepAliveTimer();
    EXPECT_EQ(ftp.requests.size(), 1u);
}

// The open uses the host and port from the preferences, turns the display-file flag on and queues
// User to follow it.
TEST_F(EngineSession, ConnectStepOpensTheHostOrTheProxy)
{
    prefs.SetText("Host Name", "h1.example");
    prefs.SetNumber("Host Port", 2121);
    s->AppendStep("Connect");
    s->v_FTPNext();
    EXPECT_TRUE(fileHasLine(".call ftp_connect  gc=0 gs=0"));
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Open h1.example:2121"});
    EXPECT_TRUE(ftp.displayFile);
    EXPECT_EQ(s->g_Status, engine::gsConnecting);
    EXPECT_EQ(queue(), (Queue{"User"}));

    // Busy and not connected: the step does nothing.
    s->ftp_connect();
    EXPECT_EQ(ftp.requests.size(), 1u);

    s->g_StepQueue.clear();
    prefs.SetFlag("Use Proxy", true);
    prefs.SetText("Proxy", "proxy.example");
    prefs.SetNumber("Proxy Port", 81);
    s->SetStatus(engine::gsIdle);
    s->ftp_connect();
    EXPECT_EQ(ftp.requests.back(), "Open proxy.example:81");
}

// The SOCKS proxy is a setting of its own: handed to the client before every
// open, whatever the FTP proxy switch says, and its password is never logged.
TEST_F(EngineSession, ConnectStepHandsTheSocksProxyOver)
{
    prefs.SetText("Host Name", "h1.example");
    prefs.SetNumber("Socks Type", engine::SocksProxy::Socks5);
    prefs.SetText("Socks Host", "socks.example");
    prefs.SetNumber("Socks Port", 1081);
    prefs.SetText("Socks User", "sam");
    prefs.SetText("Socks Password", "open sesame");
    // The SOCKS settings go out whether or not the FTP proxy is on, and always before the open;
    // the port is passed as text.
    for (bool ftpProxy : {false, true}) {
        SCOPED_TRACE(ftpProxy ? "with the FTP proxy" : "alone");
        prefs.SetFlag("Use Proxy", ftpProxy);
        s->g_StepQueue.clear();
        s->SetStatus(engine::gsIdle);
        const std::size_t before = ftp.requests.size();
        s->ftp_connect();
        ASSERT_EQ(ftp.requests.size(), before + 1);
        EXPECT_EQ(ftp.socksSetAfterRequests, before);  // set before the open
        EXPECT_EQ(ftp.socks.type, engine::SocksProxy::Socks5);
        EXPECT_EQ(ftp.socks.host, "socks.example");
        EXPECT_EQ(ftp.socks.port, "1081");
        EXPECT_EQ(ftp.socks.user, "sam");
        EXPECT_EQ(ftp.socks.password, "open sesame");
    }
    // The session file names the SOCKS host and port but never contains the password.
    EXPECT_NE(sessionFile().find("socks.example:1081"), std::string::npos);
    EXPECT_EQ(sessionFile().find("sesame"), std::string::npos);

    // Switched off, or without a host: a direct connection.
    for (auto [type, host] : {std::pair<int, const char*>{engine::SocksProxy::None, "socks.example"},
                              {engine::SocksProxy::Socks4, ""}}) {
        prefs.SetNumber("Socks Type", type);
        prefs.SetText("Socks Host", host);
        s->g_StepQueue.clear();
        s->SetStatus(engine::gsIdle);
        s->ftp_connect();
        EXPECT_EQ(ftp.socks.type, engine::SocksProxy::None);
        EXPECT_EQ(ftp.socks.host, "");
    }
}

// Connecting while connected quits first and queues CheckConnect ahead of a fresh Connect,
// clearing the remote pane once.
TEST_F(EngineSession, ConnectWhileConnectedReconnectsThroughQuit)
{
    pretendConnected();
    s->ftp_connect();
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Quit"});
    EXPECT_EQ(queue(), (Queue{"CheckConnect", "Connect"}));
    EXPECT_FALSE(s->g_Connected);
    EXPECT_EQ(s->g_Status, engine::gsDisconnecting);
    EXPECT_TRUE(fileHasLine(".call ftp_Disconnect  gc=1 gs=0"));
    EXPECT_TRUE(fileHasLine(".call ftp_Disconnect"));
    EXPECT_EQ(ui.remotePaneClears, 1);
}

TEST_F(EngineSession, CheckSystChoosesTheListingStyleAndTheStartFolder)
{
    struct Case {
        const char* reply;
        int type;
        const char* trace;
    } cases[] = {
        {"215 Windows_NT", 2, ".log SYST=\"windows\""},
        {"215 UNIX Type: L8", 1, ".log SYST=\"unix ty\""},
        {"215 WINDOWS", 2, ".log SYST=\"windows\""},
        {"500 what?", 1, ".log SYST=\"what?\""},
        {"215", 1, ".log SYST=\"\""},
    };
    // The trace quotes the reply after its first four characters, lower-cased and cut to seven:
    // "215 UNIX Type: L8" gives "unix ty". Only a text starting with "windows" selects type 2; any
    // other reply, an error included, gives 1.
    for (const Case& c : cases) {
        ftp.lastResponse = c.reply;
        s->g_StepQueue.clear();
        s->v_FTPCheckSyst();
        EXPECT_EQ(s->g_SystemType, c.type) << c.reply;
        EXPECT_TRUE(fileHasLine(c.trace)) << c.trace;
    }
}

TEST_F(EngineSession, ConnectingWhileConnectedAsksFirst)
{
    // Answering No leaves the session, the requests and the queue untouched; Yes quits and queues
    // CheckConnect then v_Connect.
    pretendConnected();
    ui.yesNoAnswers = {DialogResult::No};
    s->v_Connect();
    ASSERT_EQ(ui.yesNoAsked.size(), 1u);
    EXPECT_EQ(ui.yesNoAsked[0].message, s->GetText(369));
    EXPECT_EQ(ui.yesNoAsked[0].caption, s->GetText(368));
    EXPECT_TRUE(s->g_Connected);
    EXPECT_TRUE(ftp.requests.empty());
    EXPECT_TRUE(queue().empty());

    ui.yesNoAnswers = {DialogResult::Yes};
    s->v_Connect();
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Quit"});
    EXPECT_EQ(queue(), (Queue{"CheckConnect", "v_Connect"}));
    EXPECT_FALSE(s->g_Connected);
}

TEST_F(EngineSession, ResetSessionAbortsARunningRequestAndEmptiesTheTransferQueue)
{
    // A reset during a transfer aborts it through SynchronizeAbort before quitting, empties both
    // queues and refreshes the queue view once.
    pretendConnected();
    s->SetStatus(engine::gsDownload);
    s->TransferQueue = {engine::QueueItem{"item", 'd', false, "/tmp/item"}};
    s->dl = {{"line", 0}};
    s->ResetSession();
    EXPECT_EQ(ftp.requests, (std::vector<std::string>{"Abort", "Quit"}));
    EXPECT_TRUE(s->TransferQueue.empty());
    EXPECT_TRUE(s->dl.empty());
    EXPECT_EQ(ui.queueViewUpdates, 1);
    EXPECT_FALSE(s->g_Connected);
    EXPECT_EQ(ui.captions.back(), "KivFTP 1.0 [Not connected]");
    EXPECT_EQ(ui.taskbarTitles.back(), "Not connected - KivFTP 1.0");
}

TEST_F(EngineSession, CaptionNamesTheSiteAndFolderWhileConnected)
{
    struct Case {
        const char* dir;
        const char* caption;
    } cases[] = {
        {"/pub/linux", "KivFTP 1.0 [Home/pub/linux]"},
        {"pub", "KivFTP 1.0 [Home/pub]"},
        {"/", "KivFTP 1.0 [Home]"},
        {"", "KivFTP 1.0 [Home]"},
    };
    // The caption joins the host label and the remote folder; a folder without a leading slash
    // gets one, and "/" or an empty folder shows the label alone.
    prefs.SetText("Host Label", "Home");
    pretendConnected();
    for (const Case& c : cases) {
        s->g_RemoteDir = c.dir;
        s->UpdateCaption();
        EXPECT_EQ(ui.captions.back(), c.caption);
    }
}

TEST_F(EngineSession, SessionLostWhileUpEmptiesTheTransferQueue)
{
    // When the session drops mid-download the engine logs the resting status, then reports the
    // current file as incomplete in the log and in an error.
    pretendConnected();
    s->SetStatus(engine::gsDownload);
    s->TransferQueue = {engine::QueueItem{"a", 'D', false, "/tmp/a"}, engine::QueueItem{"b", 'd', false, "/tmp/b"}};
    s->g_CurRemote = "a";
    s->FTPSessionClosed(10054);
    EXPECT_TRUE(fileHasLine(".call : FTP.OnSessionClosed - 10054  g_Status=14"));
    ASSERT_GE(ui.logLines.size(), 2u);
    EXPECT_EQ(ui.logLines[ui.logLines.size() - 2], "Status : " + s->GetText(302));
    // Without reconnection (the default) the user learns what is incomplete.
    EXPECT_EQ(ui.logLines.back(), "Error : a is incomplete: the connection was lost. F5 resumes it");
    EXPECT_EQ(ui.errors, (std::vector<std::string>{"a is incomplete: the connection was lost. F5 resumes it"}));
    EXPECT_FALSE(s->g_Connected);
    // The status stays at download for the pending check step, while the transfer queue is emptied
    // and the local pane refreshed once.
    EXPECT_EQ(s->g_Status, engine::gsDownload);  // the pending check step judges it
    EXPECT_TRUE(s->TransferQueue.empty());
    EXPECT_EQ(ui.localRefreshes, 1);
}

TEST_F(EngineSession, ClientEventsLeaveTheirTraceLines)
{
    bool flag = false;
    s->FTPResponse();
    s->FTPReadyToTransmit(flag);
    ftp.state = 8;
    s->FTPStateChange();
    s->FTPBgException("boom", flag);
    s->FTPDisplay("< 200 fine");
    // The background-exception event sets the flag it is given to true.
    EXPECT_TRUE(flag) << "the component may close";
    for (const char* line : {".call : FTP.OnResponse", ".call : FTP.OnReadyTransmit",
                             ".call : FTP.OnStateChange - 8", ".call : FTP.OnBgException - boom"})
        EXPECT_TRUE(fileHasLine(line)) << line;
    EXPECT_EQ(ui.logLines.back(), "Status : 200 fine");
}

TEST_F(EngineSession, SessionFileIsEmptiedWhenTheEngineStarts)
{
    s->LogLine("Status : from the last run");
    // A new engine empties the session file left by the one before it.
    s.reset();
    s = std::make_unique<engine::Session>(ftp, ui, prefs);
    EXPECT_EQ(sessionFile(), "");
}

TEST_F(EngineSession, StopRequestTakesEffectAtTheNextProgressEvent)
{
    bool abort = false;
    s->SetStatus(engine::gsDownload);
    s->ListBytes = 0;
    // A progress event during a download raises ListBytes from 0 to 1.
    s->FTPProgress(1514, abort);
    EXPECT_FALSE(abort);
    EXPECT_EQ(s->ListBytes, 1);
    EXPECT_TRUE(fileHasLine(".call : FTP.OnProgress - 1514  g_Status=14"));

    // With a stop requested the next progress event sets abort, rests the engine and clears dl
    // without counting the event.
    s->g_AbortRequested = true;
    s->dl = {{"x", 0}};
    s->FTPProgress(3028, abort);
    EXPECT_TRUE(abort);
    EXPECT_EQ(s->g_Status, engine::gsIdle);
    EXPECT_TRUE(s->dl.empty());
    EXPECT_EQ(s->ListBytes, 1);
}

// A failed open names its cause; a name the resolver does not know is not
// tried again, and only the last attempt is reported to the user.
TEST_F(EngineSession, AFailedOpenNamesItsCause)
{
    struct Case {
        int error;
        std::string reply;
        std::string named;
        bool triedAgain;
    };
    const Case cases[] = {
        {10061, "500 Connection refused (Winsock error #10061)", "Could not connect to h1: the connection was refused", true},
        {10060, "500 Connection timed out (Winsock error #10060)", "Could not connect to h1: the connection timed out", true},
        {11001, "500 Host not found (Winsock error #11001)", "Could not connect to h1: the name was not found", false},
        {10051, "500 Network is unreachable (Winsock error #10051)",
         "Could not connect to h1: 500 Network is unreachable (Winsock error #10051)", true},
        {421, "421 Too many users", "Could not connect to h1: 421 Too many users", true},
    };
    prefs.SetText("Host Name", "h1");
    // With one retry, attempt 0 of a failure that may be retried opens again at once and shows no
    // error; attempt 1, or a name that was not found, shows the error. Each attempt logs its own
    // fatal line.
    prefs.SetNumber("Connection Retries", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        for (int attempt = 0; attempt < 2; ++attempt) {
            ui.errors.clear();
            ftp.requests.clear();
            s->g_ConnectAttempts = attempt;
            s->g_StepQueue.clear();
            s->SetStatus(engine::gsIdle);
            ftp.lastResponse = c.reply;
            ftp.statusCode = std::stoi(c.reply.substr(0, 3));
            s->ftp_connect();  // the open the client then reports as failed
            s->FTPRequestDone(0, c.error);
            EXPECT_EQ(ui.logLines.back(), "Fatal : " + c.named);
            const bool again = c.triedAgain && attempt == 0;
            // Another attempt opens at once.
            EXPECT_EQ(std::count_if(ftp.requests.begin(), ftp.requests.end(),
                                    [](const std::string& r) { return r.rfind("Open", 0) == 0; }),
                      again ? 2 : 1);
            EXPECT_EQ(ui.errors, again ? std::vector<std::string>{} : std::vector<std::string>{c.named});
        }
    }
}
