// The upload pipeline: the Upload command fills the transfer queue with the
// selected local files; "UploadNext" takes the head item (handing over to the
// download pipeline for a download item), "CheckUpload" judges the end and
// either goes on or retries the broken upload.
#include "engine/Session.h"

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
        AddQueueItem({name, qkUploadWaiting, false, path});
        ui_.QueueViewChanged();
    }
    if (g_Status == gsIdle) {
        g_DownloadCount = 0;
        g_UploadCount = 0;
    }
    if (!TransferQueue.empty() && g_Status == gsIdle) {
        g_DefaultAction = 0;
        v_FTPUploadNext();
    }
}

void Session::v_FTPUploadNext()
{
    Trace(TraceId::v_FTPUploadNext, {.number = static_cast<std::int64_t>(TransferQueue.size())});
    if (!g_Connected || g_Status == gsUpload)
        return;
    if (TransferQueue.empty()) {
        SetStatus(gsIdle);
        if (g_DownloadCount != 0)
            ui_.ListLocalDir();
        ui_.QueueViewChanged();
        if (g_UploadCount != 0)
            v_FTPList();  // the remote folder changed
        else
            v_FTPNext();
        return;
    }
    const QueueItem head = TransferQueue.front();
    SetStatus(gsIdle);
    if (!QueueItemIsUpload(head)) {
        v_FTPDownloadnext();
        return;
    }
    if (RefuseUnsafeName(head.remoteName)) {
        ++TransfersFailed;
        TransferQueue.erase(TransferQueue.begin());
        ui_.QueueViewChanged();
        v_FTPUploadNext();
        return;
    }
    // The masks are matched against the file's name, as for downloads.
    const bool text = NeedsTextMode(LocalFileNamePart(head.localPath));
    if (text == g_BinaryMode) {
        PushStep("UploadNext");
        v_FTPType(!text);
        return;
    }
    queueHandOver_ = true;
    v_FTPUpload(head.localPath, head.remoteName, g_DefaultAction);
}

void Session::v_FTPUpload(const std::string& local, std::string remote, int action)
{
    const bool fromQueue = std::exchange(queueHandOver_, false);
    Trace(TraceId::v_FTPUpload, {.text = local});
    if (!g_Connected)
        return;
    if (remote.empty())
        remote = LocalFileNamePart(local);
    if (RefuseUnsafeName(remote)) {
        // A new name from the resume dialog: it names a file of the remote
        // folder, as every queued name does.
        ++TransfersFailed;
        transferFromQueue_ = fromQueue;
        DropHeadItem();
        SetStatus(gsIdle);
        if (fromQueue)
            v_FTPUploadNext();
        else
            v_FTPNext();
        return;
    }
    const std::string source = local.find('/') != std::string::npos ? local : JoinLocalPath(g_LocalDir, local);
    const std::int64_t localSize = LocalSizeOf(source);
    const std::int64_t remoteSize = RemoteSizeOf(remote);
    bool resume = false;
    if (RemotePane.indexOfName(remote) >= 0) {
        g_FileName = remote;
        g_Choice = remoteSize < localSize ? 1 : 0;
        targetLarger_ = localSize > 0 && remoteSize > localSize;
        switch (AskExistingFile(action, g_Choice == 1, localSize == 0)) {
        case efSkip:
            SkipThroughCheckStep(fromQueue, "CheckUpload");
            return;
        case efRename:
            queueHandOver_ = fromQueue;
            v_FTPUpload(local, g_FileName, efAsk);
            return;
        case efResume:
            if (localSize > 0 && remoteSize > localSize) {
                ResumeRefused(remote, localSize, remoteSize, true, fromQueue);
                return;
            }
            resume = true;
            break;
        case efOverwrite:
            break;
        default:  // efCancel or efAsk
            DropExistingFile(fromQueue);
            return;
        }
    }
    if (resume && !g_BinaryMode) {
        // The server's copy has the network's line ends: its size is no
        // offset into the local file.
        LogLine("Status : " + TextWith(3201, {remote}));
        resume = false;
    }
    ++g_UploadCount;
    BeginTransfer(fromQueue, GetText(304) + " " + local, remote, source, gsUpload, "CheckUpload");
    if (resume) {
        LogLine("Status : " + GetText(305) + " " + remote);
        MarkHeadRunning(remote, qkUploadRunning, true, g_CurLocal);
        SetExpectedBytes(localSize - remoteSize);
        uploadStartOffset_ = remoteSize;
        ftp_.SetResumeAt(remoteSize);
        StartRequest([this] { ftp_.RestPut(); });
    } else {
        if (local != remote)
            LogLine("Status : " + GetText(304) + " " + local + " " + GetText(400) + " " + remote);
        else
            LogLine("Status : " + GetText(304) + " " + remote);
        MarkHeadRunning(remote, qkUploadRunning, false, g_CurLocal);
        SetExpectedBytes(localSize);
        uploadStartOffset_ = 0;
        ftp_.SetResumeAt(0);
        StartRequest([this] { ftp_.Put(); });
    }
}

void Session::v_FTPCheckUpload()
{
    const int code = ftp_.StatusCode();
    Trace(TraceId::v_FTPCheckUpload);
    Trace(TraceId::v_FTPCheckUploadCounts, {.statusCode = code, .listBytes = ListBytes});
    if (!g_Connected) {
        // Go on like the download side does; the queue was emptied when the
        // session closed, so this only lets the waiting steps run.
        v_FTPNext();
        return;
    }
    ftp_.SetLocalFileName("");
    ftp_.SetHostFileName("");
    ftp_.SetDisplayFileFlag(true);
    if (g_Status == gsUpload && !skipping_ && !g_AbortRequested && code != 226) {
        const std::string localError = ftp_.LocalFileError();
        if (!localError.empty()) {
            FailTransfer(TextWith(3207, {g_CurLocal, localError}), true);
            return;
        }
        const std::int64_t moved = ftp_.ByteCount();
        if (moved > 0 || attemptsOfFile_ > 1) {
            transferReply_ = ftp_.LastResponse();
            if (g_BinaryMode) {
                // What went into the socket is not what the server kept: ask it.
                PushStep("CheckUploadSize");
                ftp_.SetHostFileName(g_CurRemote);
                StartRequest([this] { ftp_.Size(); });
                return;
            }
            RetryOrGiveUp(GotFurther(moved), true);
            return;
        }
    } else if (code != 226 && ListBytes >= 1) {
        v_FTPReUpload();
        return;
    }
    SetStatus(gsIdle);
    CountTransferEnd(code);
    noProgressAttempts_ = 0;
    DropHeadItem();
    if (code == 226) {
        const int index = RemotePane.indexOfName(g_CurRemote);
        if (index >= 0)
            RemotePane.removeAt(index);
        RemotePane.AddPaneItem(1, g_CurRemote, std::to_string(LocalSizeOf(g_CurLocal)), "?", "----------");
        ui_.PaneChanged(kiv::RemotePane);
    }
    v_FTPUploadNext();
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
void Session::v_FTPCheckUploadSize()
{
    const int code = ftp_.StatusCode();
    LogLine(".call v_FTPCheckUploadSize  StatusCode=" + std::to_string(code) + gcgs());
    ftp_.SetHostFileName("");
    if (!g_Connected) {
        v_FTPNext();
        return;
    }
    if (code != 213) {
        RetryOrGiveUp(GotFurther(ftp_.ByteCount()), true);
        return;
    }
    const std::int64_t held = ftp_.SizeResult();
    if (held >= LocalSizeOf(g_CurLocal)) {
        // All of it arrived and the server still says no.
        FailTransfer(TextWith(3210, {g_CurRemote, transferReply_}), true);
        return;
    }
    const bool progress = held > uploadStartOffset_;
    uploadStartOffset_ = held;
    RetryOrGiveUp(progress, true);
}

void Session::v_FTPReUpload()
{
    Trace(TraceId::v_FTPReUpload);
    if (g_Connected && !g_AbortRequested && g_Status == gsUpload) {
        LogLine("Error : " + GetText(306));
        StartUploadRetry();
        return;
    }
    if (g_Connected && g_AbortRequested)
        g_UseListCache = false;
    ++TransfersFailed;
    noProgressAttempts_ = 0;
    DropHeadItem();
    v_FTPNext();
}

void Session::StartUploadRetry()
{
    ++attemptsOfFile_;
    ResetTransferProgress();
    PushStep("CheckUpload");
    NameTransferToClient();
    // The server holds the file unchanged up to where this upload started (0
    // for a fresh one), so the retry continues from there; what the old
    // listing shows may be stale. A text-mode upload starts again from 0.
    ftp_.SetResumeAt(g_BinaryMode ? uploadStartOffset_ : 0);
    if (g_BinaryMode)
        StartRequest([this] { ftp_.RestPut(); });
    else
        StartRequest([this] { ftp_.Put(); });
}

}  // namespace engine
