// The upload pipeline: the Upload command fills the transfer queue with the
// selected local files; "UploadNext" takes the head item (handing over to the
// download pipeline for a download item), "CheckUpload" judges the end and
// either goes on or retries the broken upload.
#include "engine/Session.h"

#include "listings/MaskList.h"

#include <utility>

namespace engine {

namespace {
// Retries of one broken upload before it counts as failed.
constexpr int MaxUploadRetries = 5;
}  // namespace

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
        g_Status = gsIdle;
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
    g_Status = gsIdle;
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
    const std::string source = local.find('/') != std::string::npos ? local : JoinLocalPath(g_LocalDir, local);
    const std::int64_t localSize = LocalSizeOf(source);
    const std::int64_t remoteSize = RemoteSizeOf(remote);
    bool resume = false;
    if (RemotePane.indexOfName(remote) >= 0) {
        g_FileName = remote;
        g_Choice = remoteSize < localSize ? 1 : 0;
        switch (AskExistingFile(action, g_Choice == 1, localSize == 0)) {
        case 5:
            SkipThroughCheckStep(fromQueue, "CheckUpload");
            return;
        case 2:
            queueHandOver_ = fromQueue;
            v_FTPUpload(local, g_FileName, 0);
            return;
        case 1:
            resume = true;
            break;
        case 3:
            break;
        default:  // 4 or 0
            DropExistingFile(fromQueue);
            return;
        }
    }
    ++g_UploadCount;
    BeginTransfer(fromQueue, GetText(304) + " " + local, remote, source, gsUpload, "CheckUpload");
    if (resume) {
        LogLine("Status : " + GetText(305) + " " + remote);
        MarkHeadRunning(remote, qkUploadRunning, true, g_CurLocal);
        SetExpectedBytes(localSize - remoteSize);
        uploadStartOffset_ = remoteSize;
        uploadRetries_ = 0;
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
        uploadRetries_ = 0;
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
    if (code != 226 && ListBytes >= 1) {
        v_FTPReUpload();
        return;
    }
    g_Status = gsIdle;
    CountTransferEnd(code);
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

void Session::v_FTPReUpload()
{
    Trace(TraceId::v_FTPReUpload);
    if (g_Connected && !g_AbortRequested && g_Status == gsUpload && uploadRetries_ >= MaxUploadRetries) {
        // Given up on this file; the rest of the batch still goes.
        LogLine("Error : Gave up on " + g_CurRemote + " after " + std::to_string(uploadRetries_ + 1) +
                " broken attempts");
        g_Status = gsIdle;
        ++TransfersFailed;
        DropHeadItem();
        v_FTPUploadNext();
        return;
    }
    if (g_Connected && !g_AbortRequested && g_Status == gsUpload) {
        ++uploadRetries_;
        // The upload broke after data had moved. The server holds the file
        // unchanged up to where this upload started (0 for a fresh one), so the
        // retry continues from there; what the old listing shows may be stale.
        LogLine("Error : " + GetText(306));
        ResetTransferProgress();
        PushStep("CheckUpload");
        NameTransferToClient();
        ftp_.SetResumeAt(uploadStartOffset_);
        StartRequest([this] { ftp_.RestPut(); });
        return;
    }
    if (g_Connected && g_AbortRequested)
        g_UseListCache = false;
    ++TransfersFailed;
    DropHeadItem();
    v_FTPNext();
}

}  // namespace engine
