// The handlers' trace lines in session.log: every row of the table, and the
// handlers writing them.
#include "engine/TraceLines.h"

#include "SessionFixture.h"

#include <set>

using engine::TraceId;

// Formats every TraceId from one fixed set of fields and compares the whole text. TraceRows
// reports how many rows the table has. The set shows that no id is listed twice, and the array
// size must equal the row count, so a row added to the table without an expected line here makes
// the test fail.
TEST(EngineTraceLines, EveryRowHasItsExactShape)
{
    // The same values in every line: text "a b", number 7, StatusCode 550,
    // ListBytes 1234, connected, g_Status 5.
    const engine::TraceFields f{.text = "a b", .number = 7, .statusCode = 550, .listBytes = 1234, .gc = 1, .gs = 5};
    // Rows differ in which fields they show and in their spacing: two spaces before gc in most
    // lines, one in v_FTPReUpload, and none before "-" in v_FTPAbort. Each line is therefore
    // compared whole, not by its parts.
    const struct {
        TraceId id;
        const char* line;
    } expected[] = {
        {TraceId::v_FTPNext, ".log : v_FTPNext(7)=a b"},
        {TraceId::ftp_connect, ".call ftp_connect  gc=1 gs=5"},
        {TraceId::ftp_Disconnect, ".call ftp_Disconnect  gc=1 gs=5"},
        {TraceId::ftp_DisconnectEnd, ".call ftp_Disconnect"},
        {TraceId::v_Connect, ".call v_Connect"},
        {TraceId::v_FTPUser, ".call v_FTPUser  gc=1 gs=5"},
        {TraceId::v_FTPPass, ".call v_FTPPass  StatusCode=550 gc=1 gs=5"},
        {TraceId::v_FTPCheckLogin, ".call v_FTPCheckLogin  StatusCode=550 gc=1 gs=5"},
        {TraceId::v_FTPCheckSyst, ".log SYST=\"a b\""},
        {TraceId::v_FTPFeat, ".call v_FTPFeat  gc=1 gs=5"},
        {TraceId::v_FTPCheckFeat, ".log FEAT=\"a b\""},
        {TraceId::v_FTPPwd, ".call v_FTPPwd  gc=1 gs=5"},
        {TraceId::v_FTPPWDCOmplete, ".call v_FTPPWDCOmplete  gc=1 gs=5"},
        {TraceId::v_FTPCwd, ".call v_FTPCwd - a b gc=1 gs=5"},
        {TraceId::v_FTPLCwd, ".call v_FTPLCwd - a b gc=1 gs=5"},
        {TraceId::v_FTPCwdComplete, ".call v_FTPCwdComplete  gc=1 gs=5"},
        {TraceId::v_FTPCdUp, ".call v_FTPCdUp  gc=1 gs=5"},
        {TraceId::v_FTPTryList, ".call v_FTPTryList  gc=1 gs=5"},
        {TraceId::v_FTPList, ".call v_FTPList  gc=1 gs=5"},
        {TraceId::v_FTPList2, ".call v_FTPList2  gc=1 gs=5"},
        {TraceId::v_FTPType, ".call v_FTPType - 7 gc=1 gs=5"},
        {TraceId::v_FTPDownload, ".call v_FTPDownload a b gc=1 gs=5 action=7"},
        {TraceId::v_FTPDownloadnext, ".call v_FTPDownloadnext - 7 gc=1 gs=5"},
        {TraceId::v_FTPCheckDownload, ".call v_FTPCheckDownload  gc=1 gs=5"},
        {TraceId::v_FTPReDownload, ".call v_FTPReDownload  gc=1 gs=5"},
        {TraceId::v_FTPUpload, ".call v_FTPUpload - a b gc=1 gs=5"},
        {TraceId::v_FTPUploadNext, ".call v_FTPUploadNext - 7 gc=1 gs=5"},
        {TraceId::v_FTPCheckUpload, ".call v_FTPCheckUpload  gc=1 gs=5"},
        {TraceId::v_FTPCheckUploadCounts, ".log : StatusCode=550  ListBytes=1234"},
        {TraceId::v_FTPReUpload, ".call v_FTPReUpload gc=1 gs=5"},
        {TraceId::v_FTPDelete, ".call v_FTPDelete - a b gc=1 gs=5"},
        {TraceId::v_FTPDeleteDir, ".call v_FTPDeleteDir - a b gc=1 gs=5"},
        {TraceId::v_FTPDeleteNext, ".call v_FTPDeleteNext  StatusCode=550 dl.count=7 gc=1 gs=5"},
        {TraceId::v_FTPCheckDelete, ".call v_FTPCheckDelete  StatusCode=550 gc=1 gs=5"},
        {TraceId::v_FTPRename, ".call v_FTPRename - a b gc=1 gs=5"},
        {TraceId::v_FTPRenameNext, ".call v_FTPRenameNext - 7 gc=1 gs=5"},
        {TraceId::v_FTPMkDir, ".call v_FTPMkDir  gc=1 gs=5"},
        {TraceId::v_FTPAbort, ".call v_FTPAbort -  dl.count=7 gc=1 gs=5"},
        {TraceId::v_FTPCustomExec, ".call v_FTPCustomExec - a b gc=1 gs=5"},
        {TraceId::v_FTPGetIndex, ".call v_FTPGetIndex  \"a b\"  gc=1 gs=5"},
        {TraceId::v_FTPCheckIndexDownload, ".call v_FTPCheckIndexDownload  gc=1 gs=5"},
        {TraceId::mnu_DownloadClick, ".call mnu_DownloadClick  gs=5"},
        {TraceId::mnu_UploadClick, ".call mnu_UploadClick  gs=5"},
        {TraceId::AddingToRecent, ".log : Adding to recent - a b"},
        {TraceId::OnRequestDone, ".call : FTP.OnRequestDone"},
        {TraceId::OnResponse, ".call : FTP.OnResponse"},
        {TraceId::OnReadyToTransmit, ".call : FTP.OnReadyTransmit"},
        {TraceId::OnStateChange, ".call : FTP.OnStateChange - 7"},
        {TraceId::OnProgress, ".call : FTP.OnProgress - 7  g_Status=5"},
        {TraceId::OnSessionClosed, ".call : FTP.OnSessionClosed - 7  g_Status=5"},
        {TraceId::OnSessionConnected, ".log : Connected."},
        {TraceId::OnBgException, ".call : FTP.OnBgException - a b"},
    };
    // TraceRows fills rows through its reference parameter.
    std::size_t rows = 0;
    engine::TraceRows(rows);
    std::set<TraceId> seen;
    for (const auto& e : expected) {
        // TraceLine is called with the same fields for every id, so any field a row does not show
        // must not appear in its line.
        EXPECT_EQ(engine::TraceLine(e.id, f), e.line);
        seen.insert(e.id);
    }
    // A set as large as the table and an array as large as the table together mean that no row is
    // missing and none is repeated.
    EXPECT_EQ(seen.size(), rows) << "every row of the table is checked once";
    EXPECT_EQ(std::size(expected), rows);
}

// Text that looks like a field mark is put in as it stands and is never expanded: "{gc} {n}" stays
// literal, while the real gc field after it still reads 1.
TEST(EngineTraceLines, FieldMarksInsideANameStayAsTheyAre)
{
    const engine::TraceFields f{.text = "{gc} {n}", .gc = 1, .gs = 0};
    EXPECT_EQ(engine::TraceLine(TraceId::v_FTPCwd, f), ".call v_FTPCwd - {gc} {n} gc=1 gs=0");
}

// Drives the handlers on a session that pretends to be connected, then looks for each line in
// session.log. Between handlers the status goes back to idle and the step queue is cleared, so
// each one starts fresh and writes gs=0. The CwdComplete line is written from FTPRequestDone
// before the status is reset, so its gs is 5.
TEST_F(EngineSession, HandlersWriteTheirTableLines)
{
    pretendConnected();
    s->v_FTPCwd("pub");
    // The completion of the CWD reads this status code. As the note on the next line says, it then
    // goes on to PWD, whose line is also expected below.
    ftp.statusCode = 250;
    s->FTPRequestDone(0, 0);  // CwdComplete, then PWD
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    s->v_FTPLCwd("/srv/a b");
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    s->v_FTPCdUp();
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    s->v_FTPList();
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    s->v_FTPMkDir();
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    s->v_FTPCustomExec("NOOP");
    s->SetStatus(engine::gsIdle);
    s->g_StepQueue.clear();
    s->v_FTPDelete("old.txt");
    s->SetStatus(engine::gsIdle);
    s->v_FTPDeleteDir("old dir");
    s->SetStatus(engine::gsIdle);
    s->v_FTPRename("x");
    s->SetStatus(engine::gsIdle);
    // Two entries in dl make DeleteNext write dl.count=2, and the 250 set next is the StatusCode
    // it reports.
    s->dl = {{"a", 1}, {"b", 1}};
    ftp.statusCode = 250;
    s->v_FTPDeleteNext();
    // fileHasLine searches the whole session log, so the order of these lines is not checked. On a
    // failure the whole file is printed after the missing line.
    for (const char* line : {
             ".call v_FTPCwd - pub gc=1 gs=0",
             ".call v_FTPCwdComplete  gc=1 gs=5",
             ".call v_FTPPwd  gc=1 gs=0",
             ".call v_FTPLCwd - /srv/a b gc=1 gs=0",
             ".call v_FTPCdUp  gc=1 gs=0",
             ".call v_FTPList  gc=1 gs=0",
             ".call v_FTPMkDir  gc=1 gs=0",
             ".call v_FTPCustomExec - NOOP gc=1 gs=0",
             ".call v_FTPDelete - old.txt gc=1 gs=0",
             ".call v_FTPDeleteDir - old dir gc=1 gs=0",
             ".call v_FTPRename - x gc=1 gs=0",
             ".call v_FTPDeleteNext  StatusCode=250 dl.count=2 gc=1 gs=0",
         })
        EXPECT_TRUE(fileHasLine(line)) << line << "\n" << sessionFile();
}
