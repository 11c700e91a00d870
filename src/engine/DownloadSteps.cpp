// The download pipeline: the Download command and the "Download " step fill
// the transfer queue; "DownloadNext" takes the head item, switches the
// transfer type when needed and starts it; "CheckDownload" judges the end and
// either goes on or retries from the partial file. The view commands download
// into a temporary copy and open it afterwards.
#include "engine/Session.h"

#include "listings/MaskList.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

bool HasSeparator(const std::string& path) { return path.find('/') != std::string::npos; }

bool LocalExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A name as it may appear in a log line: control bytes (NUL among them) are
// written as \xNN so that the line shows what was refused.
std::string Printable(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string WithSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "tmp_" + four characters from a-z and 0-9 + the extension of the remote name.
std::string TemporaryViewName(const std::string& remote)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "tmp_";
    for (int i = 0; i < 4; ++i)
        name += alphabet[QRandomGenerator::global()->bounded(36)];
    const std::size_t dot = remote.rfind('.');
    if (dot != std::string::npos)
        name += remote.substr(dot);
    return name;
}

}  // namespace

// ---- sizes, names, queue ----

std::int64_t Session::RemoteSizeOf(const std::string& name) const
{
    const int index = RemotePane.indexOfName(name);
    if (index < 0)
        return 0;
    const std::string size = RemotePane.PaneItemSize(index);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), value);
    return ec == std::errc() && end == size.data() + size.size() && value > 0 ? value : 0;
}

std::int64_t Session::LocalSizeOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<std::int64_t>(st.st_size);
}

bool Session::RefuseUnsafeName(const std::string& name)
{
    if (IsSafeTransferName(name))
        return false;
    LogLine("Error : Refused the file name \"" + Printable(name) +
            "\": it is not a plain name inside the folder");
    return true;
}

bool Session::CountTransferEnd(int statusCode)
{
    if (std::exchange(skipping_, false)) {
        ++TransfersSkipped;
        return false;
    }
    if (statusCode == 226 && !g_AbortRequested) {
        ++TransfersDone;
        return true;
    }
    ++TransfersFailed;
    return false;
}

bool Session::AddQueueItem(QueueItem item)
{
    for (const QueueItem& queued : TransferQueue)
        if (queued == item)
            return false;
    TransferQueue.push_back(std::move(item));
    return true;
}

void Session::DropHeadItem()
{
    if (transferFromQueue_ && !TransferQueue.empty())
        TransferQueue.erase(TransferQueue.begin());
    transferFromQueue_ = false;
    ui_.QueueViewChanged();
}

void Session::MarkHeadRunning(const std::string& remote, char kind, bool resumed, const std::string& local)
{
    if (!transferFromQueue_ || TransferQueue.empty())
        return;
    TransferQueue.front() = QueueItem{remote, kind, resumed, local};
    ui_.QueueViewChanged();
}

void Session::ResetTransferProgress()
{
    ListBytes = 0;
    g_StartTime = Now();
    g_LastSecond = -1;
}

// Makes remote/local the running transfer, `checkStep` the step that judges its
// end, and hands both names to the client; the request itself is the caller's.
void Session::BeginTransfer(bool fromQueue, const std::string& statusText, const std::string& remote,
                            const std::string& local, EngineStatus status, const std::string& checkStep)
{
    transferFromQueue_ = fromQueue;
    skipping_ = false;
    attemptsOfFile_ = 1;
    noProgressAttempts_ = 0;
    bestUploadBytes_ = 0;
    attemptOffset_ = 0;
    ResetTransferProgress();
    SetStatusText(statusText);
    g_CurRemote = remote;
    g_CurLocal = local;
    SetStatus(status);
    PushStep(checkStep);
    g_AbortRequested = false;
    NameTransferToClient();
}

void Session::NameTransferToClient()
{
    ftp_.SetHostDirName(g_RemoteDir);
    ftp_.SetHostFileName(g_CurRemote);
    ftp_.SetLocalFileName(g_CurLocal);
    ftp_.SetPassive(prefs_.Flag("Passive Mode"));
    ftp_.SetDisplayFileFlag(false);
    ftp_.ClearOptions();
    // The client converts line ends by the type the server was last told.
    ftp_.SetBinary(g_BinaryMode);
}

void Session::SetExpectedBytes(std::int64_t bytes)
{
    // The progress figures work in whole numbers of the engine's width; a file
    // beyond it is simply shown as that large.
    g_ExpectedBytes = static_cast<int>(std::clamp<std::int64_t>(bytes, 1, INT_MAX));
}

bool Session::NeedsTextMode(const std::string& name) const
{
    switch (prefs_.Number("Transfer Type")) {
    case 1: return false;
    case 2: return true;
    default: break;
    }
    for (int list = 1; list <= 4; ++list) {
        const std::string masks = prefs_.Text("Transfer Mask " + std::to_string(list));
        if (!masks.empty() && kiv::MatchesMaskList(name, masks))
            return true;
    }
    return false;
}

// The existing-file question shared by both directions. `nothingToMove` is the
// case in which the file is skipped without asking.
int Session::AskExistingFile(int action, bool resumePossible, bool nothingToMove)
{
    int result = action;
    if (result == efResume && !resumePossible)
        result = efAsk;
    if (nothingToMove)
        result = efSkip;
    if (result != efAsk)
        return result;
    ResumeQuestion q;
    q.message = GetText(553) + " \n\r" + g_FileName + "?";
    q.caption = GetText(368);
    q.fileName = g_FileName;
    q.resumePossible = g_Choice == 1;
    q.targetLarger = std::exchange(targetLarger_, false);
    g_Choice = 0;
    result = ui_.ResumeDialog(q);
    if (q.applyToAll && (result == efResume || result == efOverwrite || result == efSkip))
        g_Choice = result;
    if (result == efRename) {
        if (q.fileName.empty())
            return efCancel;
        g_FileName = q.fileName;
    }
    if (g_Choice == efResume || g_Choice == efOverwrite || g_Choice == efSkip)
        g_DefaultAction = g_Choice;
    return result;
}

// The existing file is skipped: nothing moves, but the check step still runs
// and counts it.
void Session::SkipThroughCheckStep(bool fromQueue, const std::string& checkStep)
{
    ListBytes = 0;
    transferFromQueue_ = fromQueue;
    skipping_ = true;
    PushStep(checkStep);
    v_FTPNext();
}

// The existing file is left alone and its item leaves the queue; the rest of
// the queue waits.
void Session::DropExistingFile(bool fromQueue)
{
    ++TransfersSkipped;
    RefreshCommands();
    ClearStatusFields();
    transferFromQueue_ = fromQueue;
    DropHeadItem();
}

// ---- commands ----

void Session::mnu_DownloadClick()
{
    Trace(TraceId::mnu_DownloadClick);
    if (!g_Connected || (g_Status != gsIdle && g_Status != gsDownload && g_Status != gsUpload))
        return;
    if (RemotePane.empty() || RemotePane.selectedCount() == 0)
        return;
    if (g_Status == gsIdle)
        TransferQueue.clear();
    for (int index : RemotePane.selectedIndexes()) {
        const kiv::PaneItem* entry = RemotePane.item(index);
        // Folders are not descended into; a link listed as a folder may be a file.
        if (entry->kind == kiv::fkDirectory && !kiv::IsLinkEntry(*entry, g_SystemType))
            continue;
        const std::string name = RemotePane.PaneItemName(index);
        if (RefuseUnsafeName(name)) {
            ++TransfersFailed;
            continue;
        }
        AddQueueItem({name, qkDownloadWaiting, false, JoinLocalPath(g_LocalDir, name)});
    }
    ui_.QueueViewChanged();
    if (!TransferQueue.empty() && g_Status == gsIdle) {
        g_DownloadCount = 0;
        g_UploadCount = 0;
        g_DefaultAction = 0;
        v_FTPDownloadnext();
    }
}

bool Session::ConfirmTransferStart(TransferStart how, int question)
{
    if (!prefs_.Flag(how == TransferStart::Key ? "Confirm F5" : "Confirm DragDrop"))
        return true;
    return AskYesNo(question);
}

bool Session::AskYesNo(int question)
{
    Dialog.message = GetText(question);
    Dialog.caption = GetText(368);
    Dialog.hint.clear();
    return ui_.YesNoDialog(Dialog) == DialogResult::Yes;
}

void Session::DownloadPressed(TransferStart how)
{
    if (ConfirmTransferStart(how, 1003))
        mnu_DownloadClick();
}

void Session::UploadPressed(TransferStart how)
{
    if (ConfirmTransferStart(how, 1002))
        mnu_UploadClick();
}

void Session::v_FTPDownloadAdd(const std::string& name)
{
    LogLine(".call v_FTPDownloadAdd " + name + gcgs());
    if (!g_Connected) {
        v_FTPNext();
        return;
    }
    if (RefuseUnsafeName(name)) {
        ++TransfersFailed;
    } else {
        TransferQueue.push_back({name, qkDownloadWaiting, false, JoinLocalPath(g_LocalDir, name)});
        ui_.QueueViewChanged();
    }
    if (g_Status == gsIdle) {
        // A new batch: nothing chosen earlier (a view sets "overwrite") may
        // decide over the files of this one.
        g_DefaultAction = 0;
        v_FTPDownloadnext();
    }
}

void Session::ViewRemoteFile(Viewer viewer)
{
    if (!g_Connected || g_Status != gsIdle || RemotePane.selectedCount() != 1)
        return;
    const std::string name = RemotePane.PaneItemName(RemotePane.selectedIndexes().front());
    if (RefuseUnsafeName(name))
        return;
    const std::string temp = platform::cacheFolder() + "Temp";
    platform::MakePrivateFolder(temp);
    const std::string path = temp + "/" + TemporaryViewName(name);
    AppendStep((viewer == Viewer::System ? "View " : "View3 ") + path);
    g_DefaultAction = efOverwrite;
    v_FTPDownload(name, path, efAsk);
}

void Session::ViewLocalFile(Viewer viewer)
{
    if (LocalPane.selectedCount() != 1)
        return;
    const std::string name = LocalPane.PaneItemName(LocalPane.selectedIndexes().front());
    if (RefuseUnsafeName(name))
        return;
    const std::string path = JoinLocalPath(g_LocalDir, name);
    if (viewer == Viewer::System)
        v_ViewFile(path, false);
    else
        v_ViewFileInternal(path, false);
}

void Session::v_ViewFile(const std::string& path, bool asStep)
{
    LogLine(".call v_ViewFile " + path);
    if (asStep)
        platform::MakePrivateFile(path);  // a copy in Temp
    if (LocalExists(path))
        ui_.ShellOpen(path);
    if (asStep)
        v_FTPNext();
}

void Session::v_ViewFileInternal(const std::string& path, bool asStep)
{
    LogLine(".call v_ViewFileInternal " + path);
    if (asStep)
        platform::MakePrivateFile(path);  // a copy in Temp
    if (LocalExists(path))
        ui_.ViewFileInternal(path);
    if (asStep)
        v_FTPNext();
}

// ---- the pipeline ----

void Session::v_FTPDownloadnext()
{
    Trace(TraceId::v_FTPDownloadnext, {.number = static_cast<std::int64_t>(TransferQueue.size())});
    if (!g_Connected)
        return;
    if (g_Status == gsDownload && std::exchange(downloadArrived_, false)) {
        ui_.AddRecentDocument(g_CurLocal);
        Trace(TraceId::AddingToRecent, {.text = g_CurLocal});
    }
    if (TransferQueue.empty()) {
        // End of the batch. The engine is idle from here on, whatever ended last:
        // the listing below only starts from an idle engine.
        SetStatus(gsIdle);
        if (g_DownloadCount >= 1)
            ui_.ListLocalDir();
        ShowIdleStatus();
        ui_.QueueViewChanged();
        if (g_UploadCount >= 1)
            v_FTPList();
        else
            v_FTPNext();
        return;
    }
    const QueueItem head = TransferQueue.front();
    if (QueueItemIsUpload(head)) {
        SetStatus(gsIdle);
        v_FTPUploadNext();
        return;
    }
    if (RefuseUnsafeName(head.remoteName) || RefuseUnsafeName(LocalFileNamePart(head.localPath))) {
        ++TransfersFailed;
        TransferQueue.erase(TransferQueue.begin());
        ui_.QueueViewChanged();
        SetStatus(gsIdle);
        v_FTPDownloadnext();
        return;
    }
    const bool text = NeedsTextMode(head.remoteName);
    if (text == g_BinaryMode) {
        PushStep("DownloadNext");
        v_FTPType(!text);
        return;
    }
    ui_.QueueViewChanged();
    SetStatus(gsIdle);
    queueHandOver_ = true;
    v_FTPDownload(head.remoteName, head.localPath, g_DefaultAction);
}

void Session::v_FTPDownload(const std::string& remote, std::string local, int action)
{
    const bool fromQueue = std::exchange(queueHandOver_, false);
    Trace(TraceId::v_FTPDownload, {.text = remote, .number = action});
    if (!g_Connected)
        return;
    if (local.empty())
        local = remote;
    // The remote name is always a plain name of the remote folder (a link's
    // own name comes from the listing); a local one unless it is a path.
    if (RefuseUnsafeName(remote) || (!HasSeparator(local) && RefuseUnsafeName(local))) {
        ++TransfersFailed;
        transferFromQueue_ = fromQueue;
        DropHeadItem();
        SetStatus(gsIdle);
        if (fromQueue)
            v_FTPDownloadnext();
        else
            v_FTPNext();
        return;
    }
    const std::string target = HasSeparator(local) ? local : JoinLocalPath(g_LocalDir, local);
    const std::int64_t remoteSize = RemoteSizeOf(remote);
    std::int64_t localSize = 0;
    bool resume = false;
    if (LocalExists(target)) {
        localSize = LocalSizeOf(target);
        g_FileName = local;
        g_Choice = remoteSize > localSize ? 1 : 0;
        targetLarger_ = remoteSize > 0 && localSize > remoteSize;
        switch (AskExistingFile(action, g_Choice == 1, remoteSize == 0)) {
        case efSkip:
            SkipThroughCheckStep(fromQueue, "CheckDownload");
            return;
        case efRename:
            queueHandOver_ = fromQueue;
            v_FTPDownload(remote, g_FileName, efAsk);
            return;
        case efResume:
            if (remoteSize > 0 && localSize > remoteSize) {
                ResumeRefused(local, localSize, remoteSize, false, fromQueue);
                return;
            }
            resume = true;
            break;
        case efOverwrite:
            break;
        default:  // efCancel or efAsk: this item goes, the rest of the queue waits
            DropExistingFile(fromQueue);
            return;
        }
    }
    if (resume && !g_BinaryMode) {
        // The local copy has this platform's line ends: its size is no offset
        // into the server's file.
        LogLine("Status : " + TextWith(3201, {local}));
        resume = false;
    }
    ++g_DownloadCount;
    BeginTransfer(fromQueue, GetText(308) + " " + remote, remote, target, gsDownload, "CheckDownload");
    if (resume) {
        LogLine("Status : " + GetText(305) + " " + local);
        SetExpectedBytes(remoteSize - localSize);
        MarkHeadRunning(remote, qkDownloadRunning, true, local);
        attemptOffset_ = localSize;
        ftp_.SetResumeAt(localSize);
        StartRequest([this] { ftp_.RestGet(); });
    } else {
        if (local != remote)
            LogLine("Status : " + GetText(308) + " " + remote + " " + GetText(400) + " " + local);
        else
            LogLine("Status : " + GetText(308) + " " + local);
        SetExpectedBytes(remoteSize);
        MarkHeadRunning(remote, qkDownloadRunning, false, local);
        ftp_.SetResumeAt(0);
        StartRequest([this] { ftp_.Get(); });
    }
}

void Session::v_FTPCheckDownload()
{
    const int code = ftp_.StatusCode();
    Trace(TraceId::v_FTPCheckDownload);
    if (!g_Connected) {
        v_FTPNext();
        return;
    }
    ftp_.SetLocalFileName("");
    ftp_.SetHostFileName("");
    ftp_.SetDisplayFileFlag(true);
    if (g_Status != gsDownload || skipping_ || g_AbortRequested) {
        // Skipped, stopped, or ended without a transfer of its own.
        if (code != 226 && ListBytes >= 1)
            v_FTPReDownload();
        else
            FinishDownload(code, false);
        return;
    }
    const std::string localError = ftp_.LocalFileError();
    if (!localError.empty()) {
        // Another attempt would meet the same full disk or read-only folder.
        FailTransfer(TextWith(3206, {g_CurLocal, localError}), false);
        return;
    }
    const std::int64_t moved = ftp_.ByteCount();
    transferReply_ = ftp_.LastResponse();
    const std::int64_t announced = ftp_.AnnouncedSize();
    const std::int64_t listed = RemoteSizeOf(g_CurRemote);
    const std::int64_t arrived = attemptOffset_ + moved;
    if (code == 226) {
        // Text mode changes the length on purpose; only binary copies are measured.
        if (!g_BinaryMode) {
            FinishDownload(code, false);
        } else if (announced >= 0) {
            JudgeCompleteDownload(arrived == announced || moved == announced ? arrived : announced, false);
        } else if (listed == arrived) {
            FinishDownload(code, false);
        } else {
            // The listing may be stale: ask the server for the size now.
            PushStep("CheckDownloadSize");
            ftp_.SetHostFileName(g_CurRemote);
            StartRequest([this] { ftp_.Size(); });
        }
        return;
    }
    if (moved == 0 && attemptsOfFile_ == 1) {
        // Refused before any data: the server's answer is final.
        FinishDownload(code, true);
        return;
    }
    const std::int64_t whole = announced >= 0 ? announced : listed;
    if (moved > 0 && g_BinaryMode && whole > 0 && arrived == whole) {
        // Everything arrived and the server still says no: asking again
        // would only fetch the same refusal.
        FailTransfer(TextWith(3210, {g_CurRemote, transferReply_}), false);
        return;
    }
    RetryOrGiveUp(moved > 0, false);
}

void Session::v_FTPCheckDownloadSize()
{
    const int code = ftp_.StatusCode();
    LogLine(".call v_FTPCheckDownloadSize  StatusCode=" + std::to_string(code) + gcgs());
    ftp_.SetHostFileName("");
    if (!g_Connected) {
        v_FTPNext();
        return;
    }
    if (code == 213)
        JudgeCompleteDownload(ftp_.SizeResult(), false);
    else
        JudgeCompleteDownload(RemoteSizeOf(g_CurRemote), true);
}

// A download ended with 226; `expected` is the file's whole size as the server
// says it (or as the listing shows it, which may be out of date).
void Session::JudgeCompleteDownload(std::int64_t expected, bool fromListingOnly)
{
    const std::int64_t arrived = attemptOffset_ + ftp_.ByteCount();
    if (arrived == expected || (fromListingOnly && expected <= 0)) {
        FinishDownload(226, false);
        return;
    }
    if (fromListingOnly) {
        LogLine("Status : " + TextWith(3205, {g_CurRemote, std::to_string(arrived), std::to_string(expected)}));
        FinishDownload(226, false);
        return;
    }
    if (arrived > expected) {
        // More than the server has: no retry can mend that copy.
        FailTransfer(TextWith(3212, {g_CurRemote, std::to_string(arrived), std::to_string(expected)}), false);
        return;
    }
    // The file is cut short: keep what arrived, never count it done, and let
    // a retry continue it.
    LogLine("Error : " + TextWith(3204, {g_CurRemote, std::to_string(arrived), std::to_string(expected)}));
    RetryOrGiveUp(ftp_.ByteCount() > 0, false);
}

void Session::FinishDownload(int code, bool failed)
{
    // Only a file that arrived joins the recent documents.
    downloadArrived_ = false;
    if (failed)
        ++TransfersFailed;
    else
        downloadArrived_ = CountTransferEnd(code);
    skipping_ = false;
    noProgressAttempts_ = 0;
    if (code == 550 && ListBytes == 0 && LocalExists(g_CurLocal) && LocalSizeOf(g_CurLocal) == 0)
        std::remove(g_CurLocal.c_str());
    const bool fromQueue = transferFromQueue_;
    DropHeadItem();
    if (code == 226 && !failed && FolderOf(g_CurLocal) == WithSeparator(g_LocalDir)) {
        const std::string name = LocalFileNamePart(g_CurLocal);
        const int index = LocalPane.indexOfName(name);
        if (index >= 0)
            LocalPane.removeAt(index);
        LocalPane.AddPaneItem(1, name, std::to_string(RemoteSizeOf(g_CurRemote)), "?", "----------");
        ui_.PaneChanged(kiv::LocalPane);
    }
    if (!fromQueue && !TransferQueue.empty()) {
        // A view or link download while a halted batch still waits: the batch
        // stays halted until the user starts it again.
        if (g_Status == gsDownload && std::exchange(downloadArrived_, false)) {
            ui_.AddRecentDocument(g_CurLocal);
            Trace(TraceId::AddingToRecent, {.text = g_CurLocal});
        }
        SetStatus(gsIdle);
        v_FTPNext();
        return;
    }
    v_FTPDownloadnext();
}

// The transfer ends as failed for a reason the log names; the batch goes on.
void Session::FailTransfer(const std::string& why, bool upload)
{
    LogLine("Error : " + why);
    if (upload) {
        SetStatus(gsIdle);
        ++TransfersFailed;
        noProgressAttempts_ = 0;
        DropHeadItem();
        v_FTPUploadNext();
        return;
    }
    SetStatus(gsIdle);  // not a finished download: nothing for the recent documents
    FinishDownload(ftp_.StatusCode(), true);
}

// A resume was asked for, but the target already holds more than the source:
// nothing can be continued, and claiming success would hide a wrong file.
void Session::ResumeRefused(const std::string& name, std::int64_t localSize, std::int64_t remoteSize, bool upload,
                            bool fromQueue)
{
    LogLine("Error : " + TextWith(upload ? 3203 : 3202, {name}));
    LogLine(".log : local size " + std::to_string(localSize) + ", remote size " + std::to_string(remoteSize));
    ++TransfersFailed;
    transferFromQueue_ = fromQueue;
    DropHeadItem();
    SetStatus(gsIdle);
    if (!fromQueue)
        v_FTPNext();
    else if (upload)
        v_FTPUploadNext();
    else
        v_FTPDownloadnext();
}

// An attempt broke. One that moved data is continued at once; one that moved
// nothing new waits, longer each time, and after a few in a row the file is
// given up with the server's last word.
void Session::RetryOrGiveUp(bool progress, bool upload)
{
    if (progress) {
        noProgressAttempts_ = 0;
        if (upload)
            v_FTPReUpload();
        else
            v_FTPReDownload();
        return;
    }
    ++noProgressAttempts_;
    if (noProgressAttempts_ >= MaxAttemptsWithoutProgress) {
        FailTransfer(TextWith(3209, {g_CurRemote, std::to_string(noProgressAttempts_), transferReply_}), upload);
        return;
    }
    const int pause = retryPauseMs_ << std::min(noProgressAttempts_ - 1, 16);
    std::string seconds = std::to_string(pause / 1000);
    if (pause % 1000 != 0) {
        std::string fraction = std::to_string(1000 + pause % 1000).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        seconds += "." + fraction;
    }
    LogLine("Status : " + TextWith(3208, {g_CurRemote, seconds}));
    retryTimer_ = std::make_unique<QTimer>();
    retryTimer_->setSingleShot(true);
    QObject::connect(retryTimer_.get(), &QTimer::timeout, [this, upload] {
        retryTimer_.release()->deleteLater();
        if (upload)
            v_FTPReUpload();
        else
            v_FTPReDownload();
    });
    retryTimer_->start(pause);
}

void Session::v_FTPReDownload()
{
    Trace(TraceId::v_FTPReDownload);
    if (g_Connected && !g_AbortRequested && g_Status == gsDownload) {
        // The transfer broke: continue from the partial file.
        LogLine("Error : " + GetText(307));
        StartDownloadRetry();
        return;
    }
    if (g_Connected && g_AbortRequested)
        g_UseListCache = true;
    ++TransfersFailed;
    noProgressAttempts_ = 0;
    DropHeadItem();
    v_FTPNext();
}

void Session::StartDownloadRetry()
{
    ++attemptsOfFile_;
    ResetTransferProgress();
    PushStep("CheckDownload");
    NameTransferToClient();
    if (!g_BinaryMode) {
        // A text copy cannot be continued from its own size.
        LogLine("Status : " + TextWith(3201, {g_CurLocal}));
        attemptOffset_ = 0;
        ftp_.SetResumeAt(0);
        StartRequest([this] { ftp_.Get(); });
        return;
    }
    attemptOffset_ = LocalSizeOf(g_CurLocal);
    ftp_.SetResumeAt(attemptOffset_);
    StartRequest([this] { ftp_.RestGet(); });
}

}  // namespace engine
