// Transfers and remote file operations with the real FTP client against
// pyftpdlib on loopback (and a pyftpdlib with faults for broken transfers).
#include "LiveSessionFixture.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>

using engine::ScriptedEngineUi;

namespace {

// Builds reproducible pseudo-random bytes: a linear congruential step for each byte, keeping bits
// 16 to 23 of the state. The seed is mixed by one multiply-add first, so different seeds give
// different streams. The same size and seed always give the same bytes, so a transferred file can
// be compared with a fresh call.
std::string pattern(std::size_t size, unsigned seed)
{
    std::string data(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        // The cast to char keeps only the low eight bits of x >> 16.
        c = static_cast<char>(x >> 16);
    }
    return data;
}

// Runs the test server script under python3, serving root. Fault options such as a throttle or a
// break after a number of bytes are appended unchanged as extra arguments.
std::unique_ptr<kivtest::ServerProcess> startTransferServer(const std::string& root, const QStringList& faults)
{
    QStringList args{QString::fromStdString(kivtest::testsPath("servers/pyftpd_server.py")), "--root",
                     QString::fromStdString(root)};
    args += faults;
    return std::make_unique<kivtest::ServerProcess>(QStringLiteral("/usr/bin/python3"), args);
}

bool exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

struct TransferLive : LiveSession {
    kivtest::ScratchDir local;
    std::unique_ptr<kivtest::ServerProcess> server;

    TransferLive()
    {
        prefs.SetText("Host Name", "127.0.0.1");
        prefs.SetText("User", "user");
        prefs.SetText("Passwd", "pass");
        prefs.SetText("Local Dir", local.path());
        prefs.SetNumber("Confirm Delete", 0);
    }
    // Logs in with the server given (pyftpdlib on `root` by default) and waits
    // until the start folder is listed.
    void connect(std::unique_ptr<kivtest::ServerProcess> with = nullptr)
    {
        // Assigning to server destroys the previous process. The port comes from the started
        // server, so it must be written to the prefs before ConnectCurrent reads them.
        server = with ? std::move(with) : kivtest::startPyFtpd(root.path());
        ASSERT_TRUE(server->started());
        prefs.SetNumber("Host Port", server->port());
        s->ConnectCurrent();
        // Being connected is not enough: the wait also needs the engine at rest and a known remote
        // folder, which means the login and the first listing have finished.
        ASSERT_TRUE(kivtest::waitUntil([&] { return resting() && s->g_Connected && !s->g_RemoteDir.empty(); }))
            << sessionFile();
    }
    bool waitIdle(int timeoutMs = 20000)
    {
        // Idle means the engine rests and the transfer queue is empty. The default wait is 20
        // seconds, and the throttled tests pass a longer one.
        return kivtest::waitUntil([&] { return resting() && s->TransferQueue.empty(); }, timeoutMs);
    }
    void relist()
    {
        s->v_FTPList();
        ASSERT_TRUE(waitIdle()) << sessionFile();
    }
    // Names are looked up in the current remote listing, so this must run after a listing. A name
    // that is not shown fails the test at once.
    void selectRemote(const std::vector<std::string>& names)
    {
        s->RemotePane.clearSelection();
        for (const std::string& n : names) {
            const int i = s->RemotePane.indexOfName(n);
            ASSERT_GE(i, 0) << n << " is not listed";
            s->RemotePane.setSelected(i, true);
        }
    }
    // Replaces the local pane with made-up items instead of reading the disk, then selects all of
    // them. In these tests kind 1 marks files, and 0 marks the folder that must not be queued.
    void selectLocal(const std::vector<std::pair<std::string, int>>& entries)
    {
        s->LocalPane.clear();
        for (const auto& [name, kind] : entries)
            s->LocalPane.AddPaneItem(kind, name, "0", "", "");
        for (int i = 0; i < s->LocalPane.count(); ++i)
            s->LocalPane.setSelected(i, true);
    }
    int shown(const std::string& line) const
    {
        // Counts only lines that are equal in full, so a test can demand that a line was shown
        // exactly once.
        return static_cast<int>(std::count(ui.logLines.begin(), ui.logLines.end(), line));
    }
    // Position of a visible line in the log, -1 when absent.
    int position(const std::string& line, int from = 0) const
    {
        // Start from 0 to search the whole log. Pass a later index, such as the log size before an
        // action, to skip lines written earlier.
        for (int i = from; i < static_cast<int>(ui.logLines.size()); ++i)
            if (ui.logLines[static_cast<std::size_t>(i)] == line)
                return i;
        return -1;
    }
    bool shownStartingWith(const std::string& prefix) const
    {
        // rfind(prefix, 0) == 0 is a starts-with test.
        return std::any_of(ui.logLines.begin(), ui.logLines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    // Downloads a-slow.bin and b-next.bin and stops the first while it moves.
    void stopTheFirstOfTwoDownloads()
    {
        // Throttled, so that the first file is still moving when it is stopped.
        kivtest::writeFile(root.file("a-slow.bin"), pattern(2 << 20, 12));
        // The first file is 2 << 20 = 2,097,152 bytes and the second only 3000, so on the
        // throttled server the stop falls inside the first.
        kivtest::writeFile(root.file("b-next.bin"), pattern(3000, 13));
        connect(startTransferServer(root.path(), {"--throttle", "200000"}));
        selectRemote({"a-slow.bin", "b-next.bin"});
        s->mnu_DownloadClick();
        // Waits until the first file is really moving: the download status, a-slow.bin as the
        // current item and at least one byte counted.
        ASSERT_TRUE(kivtest::waitUntil([&] {
            return s->g_Status == engine::gsDownload && s->g_CurRemote == "a-slow.bin" && s->ListBytes >= 1;
        }));
        s->v_FTPAbort();
        // Right after the stop, the next step queued is PWD, so the folder is read again before
        // the batch goes on.
        EXPECT_EQ(s->g_StepQueue.front(), "PWD");
        ASSERT_TRUE(waitIdle(30000)) << sessionFile();
    }
};

}  // namespace

TEST_F(TransferLive, LongNamesTravelWholeBothWays)
{
    // n98 has 98 characters and n150 has 146 plus ".bin", which makes 150.
    const std::string n98(98, 'a'), n150 = std::string(146, 'b') + ".bin";
    kivtest::writeFile(root.file(n98), pattern(3000, 1));
    kivtest::writeFile(root.file(n150), pattern(5000, 2));
    connect();
    selectRemote({n98, n150});
    s->mnu_DownloadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_EQ(kivtest::readFile(local.file(n98)), pattern(3000, 1));
    EXPECT_EQ(kivtest::readFile(local.file(n150)), pattern(5000, 2));
    // A copy cut to 97 characters would show that the name was shortened on the way.
    EXPECT_FALSE(exists(local.file(n98.substr(0, 97)))) << "no truncated copy";
    EXPECT_EQ(s->g_DownloadCount, 2);
    // recentDocuments gets each downloaded local path, in the order the downloads finished.
    EXPECT_EQ(ui.recentDocuments, (std::vector<std::string>{local.file(n98), local.file(n150)}));

    // And back up under other long names.
    const std::string up = std::string(120, 'c') + ".dat";
    kivtest::writeFile(local.file(up), pattern(7000, 3));
    // The upload reads its source folder from g_LocalDir and not from the prefs.
    s->g_LocalDir = local.path();
    selectLocal({{up, 1}});
    s->mnu_UploadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_EQ(kivtest::readFile(root.file(up)), pattern(7000, 3));
    EXPECT_GE(s->RemotePane.indexOfName(up), 0) << "listed again after the batch";
}

// A folder in the selection is skipped: only the two files arrive, no local folder is made, and
// the download count is 2.
TEST_F(TransferLive, TwoFilesAndAFolderSelectedDownloadTheTwoFiles)
{
    kivtest::writeFile(root.file("one.bin"), "1");
    kivtest::writeFile(root.file("two.bin"), "22");
    QDir(QString::fromStdString(root.path())).mkdir("folder");
    kivtest::writeFile(root.file("folder/inner.bin"), "3");
    connect();
    selectRemote({"one.bin", "folder", "two.bin"});
    s->mnu_DownloadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_EQ(kivtest::readFile(local.file("one.bin")), "1");
    EXPECT_EQ(kivtest::readFile(local.file("two.bin")), "22");
    EXPECT_FALSE(exists(local.file("folder")));
    EXPECT_EQ(s->g_DownloadCount, 2);
    EXPECT_GE(ui.localListings, 1) << "the local pane is listed again at the end of the batch";
    // The local pane model learnt of the new files at once.
    EXPECT_GE(s->LocalPane.indexOfName("one.bin"), 0);
    // The item added to the model straight after the download shows "?" as its date until the pane
    // is listed again.
    EXPECT_EQ(s->LocalPane.PaneItemDate(s->LocalPane.indexOfName("two.bin")), "?");
}

TEST_F(TransferLive, TransferTypeFollowsTheMasksPerFile)
{
    kivtest::writeFile(root.file("notes.txt"), "line one\r\nline two\r\n");
    kivtest::writeFile(root.file("b.zip"), pattern(100, 4));
    connect();
    // Since the listing left ASCII in place, the first download must switch to binary with TYPE I.
    ASSERT_FALSE(s->g_BinaryMode) << "the listing left the type at ASCII";
    selectRemote({"notes.txt", "b.zip"});
    s->mnu_DownloadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    // List order: b.zip first (binary), then notes.txt (text by the masks).
    const int typeI = position("Command : TYPE I");
    const int retrZip = position("Command : RETR b.zip");
    // The search starts at the RETR of b.zip, so a TYPE A sent earlier, for example for the
    // listing, does not count.
    const int typeA = position("Command : TYPE A", retrZip);
    const int retrTxt = position("Command : RETR notes.txt");
    ASSERT_GE(typeI, 0) << sessionFile();
    EXPECT_LT(typeI, retrZip);
    EXPECT_LT(retrZip, typeA);
    EXPECT_LT(typeA, retrTxt);
    // The download was in ASCII mode, so the CRLF line ends arrive as LF.
    EXPECT_EQ(kivtest::readFile(local.file("notes.txt")), "line one\nline two\n") << "text lines end with LF here";
    EXPECT_EQ(kivtest::readFile(local.file("b.zip")), pattern(100, 4));

    // Uploads choose by the same masks; "Transfer Type" 1 forces binary.
    kivtest::writeFile(local.file("a.txt"), "text\n");
    prefs.SetNumber("Transfer Type", 1);
    s->g_LocalDir = local.path();
    selectLocal({{"a.txt", 1}});
    // Only lines after this index belong to the upload, so the download's TYPE commands are not
    // counted.
    const std::size_t before = ui.logLines.size();
    s->mnu_UploadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    const int stor = position("Command : STOR a.txt", static_cast<int>(before));
    ASSERT_GE(stor, 0);
    const int typeAfter = position("Command : TYPE A", static_cast<int>(before));
    // Passes when there is no TYPE A at all, or only one after the STOR.
    EXPECT_TRUE(typeAfter < 0 || typeAfter > stor) << "forced binary: no switch to ASCII before the STOR";
    EXPECT_GE(position("Command : TYPE I", static_cast<int>(before)), 0);
    EXPECT_EQ(kivtest::readFile(root.file("a.txt")), "text\n");
}

// part.bin holds 1000 of its 4000 bytes locally, so it can be resumed and the download must send
// REST 1000 before RETR. short.bin is larger locally (5000 against 4000), so resuming is offered
// as impossible and it is skipped.
TEST_F(TransferLive, ResumeContinuesFromTheLocalSize)
{
    const std::string data = pattern(4000, 5);
    kivtest::writeFile(root.file("part.bin"), data);
    kivtest::writeFile(local.file("part.bin"), data.substr(0, 1000));
    kivtest::writeFile(root.file("short.bin"), data.substr(0, 4000));
    kivtest::writeFile(local.file("short.bin"), pattern(5000, 6));
    connect();
    // Answers are used in the order the questions come, which is the listing order: part.bin, then
    // short.bin.
    ui.resumeAnswers.push_back({engine::efResume});  // part.bin: resume
    ui.resumeAnswers.push_back({engine::efSkip});  // short.bin: skip
    selectRemote({"part.bin", "short.bin"});
    s->mnu_DownloadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    ASSERT_EQ(ui.resumeAsked.size(), 2u);
    EXPECT_TRUE(ui.resumeAsked[0].resumePossible);
    // The name asked about is the item's local part, the full path.
    EXPECT_EQ(ui.resumeAsked[0].message, s->GetText(553) + " \n\r" + local.file("part.bin") + "?");
    EXPECT_FALSE(ui.resumeAsked[1].resumePossible) << "local 5000 bytes, remote 4000";
    EXPECT_GE(position("Command : REST 1000"), 0) << sessionFile();
    EXPECT_LT(position("Command : REST 1000"), position("Command : RETR part.bin"));
    // Status text 305 with the local path is shown once, for the resumed file only.
    EXPECT_EQ(shown("Status : " + s->GetText(305) + " " + local.file("part.bin")), 1);
    EXPECT_EQ(kivtest::readFile(local.file("part.bin")), data);
    EXPECT_EQ(kivtest::readFile(local.file("short.bin")), pattern(5000, 6)) << "skipped, untouched";
}

TEST_F(TransferLive, OverwriteForAllAsksOnce)
{
    for (const char* n : {"x1.bin", "x2.bin", "x3.bin"}) {
        kivtest::writeFile(root.file(n), pattern(2000, 7));
        kivtest::writeFile(local.file(n), "old");
    }
    connect();
    // One Overwrite answer with its second field true covers all three files, so the question
    // comes only once.
    ui.resumeAnswers.push_back({engine::efOverwrite, true});
    selectRemote({"x1.bin", "x2.bin", "x3.bin"});
    s->mnu_DownloadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_EQ(ui.resumeAsked.size(), 1u);
    // The remembered default action ends up at 3.
    EXPECT_EQ(s->g_DefaultAction, 3);
    for (const char* n : {"x1.bin", "x2.bin", "x3.bin"})
        EXPECT_EQ(kivtest::readFile(local.file(n)), pattern(2000, 7)) << n;
}

// The remote copy holds the first 1000 of 4000 bytes, so resuming sends REST 1000 before STOR. The
// folder sub (kind 0) is not queued, and the size shown after the new listing is the full 4000.
TEST_F(TransferLive, UploadResumeSendsRestAndStor)
{
    const std::string data = pattern(4000, 8);
    kivtest::writeFile(root.file("up.bin"), data.substr(0, 1000));
    kivtest::writeFile(local.file("up.bin"), data);
    connect();
    ui.resumeAnswers.push_back({engine::efResume});
    s->g_LocalDir = local.path();
    selectLocal({{"up.bin", 1}, {"sub", 0}});
    s->mnu_UploadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    ASSERT_EQ(ui.resumeAsked.size(), 1u);
    EXPECT_TRUE(ui.resumeAsked[0].resumePossible);
    EXPECT_GE(position("Command : REST 1000"), 0) << sessionFile();
    EXPECT_LT(position("Command : REST 1000"), position("Command : STOR up.bin"));
    EXPECT_EQ(kivtest::readFile(root.file("up.bin")), data);
    EXPECT_EQ(s->g_UploadCount, 1) << "the folder was not queued";
    EXPECT_EQ(s->RemotePane.PaneItemSize(s->RemotePane.indexOfName("up.bin")), "4000")
        << "listed again from the server";
}

TEST_F(TransferLive, BrokenDownloadIsResumedToAnIdenticalFile)
{
    const std::string data = pattern(1 << 20, 9);
    kivtest::writeFile(root.file("big.bin"), data);
    // The server cuts the download of a 1 MiB file after 300000 bytes. Text 307 is shown once, a
    // REST retry follows, and the local file ends up equal byte for byte.
    connect(startTransferServer(root.path(), {"--break-download", "big.bin", "--after", "300000"}));
    selectRemote({"big.bin"});
    s->mnu_DownloadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_EQ(shown("Error : " + s->GetText(307)), 1) << sessionFile();
    EXPECT_TRUE(shownStartingWith("Command : REST ")) << sessionFile();
    EXPECT_TRUE(kivtest::readFile(local.file("big.bin")) == data) << "byte-identical after the retry";
}

TEST_F(TransferLive, BrokenUploadOverAListedFileStartsAgainFromZero)
{
    // The listing shows an older, larger file; the fresh upload breaks early.
    // The retry must not continue at the old listed size, which would leave a
    // hole in the file.
    kivtest::writeFile(root.file("grow.bin"), pattern(200000, 10));
    const std::string data = pattern(300000, 11);
    kivtest::writeFile(local.file("grow.bin"), data);
    // The upload is cut after 40000 bytes. If the retry continued from the listed 200000, the
    // result would differ from data, so equality proves it started again from zero. Text 306 is
    // shown once.
    connect(startTransferServer(root.path(),
                                {"--break-upload", "grow.bin", "--after", "40000", "--throttle", "1000000"}));
    ui.resumeAnswers.push_back({engine::efOverwrite});
    s->g_LocalDir = local.path();
    selectLocal({{"grow.bin", 1}});
    s->mnu_UploadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_EQ(shown("Error : " + s->GetText(306)), 1) << sessionFile();
    EXPECT_TRUE(kivtest::readFile(root.file("grow.bin")) == data);
}

TEST_F(TransferLive, UploadThatAlwaysBreaksAtTheSamePlaceIsGivenUp)
{
    // Every attempt moves data, yet the server never keeps more than the
    // first 20000 bytes: the retries must end.
    kivtest::writeFile(local.file("stuck.bin"), pattern(100000, 14));
    kivtest::writeFile(local.file("after.bin"), pattern(5000, 15));
    // --always with --at-position cuts every attempt at 20000 bytes, and SetRetryPause(20) keeps
    // the retries short. The engine gives up after five: five errors, five REST 20000 and one
    // failure counted, and after.bin is still uploaded.
    connect(startTransferServer(root.path(), {"--break-upload", "stuck.bin", "--after", "20000", "--always",
                                              "--at-position", "--pause", "0.05"}));
    s->SetRetryPause(20);
    s->g_LocalDir = local.path();
    selectLocal({{"stuck.bin", 1}, {"after.bin", 1}});
    s->mnu_UploadClick();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_EQ(shown("Error : " + s->GetText(306)), 5) << sessionFile();
    EXPECT_TRUE(shownStartingWith("Error : Gave up on stuck.bin after 5 attempts that moved nothing: 426 "))
        << sessionFile();
    EXPECT_EQ(shown("Command : REST 20000"), 5) << "each retry continues where the server stopped";
    EXPECT_EQ(s->TransfersFailed, 1);
    EXPECT_TRUE(kivtest::readFile(root.file("after.bin")) == pattern(5000, 15)) << "the batch goes on";
}

TEST_F(TransferLive, AbortedDownloadGoesOnWithTheNextItem)
{
    // ASSERT_NO_FATAL_FAILURE ends this test when the helper's own ASSERTs failed.
    ASSERT_NO_FATAL_FAILURE(stopTheFirstOfTwoDownloads());
    EXPECT_EQ(kivtest::readFile(local.file("b-next.bin")), pattern(3000, 13));
    // The stopped file stays shorter than its 2 << 20 bytes.
    EXPECT_LT(kivtest::readFile(local.file("a-slow.bin")).size(), std::size_t(2 << 20)) << "stopped early";
    // PWD must come after the RETR of a-slow.bin and before the RETR of b-next.bin.
    EXPECT_GE(position("Command : PWD", position("Command : RETR a-slow.bin")), 0);
    EXPECT_LT(position("Command : PWD", position("Command : RETR a-slow.bin")),
              position("Command : RETR b-next.bin"))
        << "the folder is read again before the batch goes on";
}

// The folder is read again between the stop and the stopped item's check,
// which then sees the listing's 226: the stopped file still did not arrive.
TEST_F(TransferLive, AStoppedDownloadCountsAsFailedAndIsNotOfferedAsArrived)
{
    // One file failed and one arrived, and only b-next.bin reaches recentDocuments.
    ASSERT_NO_FATAL_FAILURE(stopTheFirstOfTwoDownloads());
    EXPECT_EQ(s->TransfersFailed, 1);
    EXPECT_EQ(s->TransfersDone, 1);
    EXPECT_EQ(ui.recentDocuments, std::vector<std::string>{local.file("b-next.bin")});
    // The course was not cleared after connecting, so entries starting with "rest " from the login
    // are skipped. The first other entry belongs to the stopped file and must start with "failed".
    const auto firstEnd = std::find_if(ui.course.begin(), ui.course.end(),
                                       [](const std::string& c) { return c.rfind("rest ", 0) != 0; });
    ASSERT_NE(firstEnd, ui.course.end());
    EXPECT_EQ(firstEnd->rfind("failed", 0), 0u) << *firstEnd << ": the front is told so";
}

// The folder d is listed first, so RMD comes before DELE. One MLSD follows the batch, and
// ListBytes is 0 after that listing. Neither entry is left on the server or in the pane.
TEST_F(TransferLive, DeleteFileAndEmptyFolderThenListOnce)
{
    kivtest::writeFile(root.file("f.txt"), "x");
    QDir(QString::fromStdString(root.path())).mkdir("d");
    connect();
    const std::size_t before = ui.logLines.size();
    selectRemote({"f.txt", "d"});
    s->DeleteRemoteEntries();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    // List order: the folder first.
    const int rmd = position("Command : RMD d", static_cast<int>(before));
    const int dele = position("Command : DELE f.txt", static_cast<int>(before));
    ASSERT_GE(rmd, 0);
    EXPECT_LT(rmd, dele);
    EXPECT_GE(position("Command : MLSD", dele), 0);
    EXPECT_EQ(s->ListBytes, 0) << "the listing that followed reset the counter";
    EXPECT_FALSE(exists(root.file("f.txt")));
    EXPECT_FALSE(exists(root.file("d")));
    EXPECT_LT(s->RemotePane.indexOfName("f.txt"), 0);
}

// The server refuses RMD for a folder that is not empty, so the engine tries "RMD -r full" after
// it. That fails as well, no MLSD follows, and the folder stays.
TEST_F(TransferLive, RefusedRmdIsRetriedRecursively)
{
    QDir(QString::fromStdString(root.path())).mkpath("full/inner");
    connect();
    selectRemote({"full"});
    const std::size_t before = ui.logLines.size();
    s->DeleteRemoteEntries();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    const int rmd = position("Command : RMD full", static_cast<int>(before));
    ASSERT_GE(rmd, 0);
    EXPECT_GT(position("Command : RMD -r full", rmd), rmd);
    // pyftpdlib knows no "RMD -r": nothing was removed, so nothing is listed.
    EXPECT_LT(position("Command : MLSD", rmd), 0);
    EXPECT_TRUE(exists(root.file("full/inner")));
}

// The first dialog, for a.txt, is cancelled and leaves it as it is. The second renames b.txt to
// b2.txt. The dialog starts with the old name, uses text 310 as its caption and shows text 313
// with the quoted name as its hint.
TEST_F(TransferLive, RenameWithTheFirstDialogCancelled)
{
    kivtest::writeFile(root.file("a.txt"), "a");
    kivtest::writeFile(root.file("b.txt"), "b");
    connect();
    ui.inputAnswers.push_back({engine::DialogResult::Cancel, ""});
    ui.inputAnswers.push_back({engine::DialogResult::Yes, "b2.txt"});
    selectRemote({"a.txt", "b.txt"});
    s->RenameRemoteEntries();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    ASSERT_EQ(ui.inputAsked.size(), 2u);
    EXPECT_EQ(ui.inputAsked[0].input, "a.txt");
    EXPECT_EQ(ui.inputAsked[0].caption, s->GetText(310));
    EXPECT_EQ(ui.inputAsked[0].hint, s->GetText(313) + " : \"a.txt\"");
    EXPECT_TRUE(exists(root.file("a.txt")));
    EXPECT_TRUE(exists(root.file("b2.txt")));
    EXPECT_GE(s->RemotePane.indexOfName("b2.txt"), 0) << "listed again";
}

// The first MKD succeeds and the folder is listed. The second is refused because the folder
// exists, yet an MLSD still follows it.
TEST_F(TransferLive, MakeFolderListsAfterwardsEvenWhenRefused)
{
    connect();
    ui.inputAnswers.push_back({engine::DialogResult::Yes, "newdir"});
    s->v_FTPMkDir();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(root.file("newdir"))).isDir());
    EXPECT_GE(s->RemotePane.indexOfName("newdir"), 0);

    const std::size_t before = ui.logLines.size();
    ui.inputAnswers.push_back({engine::DialogResult::Yes, "newdir"});  // exists: refused
    s->v_FTPMkDir();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    const int mkd = position("Command : MKD newdir", static_cast<int>(before));
    ASSERT_GE(mkd, 0);
    EXPECT_GE(position("Command : MLSD", mkd), 0);
}

// User command 3 comes from the prefs and is sent unchanged. ExecuteCommand asks with the input
// "FTP Command" and the caption "Execute command" and sends the answer word for word. The session
// stays connected afterwards.
TEST_F(TransferLive, RawAndUserCommandsAreSentUnchanged)
{
    connect();
    prefs.SetText("User Command 3", "NOOP");
    s->RunUserCommand(3);
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_EQ(shown("Command : NOOP"), 1);
    ui.inputAnswers.push_back({engine::DialogResult::Yes, "SITE HELP"});
    s->ExecuteCommand();
    ASSERT_TRUE(waitIdle()) << sessionFile();
    EXPECT_EQ(ui.inputAsked.back().input, "FTP Command");
    EXPECT_EQ(ui.inputAsked.back().caption, "Execute command");
    EXPECT_EQ(shown("Command : SITE HELP"), 1);
    EXPECT_TRUE(s->g_Connected) << "a refused raw command leaves the session up";
}

TEST_F(TransferLive, ViewDownloadsATemporaryCopyAndOpensIt)
{
    kivtest::writeFile(root.file("readme"), "read me\n");
    kivtest::writeFile(root.file("page.html"), "<p>x</p>\n");
    connect();
    selectRemote({"readme"});
    // The System viewer hands the copy to the shell. Its path is a Temp folder under the
    // application folder plus tmp_ and four lowercase letters or digits.
    s->ViewRemoteFile(engine::Session::Viewer::System);
    ASSERT_TRUE(waitIdle()) << sessionFile();
    ASSERT_EQ(ui.shellOpened.size(), 1u);
    const std::string opened = ui.shellOpened[0];
    EXPECT_TRUE(std::regex_match(opened, std::regex(".*/Temp/tmp_[a-z0-9]{4}"))) << opened;
    EXPECT_EQ(opened.rfind(dir.path(), 0), 0u) << "inside the application folder";
    EXPECT_EQ(kivtest::readFile(opened), "read me\n") << "readme moves as text";

    selectRemote({"page.html"});
    s->ViewRemoteFile(engine::Session::Viewer::Internal);
    ASSERT_TRUE(waitIdle()) << sessionFile();
    ASSERT_EQ(ui.internalViews.size(), 1u);
    // The Internal viewer gets a copy that keeps the .html extension of the remote file.
    EXPECT_TRUE(std::regex_match(ui.internalViews[0], std::regex(".*/Temp/tmp_[a-z0-9]{4}\\.html")));
}

// A front without panes starts batches through the session and learns from
// its EngineUi how each item ended, what the batch did and when the engine
// rests; it never has to watch the session.
TEST_F(TransferLive, TheEngineTellsHowEachBatchEndedAndThenThatItRests)
{
    kivtest::writeFile(root.file("good.bin"), pattern(5000, 7));
    kivtest::writeFile(local.file("up1.bin"), pattern(300, 8));
    kivtest::writeFile(local.file("up2.bin"), pattern(400, 9));
    connect();
    // The engine is at rest once the last course entry starts with "rest ".
    auto restTold = [&] { return !ui.course.empty() && ui.course.back().rfind("rest ", 0) == 0; };
    ASSERT_TRUE(kivtest::waitUntil(restTold)) << sessionFile();
    EXPECT_EQ(ui.course.back(), "rest connected");
    EXPECT_GT(ui.activities, 0) << "the replies of the login are signs of life";

    using Course = std::vector<std::string>;
    // Each batch holds a description, a starter and the course it must produce. The tally counts
    // done/skipped/failed: 1/0/0 for one download, 0/1/0 for a skip and 2/0/0 for two uploads.
    const struct {
        const char* what;
        std::function<void()> start;
        Course expected;
    } batches[] = {
        {"a new file", [&] { s->DownloadInto("good.bin", local.path()); }, {"done", "tally 1/0/0", "rest connected"}},
        {"the same file again, skipped",
         [&] {
             ui.resumeAnswers.push_back({engine::efSkip});
             s->DownloadInto("good.bin", local.path());
         },
         {"skipped", "tally 0/1/0", "rest connected"}},
        {"two uploads in one batch",
         [&] { s->UploadBatch({local.file("up1.bin"), local.file("up2.bin")}); },
         {"done", "done", "tally 2/0/0", "rest connected"}},
    };
    for (const auto& b : batches) {
        // The course is cleared first, so only this batch's entries are compared.
        ui.course.clear();
        b.start();
        ASSERT_TRUE(kivtest::waitUntil(restTold)) << b.what << '\n' << sessionFile();
        EXPECT_EQ(ui.course, b.expected) << b.what;
    }
    EXPECT_EQ(kivtest::readFile(local.file("good.bin")), pattern(5000, 7));
    EXPECT_EQ(kivtest::readFile(root.file("up2.bin")), pattern(400, 9));

    // A file the server does not have fails with the server's refusal.
    ui.course.clear();
    // Refused by the server: the failed entry carries the 550 reply, then the tally 0/0/1, then
    // the rest.
    s->DownloadInto("missing.bin", local.path());
    ASSERT_TRUE(kivtest::waitUntil(restTold)) << sessionFile();
    ASSERT_EQ(ui.course.size(), 3u);
    EXPECT_EQ(ui.course[0].rfind("failed: 550 ", 0), 0u) << ui.course[0];
    EXPECT_EQ(ui.course[1], "tally 0/0/1");
    EXPECT_EQ(ui.course[2], "rest connected");

    ui.course.clear();
    // ResetSession closes the session, and "rest closed" must be the only entry.
    s->ResetSession();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !ui.course.empty() && ui.course.back() == "rest closed"; }))
        << sessionFile();
    EXPECT_EQ(ui.course, Course{"rest closed"}) << "no rest is told while the farewell runs";
}
