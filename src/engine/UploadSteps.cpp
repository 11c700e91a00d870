// The upload side: the Upload command and files dropped from outside fill the
// transfer queue with local files. The pipeline's steps are entries into the
// transfer routine, and what only an upload does (asking the server what it
// kept of a broken upload) is here.
#include "engine/TransferDirection.h"

#include "listings/MaskList.h"

#include <algorithm>
#include <utility>

namespace engine {

void Session::mnu_UploadClick()
{
    Trace(TraceId::mnu_UploadClick);
    if (LocalPane.empty() || LocalPane.selectedCount() == 0)
        return;
    std::vector<std::string> paths;
    for (int index : LocalPane.selectedIndexes()) {
        if (LocalPane.PaneItemKind(index) == kiv::fkDirectory)
            continue;  // folders are not uploaded
        paths.push_back(JoinLocalPath(g_LocalDir, LocalPane.PaneItemName(index)));
    }
    QueueUploads(paths);
}

void Session::UploadFiles(const std::vector<std::string>& paths)
{
    LogLine(".call UploadFiles - " + std::to_string(paths.size()) + gcgs());
    QueueUploads(paths);
}

void Session::QueueUploads(const std::vector<std::string>& paths)
{
    if (!g_Connected || (g_Status != gsIdle && g_Status != gsDownload && g_Status != gsUpload))
        return;
    if (paths.empty())
        return;
    if (g_Status == gsIdle)
        TransferQueue.clear();
    for (const std::string& path : paths) {
        const std::string name = LocalFileNamePart(path);
        if (RefuseUnsafeName(name)) {
            ++TransfersFailed;
            continue;
        }
        AddQueueItem({RemoteNameFor(name), qkUploadWaiting, false, path});
        ui_.QueueViewChanged();
    }
    if (g_Status == gsIdle) {
        g_DownloadCount = 0;
        g_UploadCount = 0;
    }
    if (!TransferQueue.empty() && g_Status == gsIdle) {
        g_DefaultAction = efAsk;
        v_FTPUploadNext();
    }
}

// ---- the pipeline's steps ----

void Session::v_FTPUploadNext() { TakeNextItem(Uploading); }

void Session::v_FTPUpload(const std::string& local, const std::string& remote, ExistingFileAction action)
{
    StartTransfer(Uploading, remote, local, action, false);
}

void Session::v_FTPCheckUpload() { CheckTransfer(Uploading); }

void Session::v_FTPCheckUploadSize() { CheckSizeReply(Uploading); }

void Session::v_FTPReUpload() { RetryTransfer(Uploading); }

// ---- what is the upload's own ----

// The server's 226 is the upload's end: what it kept is its word.
void Session::AcceptFinishedUpload(std::int64_t /*moved*/) { EndItem(Uploading, 226, false); }

void Session::JudgeBrokenUpload(std::int64_t moved)
{
    if (g_BinaryMode) {
        // What went into the socket is not what the server kept: ask it.
        AskServerSize(Uploading);
        return;
    }
    RetryOrGiveUp(Uploading, GotFurther(moved));
}

// Without the server's word on what it kept, a retry (which starts at the
// same offset again) made progress only when it got further than any before.
bool Session::GotFurther(std::int64_t moved)
{
    const bool further = moved > bestUploadBytes_;
    bestUploadBytes_ = std::max(bestUploadBytes_, moved);
    return further;
}

// After a broken binary upload: the size the server now holds is where the
// next attempt continues, and its growth is the attempt's progress.
void Session::JudgeUploadSizeReply(int code)
{
    if (code != 213) {
        RetryOrGiveUp(Uploading, GotFurther(ftp_.ByteCount()));
        return;
    }
    const std::int64_t held = ftp_.SizeResult();
    if (held >= LocalSizeOf(g_CurLocal)) {
        // All of it arrived and the server still says no.
        FailTransfer(Uploading, TextWith(3210, {g_CurRemote, transferReply_}));
        return;
    }
    const bool progress = held > attemptOffset_;
    attemptOffset_ = held;
    RetryOrGiveUp(Uploading, progress);
}

// The server holds the file unchanged up to where the last attempt started (0
// for a fresh one), so the retry continues from there; what the old listing
// shows may be stale.
std::int64_t Session::ServerCopyHolds() { return attemptOffset_; }

}  // namespace engine
