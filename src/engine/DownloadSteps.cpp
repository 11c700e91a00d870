// The download side: the Download command and the "Download " step fill the
// transfer queue; the view commands download into a temporary copy and open it
// afterwards. The pipeline's steps are entries into the transfer routine, and
// what only a download does (measuring the copy that arrived, continuing the
// partial file, the recent documents) is here.
#include "engine/TransferDirection.h"

#include "listings/MaskList.h"
#include "platform/CodePage.h"
#include "platform/PrivateFiles.h"

#include <QRandomGenerator>

#include <sys/stat.h>

namespace engine {

namespace {

bool LocalExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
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
        AddQueueItem({name, qkDownloadWaiting, false, JoinLocalPath(g_LocalDir, platform::localFileNameOf(name))});
    }
    ui_.QueueViewChanged();
    if (!TransferQueue.empty() && g_Status == gsIdle) {
        g_DownloadCount = 0;
        g_UploadCount = 0;
        g_DefaultAction = efAsk;
        v_FTPDownloadnext();
    }
}

bool Session::ConfirmTransferStart(TransferStart how, int question)
{
    if (!prefs_.Flag(how == TransferStart::Key ? "Confirm F5" : "Confirm DragDrop"))
        return true;
    return AskYesNo(question);
}

bool Session::AskYesNo(int question) { return AskYesNoText(GetText(question)); }

bool Session::AskYesNoText(const std::string& question)
{
    Dialog.message = question;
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
        TransferQueue.push_back({name, qkDownloadWaiting, false, JoinLocalPath(g_LocalDir, platform::localFileNameOf(name))});
        ui_.QueueViewChanged();
    }
    if (g_Status == gsIdle) {
        // A new batch: nothing chosen earlier (a view sets "overwrite") may
        // decide over the files of this one.
        g_DefaultAction = efAsk;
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
    const std::string temp = platform::tempFolder();
    platform::MakePrivateFolder(temp);
    const std::string path = temp + TemporaryViewName(name);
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

// ---- the pipeline's steps ----

void Session::v_FTPDownloadnext() { TakeNextItem(Downloading); }

void Session::v_FTPDownload(const std::string& remote, const std::string& local, ExistingFileAction action)
{
    StartTransfer(Downloading, remote, local, action, false);
}

void Session::v_FTPCheckDownload() { CheckTransfer(Downloading); }

void Session::v_FTPCheckDownloadSize() { CheckSizeReply(Downloading); }

void Session::v_FTPReDownload() { RetryTransfer(Downloading); }

// ---- what is the download's own ----

// The attempt ended with 226. Text mode changes the length on purpose; only
// binary copies are measured.
void Session::JudgeFinishedDownload(std::int64_t moved)
{
    const std::int64_t announced = ftp_.AnnouncedSize();
    const std::int64_t arrived = attemptOffset_ + moved;
    if (!g_BinaryMode) {
        EndItem(Downloading, 226, false);
    } else if (announced >= 0) {
        const std::optional<std::int64_t> whole = WholeSizeAnnounced(announced, moved);
        if (whole)
            JudgeCompleteDownload(*whole, SizeWitness::Server);
        else
            AskServerSize(Downloading);  // no reading of the count fits: ask the server
    } else if (RemoteSizeOf(g_CurRemote) == arrived) {
        EndItem(Downloading, 226, false);
    } else {
        AskServerSize(Downloading);  // the listing may be stale: ask the server for the size now
    }
}

// After REST servers differ about the count in their 150 reply: some
// announce the bytes still to come, others (vsftpd) the whole file. The
// reading that fits the bytes that arrived is taken; when the copy is longer
// than either reading, the count decides nothing (empty).
std::optional<std::int64_t> Session::WholeSizeAnnounced(std::int64_t announced, std::int64_t moved) const
{
    const std::int64_t arrived = attemptOffset_ + moved;
    if (attemptOffset_ == 0)
        return announced;
    const std::int64_t stillToCome = attemptOffset_ + announced;
    if (arrived == announced || arrived == stillToCome)
        return arrived;
    if (arrived < announced)
        return announced;  // short by either reading
    if (arrived < stillToCome)
        return stillToCome;
    return std::nullopt;
}

void Session::JudgeBrokenDownload(std::int64_t moved)
{
    const std::int64_t announced = ftp_.AnnouncedSize();
    // After a resume the count of a 150 reply alone cannot tell that all of
    // the file is here; the server's own listing can.
    const std::int64_t listed = ListedByServer() ? RemoteSizeOf(g_CurRemote) : 0;
    const std::int64_t whole = attemptOffset_ > 0 ? listed : announced >= 0 ? announced : RemoteSizeOf(g_CurRemote);
    if (moved > 0 && g_BinaryMode && whole > 0 && attemptOffset_ + moved == whole) {
        // Everything arrived and the server still says no: asking again
        // would only fetch the same refusal.
        FailTransfer(Downloading, TextWith(3210, {g_CurRemote, transferReply_}));
        return;
    }
    RetryOrGiveUp(Downloading, moved > 0);
}

void Session::JudgeDownloadSizeReply(int code)
{
    if (code == 213)
        JudgeCompleteDownload(ftp_.SizeResult(), SizeWitness::Server);
    else
        JudgeCompleteDownload(RemoteSizeOf(g_CurRemote),
                              ListedByServer() ? SizeWitness::ServerListing : SizeWitness::CachedListing);
}

bool Session::ListedByServer() const { return !g_ListFromCache && listingEnded_; }

// A download ended with 226; `expected` is the file's whole size as the
// server says it, as its listing read in this session shows it, or as a
// cached listing shows it (which may be out of date).
void Session::JudgeCompleteDownload(std::int64_t expected, SizeWitness witness)
{
    const std::int64_t arrived = attemptOffset_ + ftp_.ByteCount();
    const bool listing = witness != SizeWitness::Server;
    if (arrived == expected || (listing && expected <= 0)) {
        EndItem(Downloading, 226, false);
        return;
    }
    // A listing may be older than the file; one read from the server moments
    // ago is still a good witness for a copy that came out shorter.
    if (witness == SizeWitness::CachedListing || (listing && arrived > expected)) {
        LogLine("Status : " + TextWith(3205, {g_CurRemote, std::to_string(arrived), std::to_string(expected)}));
        EndItem(Downloading, 226, false);
        return;
    }
    if (arrived > expected) {
        // More than the server has: no retry can mend that copy.
        FailTransfer(Downloading, TextWith(3212, {g_CurRemote, std::to_string(arrived), std::to_string(expected)}));
        return;
    }
    // The file is cut short: keep what arrived, never count it done, and let
    // a retry continue it.
    LogLine("Error : " + TextWith(3204, {g_CurRemote, std::to_string(arrived), std::to_string(expected)}));
    RetryOrGiveUp(Downloading, ftp_.ByteCount() > 0);
}

// A retry continues the partial file from what it holds now.
std::int64_t Session::LocalCopyHolds() { return LocalSizeOf(g_CurLocal); }

void Session::AddToRecentDocuments()
{
    ui_.AddRecentDocument(g_CurLocal);
    Trace(TraceId::AddingToRecent, {.text = g_CurLocal});
}

}  // namespace engine
