// Transfers and file operations without a server: the queue items, the
// existing-file decisions, the abort branches and the path-safety rules,
// driven through a recording client; local operations on real files.
#include "SessionFixture.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using engine::DialogResult;
using engine::QueueItem;

namespace {

// Uses lstat, so a symbolic link counts as present even when its target is gone; the delete test
// relies on this to see that the links themselves were removed.
bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Every test starts as if connected, with a fresh scratch folder as the local directory and /pub
// as the remote one.
struct TransferSession : EngineSession {
    kivtest::ScratchDir local;

    TransferSession()
    {
        pretendConnected();
        s->g_LocalDir = local.path();
        s->g_RemoteDir = "/pub";
        // The delete question is off by default so tests that delete do not use up a queued yes/no
        // answer; the tests that check the question set it back to 1.
        prefs.SetNumber("Confirm Delete", 0);
    }
    // Replaces the remote listing. Each tuple is name, size text and kind; kind 0 gets a directory
    // permission string and any other kind a plain-file one. Every row has the date "Jan 1 2024",
    // which the resume dialog is expected to repeat.
    void listRemote(const std::vector<std::tuple<std::string, std::string, int>>& entries)
    {
        s->RemotePane.clear();
        for (const auto& [name, size, kind] : entries)
            s->RemotePane.AddPaneItem(kind, name, size, "Jan 1 2024", kind == 0 ? "drwxr-xr-x" : "-rw-r--r--");
    }
    void selectAllRemote()
    {
        // Selects every row, including the unsafe names some tests list, so the engine rather than
        // the test has to filter them.
        for (int i = 0; i < s->RemotePane.count(); ++i)
            s->RemotePane.setSelected(i, true);
    }
    // The running request ends with `code` after `progressEvents` data events.
    // A download that ends with 226 brought the whole listed file; a broken
    // one 1000 bytes per data event.
    void finishRequest(int code, int progressEvents = 0)
    {
        // Progress is cumulative: three events report 1000, 2000 and 3000 bytes. The abort flag
        // each call may set is ignored here.
        for (int i = 0; i < progressEvents; ++i) {
            bool abort = false;
            s->FTPProgress(1000 * (i + 1), abort);
        }
        // On 226 the count is the listed size minus the resume offset, each side clamped at zero.
        // For big.bin, listed at 4000 and resumed at 1000, that is 3000. Any other code counts
        // 1000 per event, so 426 after three events gives 3000.
        ftp.byteCount = code == 226 ? std::max<std::int64_t>(0, s->RemoteSizeOf(s->g_CurRemote) -
                                                                    std::max<std::int64_t>(0, ftp.resumeAt))
                                    : 1000 * progressEvents;
        ftp.statusCode = code;
        // The second argument is 0 for success and the reply code otherwise, such as 426 or 550.
        s->FTPRequestDone(0, code == 226 ? 0 : code);
    }
    bool shown(const std::string& line) const
    {
        // Matches whole log lines only; a line that merely contains the text does not count.
        return std::find(ui.logLines.begin(), ui.logLines.end(), line) != ui.logLines.end();
    }
};

}  // namespace

// The shown text pads the name to 100 columns. The resume flag takes column 99 as "r", and the
// kind letter follows at column 100. "a.txt" therefore gets 95 spaces, or 94 plus "r". A
// 150-character name is neither padded nor cut, so the kind letter follows it directly.
TEST(QueueItemText, FixedColumnsAreMadeOnlyForShowing)
{
    const std::string longName(150, 'n');
    const struct {
        QueueItem item;
        std::string text;
    } cases[] = {
        {{"a.txt", 'd', false, "/l/a.txt"}, "a.txt" + std::string(95, ' ') + "d/l/a.txt"},
        {{"a.txt", 'D', true, "/l/a.txt"}, "a.txt" + std::string(94, ' ') + "rD/l/a.txt"},
        {{longName, 'u', false, "/l/x"}, longName + "u/l/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::QueueItemText(c.item), c.text);
    // The record keeps its fields apart whatever the name holds.
    const QueueItem crafted{std::string(100, 'x') + "u/etc/passwd", 'd', false, "/l/y"};
    // If this record were read back from its column text, the kind at column 100 would say upload
    // to /etc/passwd. The accessors read the record's own fields, so it stays a download to /l/y.
    EXPECT_FALSE(engine::QueueItemIsUpload(crafted));
    EXPECT_EQ(engine::QueueItemLocalPath(crafted), "/l/y");
}

TEST(QueueItemText, SafeNames)
{
    // Refused names: empty, ".", "..", any forward or backward slash, an absolute path, line
    // breaks, and an embedded NUL. The NUL string is built with an explicit length of 3 so the NUL
    // is kept.
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                  std::string("..\\x"), std::string("a\0b", 3), std::string("/abs"),
                                  std::string("a\r\nDELE x"), std::string("a\nb")})
        EXPECT_FALSE(engine::IsSafeTransferName(bad)) << bad;
    // Dots are refused only as the whole name; "..." and "..a" pass, as do spaces and an arrow
    // inside the name.
    for (const std::string good : {"a", "...", "..a", "a b", ".hidden", "name with -> arrow"})
        EXPECT_TRUE(engine::IsSafeTransferName(good)) << good;
}

TEST_F(TransferSession, UnsafeRemoteNamesAreRefusedAndNothingIsWritten)
{
    // The NUL name is built with length 5 so the characters after the NUL survive; the log is
    // expected to print the NUL as \x00.
    listRemote({{"..", "10", 1}, {"a/../../evil", "10", 1}, {std::string("nul\0x", 5), "10", 1}, {"ok.bin", "10", 1}});
    selectAllRemote();
    s->mnu_DownloadClick();
    for (const std::string name : {"..", "a/../../evil"})
        EXPECT_TRUE(shown("Error : Refused the file name \"" + name + "\": it is not a plain name inside the folder"))
            << name;
    EXPECT_TRUE(shown("Error : Refused the file name \"nul\\x00x\": it is not a plain name inside the folder"));
    // Only the plain name reached the client, into the local folder.
    EXPECT_EQ(ftp.requests, (std::vector<std::string>{"TypeSet I"}));
    ASSERT_EQ(s->TransferQueue.size(), 1u);
    EXPECT_EQ(s->TransferQueue[0].remoteName, "ok.bin");

    // The same for the "Download " step of an address and for queue items
    // that were placed by other means.
    ftp.requests.clear();
    s->TransferQueue.clear();
    // The type request left the engine busy, so it is set idle again before the address step runs.
    s->SetStatus(engine::gsIdle);
    // Binary mode is already on, so no TypeSet request precedes the refused step.
    s->g_BinaryMode = true;
    s->DispatchStep("Download ../escape");
    EXPECT_TRUE(shown("Error : Refused the file name \"../escape\": it is not a plain name inside the folder"));
    // Both items are unsafe through their local side: one points at the parent of the local
    // folder, the other has an empty name and a path ending in a slash. Each is dropped with no
    // request and no file created.
    s->TransferQueue = {QueueItem{"x", 'd', false, local.path() + "/.."}, QueueItem{"", 'd', false, local.path() + "/"}};
    s->SetStatus(engine::gsIdle);
    s->v_FTPDownloadnext();
    EXPECT_TRUE(ftp.requests.empty());
    EXPECT_TRUE(s->TransferQueue.empty());
    EXPECT_TRUE(QDir(QString::fromStdString(local.path())).isEmpty());
}

TEST_F(TransferSession, ResumeIsOfferedOnlyWhenTheRemoteFileIsLarger)
{
    // big.bin is shorter locally (1000) than on the server (4000), so resuming is possible.
    // small.bin is longer locally (5000), so it is not.
    kivtest::writeFile(local.file("big.bin"), std::string(1000, 'x'));
    kivtest::writeFile(local.file("small.bin"), std::string(5000, 'x'));
    listRemote({{"big.bin", "4000", 1}, {"small.bin", "4000", 1}});
    s->g_BinaryMode = true;

    // Each queued answer is consumed by the next resume dialog, in order.
    ui.resumeAnswers.push_back({engine::efResume});
    s->TransferQueue = {QueueItem{"big.bin", 'd', false, local.file("big.bin")}};
    s->v_FTPDownloadnext();
    ASSERT_EQ(ui.resumeAsked.size(), 1u);
    EXPECT_TRUE(ui.resumeAsked[0].resumePossible);
    // Both files are described, so the choice is made knowingly.
    EXPECT_EQ(ui.resumeAsked[0].localSize, 1000);
    EXPECT_EQ(ui.resumeAsked[0].remoteSize, 4000);
    EXPECT_EQ(ui.resumeAsked[0].remoteDate, "Jan 1 2024");
    // Only the length is checked, because the local time stamp is whenever the file was written.
    EXPECT_EQ(ui.resumeAsked[0].localDate.size(), 16u) << ui.resumeAsked[0].localDate;  // "2026-12-13 12:00"
    // The resume offset is the local file's size, and the target is the same local file.
    EXPECT_EQ(ftp.requests.back(), "RestGet 1000 big.bin > " + local.file("big.bin"));
    EXPECT_EQ(ftp.hostDir, "/pub");
    EXPECT_TRUE(ftp.passive) << "passive mode is the default";
    // 4000 listed minus 1000 already present gives 3000.
    EXPECT_EQ(s->g_ExpectedBytes, 3000) << "progress counts against the remaining bytes";
    // A running resumed item shows "r" at column 99 and the capital kind letter "D" at column 100.
    EXPECT_EQ(engine::QueueItemText(s->TransferQueue[0]).substr(99, 2), "rD");
    EXPECT_EQ(s->g_Status, engine::gsDownload);
    finishRequest(226, 2);
    EXPECT_TRUE(s->TransferQueue.empty());

    // A remembered "resume for all" cannot resume a file that is not shorter: ask.
    s->g_DefaultAction = engine::efResume;
    s->SetStatus(engine::gsIdle);
    ui.resumeAnswers.push_back({engine::efSkip});
    s->TransferQueue = {QueueItem{"small.bin", 'd', false, local.file("small.bin")}};
    s->v_FTPDownloadnext();
    ASSERT_EQ(ui.resumeAsked.size(), 2u);
    EXPECT_FALSE(ui.resumeAsked[1].resumePossible);
    EXPECT_TRUE(ui.resumeAsked[1].targetLarger);
    // Skip leaves the larger local copy byte for byte as it was.
    EXPECT_EQ(kivtest::readFile(local.file("small.bin")), std::string(5000, 'x'));
}

TEST_F(TransferSession, UnlistedRemoteFileIsSkippedWithoutAsking)
{
    kivtest::writeFile(local.file("gone.bin"), "keep");
    // gone.bin is not in the remote listing, so no size is known and there is nothing to compare.
    // The item is dropped without a dialog or a request.
    listRemote({{"other.bin", "10", 1}});
    s->g_BinaryMode = true;
    s->TransferQueue = {QueueItem{"gone.bin", 'd', false, local.file("gone.bin")}};
    s->v_FTPDownloadnext();
    EXPECT_TRUE(ui.resumeAsked.empty());
    EXPECT_TRUE(ftp.requests.empty());
    EXPECT_TRUE(s->TransferQueue.empty());
    EXPECT_EQ(kivtest::readFile(local.file("gone.bin")), "keep");
}

TEST_F(TransferSession, CancelDropsTheItemAndHaltsTheBatch)
{
    kivtest::writeFile(local.file("a.bin"), "a");
    listRemote({{"a.bin", "10", 1}, {"b.bin", "10", 1}});
    s->g_BinaryMode = true;
    selectAllRemote();
    // Cancel on the first item, a.bin, removes it and stops the batch. b.bin stays queued, but no
    // request goes out for it.
    ui.resumeAnswers.push_back({engine::efCancel});
    s->mnu_DownloadClick();
    EXPECT_TRUE(ftp.requests.empty());
    ASSERT_EQ(s->TransferQueue.size(), 1u);
    EXPECT_EQ(s->TransferQueue[0].remoteName, "b.bin") << "the rest waits";

    // A view while the halted batch waits leaves the batch alone.
    s->RemotePane.clearSelection();
    s->RemotePane.setSelected(s->RemotePane.indexOfName("a.bin"), true);
    // Viewing fetches a.bin into a Temp folder under the fixture's directory, using a name that
    // starts with tmp_. rfind with position 0 acts as a prefix test.
    s->ViewRemoteFile(engine::Session::Viewer::System);
    ASSERT_EQ(ftp.requests.size(), 1u);
    EXPECT_EQ(ftp.requests[0].rfind("Get a.bin > " + dir.path() + "/Temp/tmp_", 0), 0u) << ftp.requests[0];
    const std::string temp = ftp.localFile;
    // The test writes the temporary file itself, standing in for the data the client would have
    // written.
    kivtest::writeFile(temp, "a");
    finishRequest(226, 1);
    EXPECT_EQ(ui.shellOpened, (std::vector<std::string>{temp}));
    ASSERT_EQ(s->TransferQueue.size(), 1u);
    // The waiting item keeps the lowercase kind "d", meaning it was never started, and the view
    // sends no further request.
    EXPECT_EQ(s->TransferQueue[0].kind, 'd');
    EXPECT_EQ(ftp.requests.size(), 1u);
}

TEST_F(TransferSession, RenameInTheDialogDownloadsUnderTheNewName)
{
    kivtest::writeFile(local.file("a.bin"), "a");
    listRemote({{"a.bin", "10", 1}});
    s->g_BinaryMode = true;
    // The rename answer carries the new local name; the remote name stays a.bin.
    ui.resumeAnswers.push_back({engine::efRename, false, "a-copy.bin"});
    s->TransferQueue = {QueueItem{"a.bin", 'd', false, local.file("a.bin")}};
    s->v_FTPDownloadnext();
    EXPECT_EQ(ftp.requests.back(), "Get a.bin > " + local.file("a-copy.bin"));
    EXPECT_EQ(s->TransferQueue[0].kind, 'D');
    // The item's local path becomes the bare new name, while the request above uses the full path
    // in the local folder.
    EXPECT_EQ(s->TransferQueue[0].localPath, "a-copy.bin");
}

TEST_F(TransferSession, BrokenDownloadIsRetriedWhileItMovesDataAndGivenUpWhenItDoesNot)
{
    listRemote({{"f.bin", "9000", 1}});
    s->g_BinaryMode = true;
    // The base retry pause is 100 ms, which the log shows as 0.1 s.
    s->SetRetryPause(100);
    s->TransferQueue = {QueueItem{"f.bin", 'd', false, local.file("f.bin")}};
    s->v_FTPDownloadnext();
    // The file is written after the Get, as if 3000 bytes had arrived before the break.
    kivtest::writeFile(local.file("f.bin"), std::string(3000, 'x'));
    // Three progress events mean data moved, so the retry is sent at once, resuming from the 3000
    // bytes on disk.
    finishRequest(426, 3);
    EXPECT_TRUE(shown("Error : " + s->GetText(307)));
    EXPECT_EQ(ftp.requests.back(), "RestGet 3000 f.bin > " + local.file("f.bin")) << "moved data: at once";
    // Attempts that move nothing are retried after a pause that doubles, and
    // the fifth in a row ends the item with the server's last word.
    ftp.lastResponse = "426 Connection closed; transfer aborted.";
    // The pause doubles from 100 ms: 0.1, 0.2, 0.4, then 0.8 s.
    const char* pauses[] = {"0.1", "0.2", "0.4", "0.8"};
    for (std::size_t i = 0; i < 4; ++i) {
        finishRequest(426, 0);
        // The request count right after the failure is unchanged (2 on the first pass); the retry
        // only appears once the pause has run out.
        EXPECT_EQ(ftp.requests.size(), 2u + i) << "no retry before the pause";
        EXPECT_TRUE(shown(std::string("Status : Trying f.bin again in ") + pauses[i] + " s"));
        EXPECT_EQ(s->RetriesWithoutProgress(), static_cast<int>(i) + 1);
        EXPECT_TRUE(kivtest::waitUntil([&] { return ftp.requests.size() == 3u + i; }, 3000));
    }
    EXPECT_EQ(ftp.requests.back(), "RestGet 3000 f.bin > " + local.file("f.bin"));
    // This is the fifth failure in a row with no progress. The item is given up, leaving six
    // requests: the first Get, one immediate retry and four delayed ones.
    finishRequest(426, 0);
    EXPECT_TRUE(s->TransferQueue.empty());
    EXPECT_EQ(ftp.requests.size(), 6u);
    EXPECT_EQ(s->TransfersFailed, 1);
    EXPECT_EQ(s->TransfersDone, 0);
    EXPECT_TRUE(shown("Error : Gave up on f.bin after 5 attempts that moved nothing: "
                      "426 Connection closed; transfer aborted."));
}

TEST_F(TransferSession, RefusedDownloadRemovesTheEmptyFileItCreated)
{
    listRemote({{"missing.bin", "10", 1}, {"next.bin", "5", 1}});
    s->g_BinaryMode = true;
    s->TransferQueue = {QueueItem{"missing.bin", 'd', false, local.file("missing.bin")},
                        QueueItem{"next.bin", 'd', false, local.file("next.bin")}};
    s->v_FTPDownloadnext();
    // An empty file stands in for the one the client created before the server refused.
    kivtest::writeFile(local.file("missing.bin"), "");
    // A 550 with no progress removes that empty file and moves straight on to next.bin.
    finishRequest(550);
    EXPECT_FALSE(exists(local.file("missing.bin")));
    EXPECT_EQ(ftp.requests.back(), "Get next.bin > " + local.file("next.bin")) << "the batch goes on";
}

TEST_F(TransferSession, DownloadWhileATransferRunsJoinsTheBatch)
{
    listRemote({{"a.bin", "10", 1}, {"b.bin", "10", 1}});
    s->g_BinaryMode = true;
    s->RemotePane.setSelected(0, true);
    s->mnu_DownloadClick();
    ASSERT_EQ(s->g_Status, engine::gsDownload);
    s->RemotePane.clearSelection();
    s->RemotePane.setSelected(1, true);
    // Downloading while busy only appends to the queue; b.bin starts after a.bin finishes.
    s->mnu_DownloadClick();
    ASSERT_EQ(s->TransferQueue.size(), 2u);
    EXPECT_EQ(ftp.requests.size(), 1u) << "the new item waits";
    finishRequest(226, 1);
    EXPECT_EQ(ftp.requests.back(), "Get b.bin > " + local.file("b.bin"));
    // Only the finished a.bin is in the recent documents; b.bin is still running.
    EXPECT_EQ(ui.recentDocuments, (std::vector<std::string>{local.file("a.bin")}));
}

TEST_F(TransferSession, AbortTakesThreeRoads)
{
    s->SetStatus(engine::gsIdle);
    // When idle, abort does nothing and sends nothing.
    s->v_FTPAbort();
    EXPECT_TRUE(ftp.requests.empty());

    s->SetStatus(engine::gsDownload);
    s->v_FTPAbort();
    EXPECT_TRUE(s->g_AbortRequested);
    // During a download, abort only sets a flag and queues a PWD step. The flag takes effect at
    // the next progress event, which also returns the engine to idle.
    EXPECT_EQ(queue(), (std::vector<std::string>{"PWD"}));
    bool abort = false;
    s->FTPProgress(100, abort);
    EXPECT_TRUE(abort) << "carried out at the next progress event";
    EXPECT_EQ(s->g_Status, engine::gsIdle);

    // The step queue and the flag are reset so the upload case starts clean.
    s->g_StepQueue.clear();
    s->g_AbortRequested = false;
    s->SetStatus(engine::gsUpload);
    s->v_FTPAbort();
    EXPECT_TRUE(s->g_AbortRequested);
    // After an upload is stopped, no folder-reading step is queued.
    EXPECT_TRUE(s->g_StepQueue.empty()) << "no folder reading after a stopped upload";

    // In any other state, such as PWD, abort is fatal: it logs text 320, drops the connection and
    // sends AbortNow.
    s->SetStatus(engine::gsPwd);
    s->dl = {{"x", 1}};
    s->v_FTPAbort();
    EXPECT_TRUE(shown("Fatal : " + s->GetText(320)));
    EXPECT_FALSE(s->g_Connected);
    EXPECT_TRUE(s->dl.empty());
    EXPECT_EQ(ftp.requests.back(), "AbortNow");
}

TEST_F(TransferSession, UploadsOnlyFilesAndHandsOverBetweenDirections)
{
    kivtest::writeFile(local.file("u.bin"), "up");
    // The kind-0 entry "sub" is a folder. Upload sends only the file u.bin, so exactly one Put
    // goes out.
    s->LocalPane.AddPaneItem(0, "sub", "0", "", "");
    s->LocalPane.AddPaneItem(1, "u.bin", "2", "", "");
    s->LocalPane.setSelected(0, true);
    s->LocalPane.setSelected(1, true);
    s->g_BinaryMode = true;
    listRemote({{"d.bin", "4", 1}});
    s->mnu_UploadClick();
    ASSERT_EQ(ftp.requests.size(), 1u);
    EXPECT_EQ(ftp.requests[0], "Put " + local.file("u.bin") + " > u.bin");
    // The expected byte count is the size of u.bin on disk, "up", which is 2 bytes.
    EXPECT_EQ(s->g_ExpectedBytes, 2);
    // A download queued meanwhile follows the upload.
    s->RemotePane.setSelected(0, true);
    s->mnu_DownloadClick();
    // The upload's finish starts the queued download. The remote pane gains u.bin at once, with
    // "?" as its date because none is known yet.
    finishRequest(226, 1);
    EXPECT_EQ(ftp.requests.back(), "Get d.bin > " + local.file("d.bin"));
    EXPECT_GE(s->RemotePane.indexOfName("u.bin"), 0) << "the uploaded file shows at once";
    EXPECT_EQ(s->RemotePane.PaneItemDate(s->RemotePane.indexOfName("u.bin")), "?");
    // The batch ends after the download; an upload was made, so the remote
    // folder is listed again, starting from an idle engine.
    finishRequest(226, 1);
    EXPECT_EQ(ftp.requests.back(), "TypeSet A") << "the listing switches to ASCII first";
    EXPECT_EQ(s->g_Status, engine::gsType);
    EXPECT_EQ(queue(), (std::vector<std::string>{"LIST2"}));
}

TEST_F(TransferSession, KeyAndDropAskWhenTheSettingsSaySo)
{
    listRemote({{"a.bin", "10", 1}});
    s->RemotePane.setSelected(0, true);
    s->g_BinaryMode = true;
    // With F5 confirmation on, the key asks first (text 1003), and the answer No sends nothing.
    prefs.SetNumber("Confirm F5", 1);
    ui.yesNoAnswers.push_back(DialogResult::No);
    s->DownloadPressed(engine::Session::TransferStart::Key);
    ASSERT_EQ(ui.yesNoAsked.size(), 1u);
    EXPECT_EQ(ui.yesNoAsked[0].message, s->GetText(1003));
    EXPECT_TRUE(ftp.requests.empty());
    // With drag-and-drop confirmation off, the drop starts at once, and no second question is
    // asked.
    prefs.SetNumber("Confirm DragDrop", 0);
    s->DownloadPressed(engine::Session::TransferStart::Drop);
    EXPECT_EQ(ui.yesNoAsked.size(), 1u);
    EXPECT_EQ(ftp.requests, (std::vector<std::string>{"Get a.bin > " + local.file("a.bin")}));
}

TEST_F(TransferSession, LocalDeleteRemovesFilesAndTreesButNothingBeyondThem)
{
    kivtest::ScratchDir outside;
    kivtest::writeFile(outside.file("precious"), "keep");
    QDir l(QString::fromStdString(local.path()));
    l.mkpath("tree/deep/deeper");
    kivtest::writeFile(local.file("tree/deep/deeper/f"), "x");
    kivtest::writeFile(local.file("tree/g"), "x");
    // One link sits inside the tree and one at top level; both point to a folder outside the local
    // folder.
    ASSERT_EQ(::symlink(outside.path().c_str(), local.file("tree/link-to-outside").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), local.file("dirlink").c_str()), 0);
    kivtest::writeFile(local.file("plain.txt"), "x");
    for (const auto& [name, kind] : std::vector<std::pair<std::string, int>>{
             {"..", 0}, {"tree", 0}, {"dirlink", 0}, {"plain.txt", 1}}) {
        s->LocalPane.AddPaneItem(kind, name, "0", "", "");
        s->LocalPane.setSelected(s->LocalPane.count() - 1, true);
    }
    prefs.SetNumber("Confirm Delete", 1);
    ui.yesNoAnswers.push_back(DialogResult::Yes);
    s->DeleteLocalEntries();
    ASSERT_EQ(ui.yesNoAsked.size(), 1u);
    EXPECT_EQ(ui.yesNoAsked[0].message, "Delete these 3 entries on this computer?\ntree\ndirlink\nplain.txt");
    EXPECT_TRUE(shown("Error : Refused the file name \"..\": it is not a plain name inside the folder"));
    EXPECT_FALSE(exists(local.file("tree")));
    EXPECT_FALSE(exists(local.file("dirlink")));
    EXPECT_FALSE(exists(local.file("plain.txt")));
    EXPECT_TRUE(exists(local.path())) << "the folder itself stays";
    // The removal deletes the links themselves and never enters their targets, so the outside file
    // survives.
    EXPECT_EQ(kivtest::readFile(outside.file("precious")), "keep") << "links are removed, not followed";
    EXPECT_EQ(ui.localListings, 1);
}

TEST_F(TransferSession, LocalRenameAsksBeforeReplacingAndStopsAfterOne)
{
    kivtest::writeFile(local.file("a.txt"), "a");
    kivtest::writeFile(local.file("b.txt"), "b");
    kivtest::writeFile(local.file("taken.txt"), "t");
    s->LocalPane.AddPaneItem(1, "a.txt", "1", "", "");
    s->LocalPane.AddPaneItem(1, "b.txt", "1", "", "");
    s->LocalPane.setSelected(0, true);
    s->LocalPane.setSelected(1, true);
    // The first new name is already taken. The replace question is answered No, so the input box
    // opens again, pre-filled with the refused name; the second answer is used.
    ui.inputAnswers.push_back({DialogResult::Yes, "taken.txt"});
    ui.yesNoAnswers.push_back(DialogResult::No);  // do not replace: asked again
    ui.inputAnswers.push_back({DialogResult::Yes, "new.txt"});
    s->RenameLocalEntries();
    ASSERT_EQ(ui.inputAsked.size(), 2u);
    EXPECT_EQ(ui.inputAsked[1].input, "taken.txt") << "offered again with the refused name";
    EXPECT_EQ(kivtest::readFile(local.file("new.txt")), "a");
    EXPECT_EQ(kivtest::readFile(local.file("taken.txt")), "t");
    // Only the first selected entry is renamed per command; b.txt is left alone.
    EXPECT_TRUE(exists(local.file("b.txt"))) << "one rename per command";
    EXPECT_TRUE(fileHasLine(".log : \"a.txt\" renamed to \"new.txt\""));
    EXPECT_EQ(ui.localListings, 1);
}

// The delete question says what goes: one name, or the count and the first
// five names. The answer No deletes nothing.
TEST_F(TransferSession, TheDeleteQuestionNamesWhatItDeletes)
{
    // No yes/no answers are queued, so every question receives the recorder's default. The checks
    // below expect that default to delete nothing on either side.
    prefs.SetNumber("Confirm Delete", 1);
    const struct {
        std::vector<std::string> selected;
        const char* remoteQuestion;
        const char* localQuestion;
    } cases[] = {
        {{"only.txt"}, "Delete \"only.txt\" on the server?", "Delete \"only.txt\" on this computer?"},
        {{"..", "only.txt"}, "Delete \"only.txt\" on the server?", "Delete \"only.txt\" on this computer?"},
        {{"a", "b"}, "Delete these 2 entries on the server?\na\nb", "Delete these 2 entries on this computer?\na\nb"},
        {{"a", "b", "c", "d", "e", "f", "g"},
         "Delete these 7 entries on the server?\na\nb\nc\nd\ne\n... and 2 more",
         "Delete these 7 entries on this computer?\na\nb\nc\nd\ne\n... and 2 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remoteQuestion);
        s->RemotePane.clear();
        s->LocalPane.clear();
        // ".." is listed as a folder and never created on disk. It is left out of the question, so
        // the second case is asked like a single name.
        for (const std::string& name : c.selected) {
            if (name != "..")
                kivtest::writeFile(local.file(name), "x");
            s->RemotePane.AddPaneItem(name == ".." ? 0 : 1, name, "1", "", "");
            s->RemotePane.setSelected(s->RemotePane.count() - 1, true);
            s->LocalPane.AddPaneItem(name == ".." ? 0 : 1, name, "1", "", "");
            s->LocalPane.setSelected(s->LocalPane.count() - 1, true);
        }
        ui.yesNoAsked.clear();
        const std::size_t requests = ftp.requests.size();
        s->DeleteRemoteEntries();
        s->DeleteLocalEntries();
        ASSERT_EQ(ui.yesNoAsked.size(), 2u);
        EXPECT_EQ(ui.yesNoAsked[0].message, c.remoteQuestion);
        EXPECT_EQ(ui.yesNoAsked[1].message, c.localQuestion);
        EXPECT_EQ(ftp.requests.size(), requests) << "No deletes nothing";
        // The last selected name still exists locally after the No answer.
        EXPECT_TRUE(exists(local.file(c.selected.back())));
    }
}

// A folder just made or an entry just renamed is selected in the listing
// that follows.
TEST_F(TransferSession, NewAndRenamedEntriesAreSelected)
{
    // The new folder name is remembered, so the next listing selects that entry.
    ui.inputAnswers.push_back({DialogResult::Yes, "fresh"});
    s->v_FTPMkDir();
    listRemote({{"aaa", "0", 0}, {"fresh", "0", 0}, {"zzz", "1", 1}});
    selectAllRemote();
    // The listing replaces the test's select-all: only "fresh", at index 1, stays selected and
    // gets the focus.
    s->ShowListing({.pane = s->RemotePane, .unreadable = {}});
    EXPECT_EQ(s->RemotePane.selectedCount(), 1);
    EXPECT_TRUE(s->RemotePane.isSelected(1));
    EXPECT_EQ(s->RemotePane.focused(), 1);
    // The next listing selects nothing of its own.
    listRemote({{"aaa", "0", 0}, {"fresh", "0", 0}});
    // The remembered name is used once; a second listing leaves the selection empty.
    s->ShowListing({.pane = s->RemotePane, .unreadable = {}});
    EXPECT_EQ(s->RemotePane.selectedCount(), 0);
}

TEST_F(TransferSession, LocalMakeFolder)
{
    // The input box offers text 315 as its default, under caption 331.
    ui.inputAnswers.push_back({DialogResult::Yes, "made"});
    s->MakeLocalFolder();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(local.file("made"))).isDir());
    EXPECT_EQ(ui.inputAsked[0].input, s->GetText(315));
    EXPECT_EQ(ui.inputAsked[0].caption, s->GetText(331));
    ui.inputAnswers.push_back({DialogResult::Yes, "made"});
    // Making the same folder again fails, and text 332 with the path is expected either in the
    // shown log or in the log file.
    s->MakeLocalFolder();
    EXPECT_TRUE(shown(s->GetText(332) + " \"" + local.file("made") + "\"") ||
                fileHasLine(s->GetText(332) + " \"" + local.file("made") + "\""));
}

// A download that ends with 226 counts as done only when its size is the
// file's: the 150 reply's count first, then SIZE when the listing disagrees;
// the listing alone only warns. Text mode changes the length by design.
TEST_F(TransferSession, FinishedDownloadIsMeasuredBeforeItCounts)
{
    struct Row {
        const char* why;
        bool binary;
        // Row fields describe one download: whether it runs in binary mode, the size the 150 reply
        // announced (-1 for none), the bytes that arrived, the reply to SIZE if one is asked,
        // whether SIZE is asked, whether the item counts as done, and an expected log line.
        std::int64_t announced;  // -1: the 150 reply named no size
        std::int64_t arrived;
        int sizeCode;            // reply to SIZE, when one is asked
        std::int64_t sizeResult;
        bool asksSize;
        bool done;
        const char* logged;      // a line the log must show, or ""
    };
    const Row rows[] = {
        {"announced and whole", true, 1000, 1000, 0, 0, false, true, ""},
        {"announced, cut short", true, 1000, 400, 0, 0, false, false,
         "Error : f.bin is incomplete: 400 of 1000 bytes arrived"},
        {"the listing agrees", true, -1, 1000, 0, 0, false, true, ""},
        {"stale listing, SIZE agrees with the copy", true, -1, 700, 213, 700, true, true, ""},
        {"SIZE says more than arrived", true, -1, 700, 213, 1000, true, false,
         "Error : f.bin is incomplete: 700 of 1000 bytes arrived"},
        {"no SIZE: the listing only warns", true, -1, 700, 500, 0, true, true,
         "Status : f.bin: 700 bytes arrived where the listing shows 1000; the listing may be out of date"},
        {"text mode is not measured", false, -1, 700, 0, 0, false, true, ""},
        {"more than the server has", true, 1000, 1200, 0, 0, false, false,
         "Error : f.bin does not match the server's file: 1200 bytes arrived, the server has 1000"},
    };
    // Trace of "SIZE says more than arrived": there is no announced size, and 700 arrived against
    // a listed 1000, so SIZE is asked. It replies 213 with 1000. The item is not done, and it is
    // resumed from 700.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        listRemote({{"f.bin", "1000", 1}});
        ui.logLines.clear();
        ftp.requests.clear();
        s->SetStatus(engine::gsIdle);
        s->g_StepQueue.clear();
        const int doneBefore = s->TransfersDone;
        s->g_BinaryMode = r.binary;
        // Transfer Type 1 selects binary and 2 selects text, matching g_BinaryMode.
        prefs.SetNumber("Transfer Type", r.binary ? 1 : 2);
        // Removing the previous row's file makes the next request a plain Get rather than a resume
        // question.
        QFile::remove(QString::fromStdString(local.file("f.bin")));
        s->TransferQueue = {QueueItem{"f.bin", 'd', false, local.file("f.bin")}};
        s->v_FTPDownloadnext();
        ASSERT_EQ(ftp.requests.back(), "Get f.bin > " + local.file("f.bin"));
        kivtest::writeFile(local.file("f.bin"), std::string(static_cast<std::size_t>(r.arrived), 'x'));
        ftp.announcedSize = r.announced;
        ftp.byteCount = r.arrived;
        ftp.statusCode = 226;
        ftp.lastResponse = "226 Transfer complete.";
        // The reply is delivered directly rather than through finishRequest, so the announced size
        // and byte count are exactly the row's values.
        s->FTPRequestDone(0, 0);
        EXPECT_EQ(ftp.requests.back() == "Size f.bin", r.asksSize) << ftp.requests.back();
        if (r.asksSize) {
            ftp.statusCode = r.sizeCode;
            ftp.sizeResult = r.sizeResult;
            s->FTPRequestDone(0, 0);
        }
        EXPECT_EQ(s->TransfersDone - doneBefore, r.done ? 1 : 0);
        // A short copy is continued from its length. A copy longer than the server's file cannot
        // be mended by resuming, so it is fetched again from the start.
        if (!r.done && r.arrived < 1000)
            EXPECT_EQ(ftp.requests.back(), "RestGet " + std::to_string(r.arrived) + " f.bin > " + local.file("f.bin"))
                << "the partial copy is kept and continued";
        else if (!r.done)
            EXPECT_EQ(ftp.requests.back(), "Get f.bin > " + local.file("f.bin")) << "nothing a retry could mend";
        if (*r.logged)
            EXPECT_TRUE(shown(r.logged));
        // The announced size is reset so the next row starts with none.
        ftp.announcedSize = -1;
    }
}

// The name typed into the resume dialog's rename box names the file in the
// remote folder: a path or a dot name would store it elsewhere and show an
// entry the folder does not hold. It is refused like any other such name, and
// the batch goes on.
TEST_F(TransferSession, ANewNameForAnUploadIsAPlainNameOrRefused)
{
    kivtest::writeFile(local.file("u.bin"), std::string(100, 'u'));
    kivtest::writeFile(local.file("v.bin"), "v");
    s->g_BinaryMode = true;
    for (const std::string bad : {"../u.bin", "sub/u.bin", "..", "a\\b"}) {
        SCOPED_TRACE(bad);
        // u.bin is listed remotely with a size of 10 against 100 locally, so uploading it opens
        // the existing-file dialog.
        listRemote({{"u.bin", "10", 1}});
        ftp.requests.clear();
        ui.logLines.clear();
        s->SetStatus(engine::gsIdle);
        s->g_StepQueue.clear();
        const int failedBefore = s->TransfersFailed;
        ui.resumeAnswers.push_back({engine::efRename, false, bad});
        s->TransferQueue = {QueueItem{"u.bin", 'u', false, local.file("u.bin")},
                            QueueItem{"v.bin", 'u', false, local.file("v.bin")}};
        s->v_FTPUploadNext();
        EXPECT_TRUE(shown("Error : Refused the file name \"" + bad + "\": it is not a plain name inside the folder"));
        // Each refused new name counts as one failed transfer. v.bin is then sent under its own
        // name.
        EXPECT_EQ(s->TransfersFailed - failedBefore, 1);
        EXPECT_EQ(ftp.requests, (std::vector<std::string>{"Put " + local.file("v.bin") + " > v.bin"}))
            << "only the next item reaches the server";
    }
    // A plain new name is taken.
    listRemote({{"u.bin", "10", 1}});
    ftp.requests.clear();
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    ui.resumeAnswers.push_back({engine::efRename, false, "u2.bin"});
    s->TransferQueue = {QueueItem{"u.bin", 'u', false, local.file("u.bin")}};
    s->v_FTPUploadNext();
    // A plain new name becomes the remote target, while the local source stays u.bin.
    EXPECT_EQ(ftp.requests, (std::vector<std::string>{"Put " + local.file("u.bin") + " > u2.bin"}));
}

// A link the server will not enter is fetched as a file under its own name;
// a listing may show a link whose own name is a path.
TEST_F(TransferSession, ALinkWhoseNameIsNoPlainNameIsNotFetched)
{
    s->RemotePane.clear();
    // Both links are kind-0 entries. The part of the name before " -> " is what the engine uses as
    // the link's name.
    s->RemotePane.AddPaneItem(0, "../../evil -> /etc/x", "10", "Jan 1 2024", "lrwxrwxrwx");
    s->RemotePane.AddPaneItem(0, "fine -> /etc/y", "10", "Jan 1 2024", "lrwxrwxrwx");
    s->g_BinaryMode = true;
    s->RemoteEntryDoubleClick(0);
    // Double-clicking a link first tries to enter it.
    ASSERT_EQ(ftp.requests, (std::vector<std::string>{"Cwd ../../evil"}));
    ftp.statusCode = 550;
    // The server's 550 refusal makes the engine fall back to fetching the link as a file.
    // "../../evil" fails the name check, so nothing more is sent and the engine goes idle.
    s->FTPRequestDone(0, 550);
    EXPECT_TRUE(shown("Error : Refused the file name \"../../evil\": it is not a plain name inside the folder"));
    EXPECT_EQ(ftp.requests.size(), 1u) << ftp.requests.back();
    EXPECT_EQ(s->g_Status, engine::gsIdle);

    // A link with a plain name is still fetched into the local folder.
    ftp.requests.clear();
    s->RemoteEntryDoubleClick(1);
    ftp.statusCode = 550;
    // The same fallback with a plain name fetches "fine" into the local folder under that name.
    s->FTPRequestDone(0, 550);
    ASSERT_FALSE(ftp.requests.empty());
    EXPECT_EQ(ftp.requests.back(), "Get fine > " + local.file("fine"));
}

// The recent documents list files that arrived; a download the server refused
// left nothing to open.
TEST_F(TransferSession, OnlyADownloadThatArrivedJoinsTheRecentDocuments)
{
    listRemote({{"missing.bin", "10", 1}, {"ok.bin", "5", 1}, {"last.bin", "5", 1}});
    s->g_BinaryMode = true;
    s->TransferQueue = {QueueItem{"missing.bin", 'd', false, local.file("missing.bin")},
                        QueueItem{"ok.bin", 'd', false, local.file("ok.bin")},
                        QueueItem{"last.bin", 'd', false, local.file("last.bin")}};
    s->v_FTPDownloadnext();
    // The refused missing.bin counts as failed, adds no recent document, and the batch moves on.
    finishRequest(550);
    ASSERT_EQ(ftp.requests.back(), "Get ok.bin > " + local.file("ok.bin"));
    // Five bytes match ok.bin's listed size of 5, so the finished copy passes the size check and
    // counts as done.
    kivtest::writeFile(local.file("ok.bin"), "12345");
    finishRequest(226, 1);
    ASSERT_EQ(ftp.requests.back(), "Get last.bin > " + local.file("last.bin"));
    // last.bin is still running, so only ok.bin is in the list.
    EXPECT_EQ(ui.recentDocuments, (std::vector<std::string>{local.file("ok.bin")}));
    EXPECT_EQ(s->TransfersFailed, 1);
    EXPECT_EQ(s->TransfersDone, 1);
}
