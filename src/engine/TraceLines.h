#pragma once
// The trace lines the step handlers and the client's events write to
// session.log. Other tools read that file line by line, so each line keeps one
// fixed shape, kept here as one table; extra diagnostics go into lines of
// their own, never into these.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class TraceId {
    v_FTPNext,
    ftp_connect,
    ftp_Disconnect,
    ftp_DisconnectEnd,  // the second line ftp_Disconnect writes
    v_Connect,
    v_FTPUser,
    v_FTPPass,
    v_FTPCheckLogin,
    v_FTPCheckSyst,
    v_FTPFeat,
    v_FTPCheckFeat,
    v_FTPPwd,
    v_FTPPWDCOmplete,
    v_FTPCwd,
    v_FTPLCwd,
    v_FTPCwdComplete,
    v_FTPCdUp,
    v_FTPTryList,
    v_FTPList,
    v_FTPList2,
    v_FTPType,
    v_FTPDownload,
    v_FTPDownloadnext,
    v_FTPCheckDownload,
    v_FTPReDownload,
    v_FTPUpload,
    v_FTPUploadNext,
    v_FTPCheckUpload,
    v_FTPCheckUploadCounts,  // the second line v_FTPCheckUpload writes
    v_FTPReUpload,
    v_FTPDelete,
    v_FTPDeleteDir,  // also written by v_FTPDeleteDirRecursive
    v_FTPDeleteNext,
    v_FTPCheckDelete,
    v_FTPRename,
    v_FTPRenameNext,
    v_FTPMkDir,
    v_FTPAbort,
    v_FTPCustomExec,
    v_FTPGetIndex,
    v_FTPCheckIndexDownload,
    mnu_DownloadClick,
    mnu_UploadClick,
    AddingToRecent,
    OnRequestDone,
    OnResponse,
    OnReadyToTransmit,
    OnStateChange,
    OnProgress,
    OnSessionClosed,
    OnSessionConnected,
    OnBgException,
};

// What a line may carry. Which of them a line shows is fixed by its row.
struct TraceFields {
    std::string text{};           // a name, path, step or message
    std::int64_t number = 0;      // a count, state, type flag or action
    int statusCode = 0;           // the client's StatusCode
    std::int64_t listBytes = 0;   // ListBytes
    int gc = 0;                   // g_Connected as 0 or 1
    int gs = 0;                   // g_Status
};

struct TraceRow {
    TraceId id;
    // The line with its fields as {text}, {n}, {code}, {bytes}, {gc}, {gs}.
    std::string_view pattern;
};

// Every row, in the order of TraceId.
const TraceRow* TraceRows(std::size_t& count);

std::string TraceLine(TraceId id, const TraceFields& fields);

}  // namespace engine
