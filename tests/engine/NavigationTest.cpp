// Navigation, listing and progress handlers driven through a recording client:
// the decisions that need no server.
#include "SessionFixture.h"

#include "listings/PaneItem.h"


namespace {

// Fixture over the recording client. Each listing piece the client hands over is forwarded to the
// session's FTPDisplayFile, so ftp.listingData reaches the pane much as a real data connection
// would deliver it.
struct Nav : EngineSession {
    Nav()
    {
        // lineEnded tells whether the piece closed a line, which lets the session join pieces cut
        // mid-line.
        ftp.onDisplayFile = [this](const std::string& piece, bool lineEnded) { s->FTPDisplayFile(piece, lineEnded); };
    }
};

// Ends the running request the way the client does.
void requestDone(engine::Session& s) { s.FTPRequestDone(0, 0); }

// Three UNIX LIST lines: a folder, a file and a link with an absolute target. The pane reorders
// them as docs, pub, notes.txt.
const char* const UnixListing =
    "drwxr-xr-x 2 u g 4096 Jan  5 10:15 docs\r\n"
    "-rw-r--r-- 1 u g 1200 Jan  5 10:15 notes.txt\r\n"
    "lrwxrwxrwx 1 u g    4 Jan  5 10:15 pub -> /pub\r\n";

}  // namespace

// With g_BinaryMode set, v_FTPList requests TypeSet A first and issues Dir only after that request
// is done. The second requestDone ends the listing. Once the type is ASCII, a listing goes
// straight to Dir.
TEST_F(Nav, ListingSwitchesToAsciiOnlyWhenTheTypeIsBinary)
{
    pretendConnected();
    s->g_BinaryMode = true;
    s->v_FTPList();
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"TypeSet A"});
    requestDone(*s);
    EXPECT_EQ(ftp.requests.back(), "Dir");
    EXPECT_EQ(s->g_Status, engine::gsList);
    requestDone(*s);  // ListComplete

    ftp.requests.clear();
    s->v_FTPList();
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Dir"}) << "already ASCII: no TYPE";
}

// Advances the step chain one requestDone at a time. v_FTPNext issues Cwd and queues CwdComplete;
// reply 250 queues PwdComplete and TryList; the 257 reply with "/docs" leads through TryList to
// Dir; 226 ends the listing. The engine is then idle with an empty queue.
TEST_F(Nav, ChangeOfFolderRunsCwdPwdTryListListInOrder)
{
    pretendConnected();
    ftp.statusCode = 250;
    s->PushStep("CWD docs");
    s->v_FTPNext();
    EXPECT_EQ(s->g_CwdTarget, "docs");
    EXPECT_EQ(s->g_Status, engine::gsCwd);
    EXPECT_EQ(queue(), std::vector<std::string>{"CwdComplete"});
    requestDone(*s);
    EXPECT_EQ(queue(), (std::vector<std::string>{"PwdComplete", "TryList"}));
    ftp.dirResult = "/docs";
    ftp.statusCode = 257;
    ftp.listingData = UnixListing;
    requestDone(*s);  // PwdComplete, TryList, LIST, LIST2
    ftp.statusCode = 226;
    requestDone(*s);  // the Dir request ends
    EXPECT_EQ(ftp.requests, (std::vector<std::string>{"Cwd docs", "Pwd", "Dir"}));
    EXPECT_EQ(s->g_RemoteDir, "/docs");
    // Folders come first, with the link to a folder sorted among them, then the files.
    ASSERT_EQ(s->RemotePane.count(), 3);
    EXPECT_EQ(s->RemotePane.PaneItemName(0), "docs");
    EXPECT_EQ(s->RemotePane.PaneItemName(1), "pub") << "a link shows its own name";
    EXPECT_EQ(s->RemotePane.PaneItemKind(1), 0) << "a link to a folder is a folder";
    EXPECT_EQ(s->RemotePane.PaneItemName(2), "notes.txt");
    EXPECT_EQ(s->FolderBox.items(), std::vector<std::string>{"/docs"});
    EXPECT_TRUE(s->FolderBox.upEnabled());
    EXPECT_EQ(ui.paneChanges, std::vector<int>{2});
    EXPECT_EQ(s->g_Status, engine::gsIdle);
    EXPECT_TRUE(s->g_StepQueue.empty());
    EXPECT_TRUE(s->ListingEnded());
}

// Each row runs a single CWD-type step, answers it with the row's reply and checks which request
// follows. A listing is loaded first so that "pub -> /pub" exists as a link when the last row's
// CWD is refused.
TEST_F(Nav, CwdCompleteShowsTheServersFolderUnlessAPlainCwdWasRefused)
{
    // nextRequest is compared with the first word of the last request sent.
    struct Row {
        const char* step;
        int reply;
        const char* nextRequest;  // what follows the CWD; "" for nothing
        const char* why;
    };
    const Row rows[] = {
        {"CWD docs", 250, "Pwd", "entered: PWD"},
        {"CWD docs", 550, "", "refused folder: the pane stays"},
        {"CWD docs", 421, "Pwd", "other refusal: show where the server is"},
        {"LCWD /nope", 550, "Pwd", "a start folder that fails shows the server's folder"},
        {"CWD pub -> /pub", 550, "Get", "a link the server will not enter is fetched as a file"},
    };
    // The listing shows "pub -> /pub" as a link.
    pretendConnected();
    ftp.listingData = UnixListing;
    s->v_FTPList();
    ftp.statusCode = 226;
    requestDone(*s);
    // pretendConnected, the cleared request list and the cleared queue reset the state between
    // rows. The link row comes last, and its Get sets the hostFile checked after the loop.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        pretendConnected();
        ftp.requests.clear();
        s->g_StepQueue.clear();
        s->PushStep(r.step);
        s->v_FTPNext();
        ftp.statusCode = r.reply;
        requestDone(*s);
        ASSERT_FALSE(ftp.requests.empty());
        const std::string last = ftp.requests.back();
        // An empty nextRequest means the CWD alone was sent.
        if (*r.nextRequest == '\0') {
            EXPECT_EQ(ftp.requests.size(), 1u) << last;
            EXPECT_EQ(s->g_Status, engine::gsIdle) << "the engine does not stay busy";
        } else {
            EXPECT_EQ(last.substr(0, last.find(' ')), r.nextRequest);
        }
    }
    EXPECT_EQ(ftp.hostFile, "pub") << "the link's own name is downloaded";
}

// The work an address queues behind its start folder (the probe and the
// download of its file) belongs to that folder: refused, it is dropped, and
// only the pane shows where the server is. Other steps wait as before.
TEST_F(Nav, RefusedStartFolderDropsTheWorkQueuedForIt)
{
    // Replies 550 and 421 both count as a refused start folder; only 250 lets the queued work
    // stay.
    const struct {
        int reply;
        bool dropped;
    } rows[] = {{550, true}, {421, true}, {250, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.reply);
        pretendConnected();
        ftp.requests.clear();
        ui.logLines.clear();
        s->RefusedFolder.clear();
        // The queue models an address: the start folder, then a CWD and a download meant for
        // inside it, then an unrelated NOOP that must survive in every row.
        s->g_StepQueue = {"LCWD /nosuchdir/", "CWD readme.txt", "Download readme.txt", "CMD NOOP"};
        s->v_FTPNext();
        ftp.statusCode = r.reply;
        // lastResponse feeds both RefusedFolder and the error log line, for example "550 Reply.".
        ftp.lastResponse = std::to_string(r.reply) + " Reply.";
        requestDone(*s);
        EXPECT_EQ(ftp.requests.back(), "Pwd") << "the pane shows where the server is";
        const bool cwdWaits = std::find(s->g_StepQueue.begin(), s->g_StepQueue.end(), "CWD readme.txt") !=
                              s->g_StepQueue.end();
        const bool downloadWaits = std::find(s->g_StepQueue.begin(), s->g_StepQueue.end(),
                                             "Download readme.txt") != s->g_StepQueue.end();
        EXPECT_EQ(cwdWaits, !r.dropped);
        EXPECT_EQ(downloadWaits, !r.dropped);
        EXPECT_EQ(s->g_StepQueue.back(), "CMD NOOP");
        if (r.dropped) {
            // RefusedFolder joins the folder and the server's reply, for example "/nosuchdir/: 550
            // Reply.".
            EXPECT_EQ(s->RefusedFolder, "/nosuchdir/: " + ftp.lastResponse);
            EXPECT_NE(std::find(ui.logLines.begin(), ui.logLines.end(),
                                "Error : Could not enter the folder /nosuchdir/ (" + ftp.lastResponse +
                                    "): nothing queued for it runs elsewhere"),
                      ui.logLines.end());
        } else {
            EXPECT_TRUE(s->RefusedFolder.empty());
        }
    }
}

// v_FTPCwd sends nothing for a name containing CR LF and stays idle, so no second command can ride
// inside the name. Through v_FTPLCwd, the same kind of name is handled like a refused start folder
// and falls through to Pwd.
TEST_F(Nav, FolderNamesWithLineBreaksAreNeverSent)
{
    pretendConnected();
    s->v_FTPCwd("a\r\nDELE x");
    EXPECT_TRUE(ftp.requests.empty());
    EXPECT_EQ(s->g_Status, engine::gsIdle);
    // As a start folder it behaves like one the server refused.
    s->v_FTPLCwd(std::string("a\nb", 3));
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Pwd"});
}

// A complete listing (226) is cached, while a failed transfer (426) and a user stop ending in 226
// are not. In every row the pane still shows the three entries.
TEST_F(Nav, OnlyAWholeListingIsCached)
{
    struct Row {
        int reply;
        bool stopped;
        bool cached;
    };
    const Row rows[] = {{226, false, true}, {426, false, false}, {226, true, false}};
    int port = 2100;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reply);
        pretendConnected();
        prefs.SetNumber("Host Port", ++port);  // a key of its own per row
        s->g_RemoteDir = "/d";
        ftp.listingData = UnixListing;
        s->v_FTPList();
        s->g_AbortRequested = r.stopped;
        ftp.statusCode = r.reply;
        requestDone(*s);
        EXPECT_EQ(s->RemotePane.count(), 3) << "what arrived is shown in any case";
        // The lookup uses the same host, port, user and folder that the listing was made under.
        EXPECT_EQ(s->ListingCacheFiles().FindListingInCache(prefs.Text("Host Name"), port, prefs.Text("User"), "/d")
                      .has_value(),
                  r.cached);
    }
}

// However the reads of the data connection cut the listing, the entries are
// the same.
TEST_F(Nav, ListingDoesNotDependOnHowTheReadsCutIt)
{
    // Builds a leading "total" line, 40 entries, a link and a final line with no line end. Every
    // third entry is a folder and every fifth has blanks; for example, i = 5 gives a file of 185
    // bytes named "name 5 with blanks". That makes 42 entries, so the total line yields none.
    std::string listing = "total 12\r\n";
    for (int i = 0; i < 40; ++i)
        listing += std::string(i % 3 == 0 ? "d" : "-") + "rw-r--r-- 1 owner group " + std::to_string(i * 37) +
                   " Jan  5 10:15 name " + std::to_string(i) + (i % 5 == 0 ? " with blanks" : "") + "\r\n";
    listing += "lrwxrwxrwx 1 o g 4 Jan  5 10:15 up -> ..\r\n-rw-r--r-- 1 o g 9 Jan  5 10:15 last";  // no line end

    // Runs one listing with the client handing over readSize bytes per piece, and returns each
    // item's text and kind.
    auto entries = [&](std::size_t readSize) {
        pretendConnected();
        ftp.listingData = listing;
        ftp.listingRead = readSize;
        s->v_FTPList();
        ftp.statusCode = 226;
        requestDone(*s);
        std::vector<std::string> out;
        for (const kiv::PaneItem& item : s->RemotePane.items())
            out.push_back(kiv::PaneItemText(item) + "|" + std::to_string(item.kind));
        return out;
    };
    const std::vector<std::string> whole = entries(listing.size());
    ASSERT_EQ(whole.size(), 42u);
    // Small sizes split CR from LF and cut inside every line; larger sizes cut fewer lines. All
    // must match the listing read in one piece.
    for (std::size_t readSize : {1, 2, 3, 9, 10, 11, 64, 2048}) {
        SCOPED_TRACE(readSize);
        EXPECT_EQ(entries(readSize), whole);
    }
}

// After one real listing of /docs, v_FTPTryList refills the cleared pane from the cache without
// any request. It sets g_ListFromCache and logs the cache status line, which ends in ')'.
TEST_F(Nav, CachedFolderIsShownWithoutACommandAndLogsTheCacheLine)
{
    pretendConnected();
    s->g_RemoteDir = "/docs";
    ftp.listingData = UnixListing;
    s->v_FTPList();
    ftp.statusCode = 226;
    requestDone(*s);

    ftp.requests.clear();
    s->RemotePane.clear();
    s->v_FTPTryList();
    EXPECT_TRUE(ftp.requests.empty());
    EXPECT_EQ(s->RemotePane.count(), 3);
    EXPECT_TRUE(s->g_ListFromCache);
    ASSERT_FALSE(ui.logLines.empty());
    const std::string cacheLine = *std::find_if(ui.logLines.begin(), ui.logLines.end(), [&](const std::string& l) {
        return l.rfind("Status : 220 " + s->GetText(321), 0) == 0;
    });
    EXPECT_EQ(cacheLine.back(), ')');

    // The console's listings and a cleared cache flag both go to the server.
    s->SetListingsFromServerOnly(true);
    s->v_FTPTryList();
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Dir"});
}

// Seconds are shown as H:MM:SS with unpadded hours: 3725 s is 1 h 2 min 5 s, giving "1:02:05". A
// negative value shows as zero.
TEST_F(Nav, DurationTexts)
{
    const std::pair<long long, const char*> rows[] = {
        {0, "0:00:00"}, {75, "0:01:15"}, {3725, "1:02:05"}, {36000, "10:00:00"}, {-3, "0:00:00"}};
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(engine::Session::DurationText(seconds), text) << seconds;
}

TEST_F(Nav, TransferProgressFigures)
{
    // The rate is bytes / elapsed, truncated. At 10000 B/s or more it is shown in KB/s, dividing
    // by 1024: 60000 / 5 = 12000 gives "11 KB/s", while 8000 stays in bytes. Time left is the
    // remaining bytes / rate, truncated: 40000 / 12000 gives 3 s. The last row leaves 6275 bytes
    // at 1 B/s, which is 1:44:35.
    struct Row {
        int elapsed;
        long long bytes, expected;
        const char *elapsedText, *left, *rate;
    };
    // Empty texts: the field keeps what it had (empty here).
    const Row rows[] = {
        {5, 60000, 100000, "0:00:05 elapsed", "0:00:03 left", "11 KB/s"},
        {5, 40000, 100000, "0:00:05 elapsed", "0:00:07 left", "8000 bytes/s"},
        {5, 50000, 100000, "0:00:05 elapsed", "0:00:05 left", "9 KB/s"},     // exactly 10000 B/s
        {0, 5000, 100000, "0:00:00 elapsed", "", ""},                          // no rate in the first second
        {4, 6000, 5000, "0:00:04 elapsed", "", "1500 bytes/s"},               // more than expected
        {3725, 3725, 10000, "1:02:05 elapsed", "1:44:35 left", "1 bytes/s"},
    };
    const QDateTime start(QDate(2026, 12, 31), QTime(23, 59, 50));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        // A fresh Session for each row, so the second counter and the rate history start over.
        s = std::make_unique<engine::Session>(ftp, ui, prefs);
        ui.statusFields.clear();
        s->Now = [&] { return start.addSecs(r.elapsed); };  // runs past midnight and the year
        s->SetStatus(engine::gsDownload);
        s->g_StartTime = start;
        // With g_LastSecond at -1, the first call counts as a new second, so even the elapsed-0
        // row writes the elapsed field.
        s->g_LastSecond = -1;
        s->g_ExpectedBytes = static_cast<int>(r.expected);
        ftp.byteCount = r.bytes;
        bool abort = false;
        s->FTPProgress(static_cast<int>(r.bytes), abort);
        EXPECT_FALSE(abort);
        EXPECT_EQ(ui.statusFields[0], std::to_string(r.bytes));
        EXPECT_EQ(ui.statusFields[1], r.elapsedText);
        EXPECT_EQ(ui.statusFields[2], r.left);
        EXPECT_EQ(ui.statusFields[3], r.rate);
    }
}

// Figures change once per second: a second call in the same second leaves the byte field at 2000.
// ListBytes still counts every call, going 2, then 3.
TEST_F(Nav, ProgressWithinTheSameSecondOnlyCounts)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0));
    int elapsed = 2;
    s->Now = [&] { return start.addSecs(elapsed); };
    s->SetStatus(engine::gsUpload);
    s->g_StartTime = start;
    s->g_ExpectedBytes = 100000;
    bool abort = false;
    ftp.byteCount = 2000;
    s->FTPProgress(2000, abort);
    ASSERT_EQ(ui.statusFields[0], "2000");
    ftp.byteCount = 4000;
    s->FTPProgress(4000, abort);
    EXPECT_EQ(ui.statusFields[0], "2000") << "same second: the bar is left alone";
    EXPECT_EQ(s->ListBytes, 2);
    elapsed = 3;
    s->FTPProgress(4000, abort);
    EXPECT_EQ(ui.statusFields[0], "4000");
    EXPECT_EQ(s->ListBytes, 3);
}

// An upload's first second fills the socket buffers at memory speed; after
// that the line's own pace shows. The rate and the time left follow the last
// five seconds, so the burst leaves the figures once it is five seconds old.
TEST_F(Nav, RateAndTimeLeftFollowTheLastSeconds)
{
    struct Row {
        int elapsed;
        long long bytes;
        const char *left, *rate;
    };
    // The rate is the bytes gained over at most the last five seconds, divided by the seconds
    // covered. At 6 s the window starts at second 1: (9000000 - 4000000) / 5 = 1000000 B/s, shown
    // as 976 KB/s, with 1000000 bytes left taking 1 s.
    const Row rows[] = {
        {1, 4000000, "0:00:01 left", "3906 KB/s"},  // the burst: all the start can show
        {2, 5000000, "0:00:02 left", "2441 KB/s"},
        {5, 8000000, "0:00:01 left", "1562 KB/s"},
        {6, 9000000, "0:00:01 left", "976 KB/s"},   // from second 1 on: 5 MB in 5 s
        {7, 10000000, "0:00:00 left", "976 KB/s"},
    };
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0));
    int elapsed = 0;
    s->Now = [&] { return start.addSecs(elapsed); };
    s->SetStatus(engine::gsUpload);
    s->g_StartTime = start;
    s->g_ExpectedBytes = 10000000;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.elapsed);
        elapsed = r.elapsed;
        ftp.byteCount = r.bytes;
        bool abort = false;
        // The rate and time left follow ftp.byteCount; the constant argument does not drive them.
        s->FTPProgress(1514, abort);
        EXPECT_EQ(ui.statusFields[2], r.left);
        EXPECT_EQ(ui.statusFields[3], r.rate);
    }
}

// A stop requested during a listing is seen at the next progress call. That call sets abort and
// returns the engine to idle, yet the lines already received are shown when the request ends.
TEST_F(Nav, StopDuringAListingEndsItAtTheNextBlock)
{
    pretendConnected();
    ftp.listingData = UnixListing;
    s->v_FTPList();
    bool abort = false;
    s->FTPProgress(0, abort);
    EXPECT_FALSE(abort);
    s->g_AbortRequested = true;
    s->FTPProgress(100, abort);
    EXPECT_TRUE(abort);
    EXPECT_EQ(s->g_Status, engine::gsIdle);
    ftp.statusCode = 226;
    requestDone(*s);
    EXPECT_EQ(s->RemotePane.count(), 3) << "ListComplete still shows what came";
}

// Update adds each folder once and selects it, so revisiting "/a" selects index 1 without a
// duplicate. The up button is off at "/" and on at "/a". Update("") falls back to the typed text,
// and Clear empties the box and disables it.
TEST_F(Nav, FolderBoxKeepsItsHistory)
{
    engine::RemoteFolderBox box;
    box.Update("/");
    EXPECT_FALSE(box.upEnabled());
    box.Update("/a");
    box.Update("/b");
    box.Update("/a");
    EXPECT_EQ(box.items(), (std::vector<std::string>{"/", "/a", "/b"}));
    EXPECT_EQ(box.selected(), 1);
    EXPECT_EQ(box.text(), "/a");
    EXPECT_TRUE(box.upEnabled());
    box.setText("/typed");
    EXPECT_EQ(box.Update(""), "/typed") << "no folder known: the box's text counts";
    box.Clear();
    EXPECT_TRUE(box.items().empty());
    EXPECT_FALSE(box.enabled());
}

// A double-click on a link sends CWD with the name before " -> ", while g_CwdTarget keeps the
// whole entry for the refused-CWD path.
TEST_F(Nav, DoubleClickOnALinkChangesIntoItsOwnName)
{
    pretendConnected();
    ftp.listingData = UnixListing;
    s->v_FTPList();
    ftp.statusCode = 226;
    requestDone(*s);
    const int link = s->RemotePane.indexOfName("pub");
    ASSERT_GE(link, 0);
    ftp.requests.clear();
    s->RemoteEntryDoubleClick(link);
    EXPECT_EQ(ftp.requests, std::vector<std::string>{"Cwd pub"});
    EXPECT_EQ(s->g_CwdTarget, "pub -> /pub") << "the link entry is remembered for a refused CWD";
}

// The cache keeps the raw lines, so choosing another system type reads them again with no command.
// Type 2 turns these lines into a folder and a file, each with a blank in its name.
TEST_F(Nav, ChangingTheSystemTypeReadsTheCachedLinesAgainWithoutACommand)
{
    pretendConnected();
    s->g_UseListCache = true;
    s->g_RemoteDir = "/w";
    ftp.listingData = "01-23-01  10:15AM       <DIR>          My Docs\r\n"
                      "01-24-01  09:00PM                 1234 a b.txt\r\n";
    s->v_FTPList();
    ftp.statusCode = 226;
    requestDone(*s);
    EXPECT_NE(s->RemotePane.indexOfName("My Docs"), 0) << "read as UNIX lines first";

    ftp.requests.clear();
    s->ChooseSystemType(2);
    EXPECT_TRUE(ftp.requests.empty());
    EXPECT_EQ(s->RemotePane.count(), 2);
    EXPECT_EQ(s->RemotePane.PaneItemName(0), "My Docs");
    EXPECT_EQ(s->RemotePane.PaneItemDate(1), "01-24-01 09:00PM");
    EXPECT_EQ(s->RemotePane.PaneItemKind(1), 4);
}

TEST_F(Nav, OnlyALineListedAsALinkIsTakenForOne)
{
    // A real folder may be called "a -> b"; a link may be listed without a
    // target. What the rights say decides, for entering, naming and the icon.
    pretendConnected();
    ftp.listingData = "drwxr-xr-x 2 u g 4096 Jan  5 10:15 a -> b\r\n"
                      "lrwxrwxrwx 1 u g    4 Jan  5 10:15 pub -> /pub\r\n"
                      "lrwxrwxrwx 1 u g    4 Jan  5 10:15 bare\r\n"
                      "-rw-r--r-- 1 u g 1200 Jan  5 10:15 x -> y.txt\r\n";
    s->v_FTPList();
    ftp.statusCode = 226;
    requestDone(*s);
    const struct {
        const char* shownName;
        bool link;
        const char* cwd;  // what a double-click sends; "" for a file
    } cases[] = {
        {"a -> b", false, "Cwd a -> b"},
        {"pub", true, "Cwd pub"},
        {"bare", true, "Cwd bare"},
        {"x -> y.txt", false, ""},
    };
    // Each double-click starts from idle with an empty queue, so the previous case's CWD cannot
    // hold up the next one.
    for (const auto& c : cases) {
        const int index = s->RemotePane.indexOfName(c.shownName);
        ASSERT_GE(index, 0) << c.shownName;
        EXPECT_EQ(s->RemotePane.isLink(index), c.link) << c.shownName;
        if (!*c.cwd)
            continue;
        ftp.requests.clear();
        s->SetStatus(engine::gsIdle);
        s->g_StepQueue.clear();
        s->RemoteEntryDoubleClick(index);
        EXPECT_EQ(ftp.requests, std::vector<std::string>{c.cwd}) << c.shownName;
    }

    // A refused CWD into the folder "a -> b" stays a refusal: it is no link
    // to a file, so nothing is downloaded.
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    // The request list is cleared after the double-click, so only what the 550 triggers is
    // checked.
    s->RemoteEntryDoubleClick(s->RemotePane.indexOfName("a -> b"));
    ftp.requests.clear();
    ftp.statusCode = 550;
    requestDone(*s);
    EXPECT_TRUE(ftp.requests.empty()) << ftp.requests.front();

    // The same refusal for a link fetches the file it points to.
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    s->RemoteEntryDoubleClick(s->RemotePane.indexOfName("pub"));
    ftp.requests.clear();
    ftp.statusCode = 550;
    requestDone(*s);
    ASSERT_FALSE(ftp.requests.empty());
    EXPECT_NE(ftp.requests.back().find("pub"), std::string::npos) << ftp.requests.back();
}
