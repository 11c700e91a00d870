// The one transfer routine behind both pipelines. "DownloadNext" and
// "UploadNext" take the head item of the transfer queue, switch the transfer
// type when needed and start it; "CheckDownload" and "CheckUpload" judge the
// end and either go on or retry. Each step handler is a thin entry that names
// its direction; the directions themselves are the two rows at the end.
#include "engine/TransferDirection.h"

#include "engine/SafetyTexts.h"

#include "listings/MaskList.h"

#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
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

// The "Transfer Type" preference.
enum TransferTypeChoice { TransferTypeByMasks = 0, TransferTypeBinary = 1, TransferTypeText = 2 };

// ---- the two ends ----

// A local name with a separator is a path of its own (a view's temporary
// copy, a queued item); a bare one lies in the local folder.
std::string LocalPathOf(const Session& s, const std::string& local)
{
    return HasSeparator(local) ? local : JoinLocalPath(s.g_LocalDir, local);
}

// `where` is a remote name, or a local path.
bool ExistsAt(const Session& s, FileSide side, const std::string& where)
{
    return side == FileSide::Remote ? s.RemotePane.indexOfName(where) >= 0 : LocalExists(where);
}

std::int64_t SizeAt(const Session& s, FileSide side, const std::string& where)
{
    return side == FileSide::Remote ? s.RemoteSizeOf(where) : Session::LocalSizeOf(where);
}

// The name a queue item has on one end.
std::string ItemName(const QueueItem& item, FileSide side)
{
    return side == FileSide::Remote ? item.remoteName : LocalFileNamePart(item.localPath);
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

// The modification time of a local file, as the local pane shows dates.
std::string Session::LocalDateOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    std::tm local {};
    localtime_r(&st.st_mtime, &local);
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) ? text : std::string();
}

bool Session::RefuseUnsafeName(const std::string& name)
{
    if (IsSafeTransferName(name))
        return false;
    LogLine("Error : Refused the file name \"" + Printable(name) +
            "\": it is not a plain name inside the folder");
    return true;
}

// The remote name is always a plain name of the remote folder; a local name
// is one unless it is a path of its own.
bool Session::RefuseTransferNames(const std::string& remote, const std::string& local)
{
    return RefuseUnsafeName(remote) || (!HasSeparator(local) && RefuseUnsafeName(local));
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
    transferRate_.Restart();
}

// Makes remote/local the running transfer of direction `d` and hands both
// names to the client; the request itself is the caller's.
void Session::BeginTransfer(const TransferDirection& d, bool fromQueue, const std::string& statusText,
                            const std::string& remote, const std::string& local)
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
    SetStatus(d.running);
    PushStep(d.checkStep);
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
    case TransferTypeBinary: return false;
    case TransferTypeText: return true;
    default: break;  // chosen by the masks
    }
    for (int list = 1; list <= 4; ++list) {
        const std::string masks = prefs_.Text("Transfer Mask " + std::to_string(list));
        if (!masks.empty() && kiv::MatchesMaskList(name, masks))
            return true;
    }
    return false;
}

// The existing-file question. `nothingToMove` is the case in which the file is
// skipped without asking.
ExistingFileAction Session::AskExistingFile(ExistingFileAction action, bool resumePossible, bool nothingToMove)
{
    ExistingFileAction result = action;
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
    q.resumePossible = g_Choice == efResume;
    q.targetLarger = std::exchange(targetLarger_, false);
    q.unfinishedCopy = unfinishedCopy_;
    q.localSize = existingFiles_.localSize;
    q.remoteSize = existingFiles_.remoteSize;
    q.localDate = existingFiles_.localDate;
    q.remoteDate = existingFiles_.remoteDate;
    g_Choice = efAsk;
    result = ui_.ResumeDialog(q);
    if (q.unfinishedCopy && q.failUnfinished) {
        failUnfinished_ = true;
        return efCancel;
    }
    const bool remembered = result == efResume || result == efOverwrite || result == efSkip;
    if (q.applyToAll && remembered)
        g_Choice = result;
    if (result == efRename) {
        if (q.fileName.empty())
            return efCancel;
        g_FileName = q.fileName;
    }
    if (g_Choice == efResume || g_Choice == efOverwrite || g_Choice == efSkip)
        g_DefaultAction = static_cast<ExistingFileAction>(g_Choice);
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

// ---- the next item ----

const Session::TransferDirection& Session::DirectionOf(const QueueItem& item)
{
    return QueueItemIsUpload(item) ? Uploading : Downloading;
}

// `fileArrived`: the item that ended just before arrived whole.
void Session::TakeNextItem(const TransferDirection& d, bool fileArrived)
{
    Trace(d.nextTrace, {.number = static_cast<std::int64_t>(TransferQueue.size())});
    // (An upload that still runs: the next one waits for its end.)
    if (!g_Connected || (d.idleBeforeNext && g_Status == d.running))
        return;
    if (fileArrived && d.fileArrived)
        (this->*d.fileArrived)();
    if (TransferQueue.empty()) {
        EndBatch();
        return;
    }
    const QueueItem head = TransferQueue.front();
    const TransferDirection& headDirection = DirectionOf(head);
    if (&headDirection != &d) {
        SetStatus(gsIdle);
        TakeNextItem(headDirection);
        return;
    }
    if (RefuseUnsafeName(head.remoteName) || RefuseUnsafeName(ItemName(head, d.target))) {
        ++TransfersFailed;
        TransferQueue.erase(TransferQueue.begin());
        ui_.QueueViewChanged();
        SetStatus(gsIdle);
        TakeNextItem(d);
        return;
    }
    // The masks are matched against the name of the file that is sent.
    const bool text = NeedsTextMode(ItemName(head, d.source));
    if (text == g_BinaryMode) {
        PushStep(d.nextStep);
        v_FTPType(!text);
        return;
    }
    ui_.QueueViewChanged();
    SetStatus(gsIdle);
    // The item a lost connection broke off is continued without asking.
    const bool resume = std::exchange(resumeAfterReconnect_, false);
    StartTransfer(d, head.remoteName, head.localPath, resume ? efResume : g_DefaultAction, true);
}

// The end of a batch. The engine is idle from here on, whatever ended last:
// the listing below only starts from an idle engine.
void Session::EndBatch()
{
    SetStatus(gsIdle);
    if (g_DownloadCount >= 1)
        ui_.ListLocalDir();
    ShowIdleStatus();
    ui_.QueueViewChanged();
    if (g_UploadCount >= 1)
        v_FTPList();  // the remote folder changed
    else
        v_FTPNext();
}

// ---- the start ----

void Session::StartTransfer(const TransferDirection& d, const std::string& remote, const std::string& local,
                            ExistingFileAction action, bool fromQueue)
{
    TransferPlan plan{.names = {remote, local}};
    BothSides<std::string>& names = plan.names;
    Trace(d.startTrace, {.text = names[d.source], .number = action});
    if (!g_Connected)
        return;
    if (names[d.target].empty())
        names[d.target] = LocalFileNamePart(names[d.source]);
    if (RefuseTransferNames(names.remote, names.local)) {
        GiveUpBeforeStart(d, fromQueue);
        return;
    }
    plan.where = {names.remote, LocalPathOf(*this, names.local)};
    plan.size = {SizeAt(*this, FileSide::Remote, plan.where.remote), SizeAt(*this, FileSide::Local, plan.where.local)};
    bool resume = false;
    if (ExistsAt(*this, d.target, plan.where[d.target])) {
        const std::optional<bool> decided = ActOnExistingTarget(d, plan, action, fromQueue);
        if (!decided)
            return;
        resume = *decided;
    }
    if (resume && !g_BinaryMode) {
        // A copy in text mode has other line ends than the original: its size
        // is no offset into it.
        LogLine("Status : " + TextWith(3201, {names[d.target]}));
        resume = false;
    }
    SendFile(d, plan, resume, fromQueue);
}

// The target exists: the remembered action or the user's answer decides.
// Returns whether to resume, or nothing when the item was dealt with here
// (skipped, renamed, dropped or given up).
std::optional<bool> Session::ActOnExistingTarget(const TransferDirection& d, const TransferPlan& plan,
                                                 ExistingFileAction action, bool fromQueue)
{
    const std::int64_t sourceSize = plan.size[d.source];
    const std::int64_t targetSize = plan.size[d.target];
    // A text-mode copy's size says nothing about how much of it arrived (its
    // line ends differ): "resume" sends it again from the start.
    const bool text = !g_BinaryMode;
    const bool targetLarger = !text && sourceSize > 0 && targetSize > sourceSize;
    g_FileName = plan.names[d.target];
    g_Choice = (text ? sourceSize > 0 : sourceSize > targetSize) ? efResume : efAsk;
    targetLarger_ = targetLarger;
    unfinishedCopy_ = !text && d.target == FileSide::Local && sourceSize > 0 && targetSize < sourceSize;
    failUnfinished_ = false;
    existingFiles_.localSize = plan.size.local;
    existingFiles_.remoteSize = plan.size.remote;
    existingFiles_.localDate = LocalDateOf(plan.where.local);
    const int remoteIndex = RemotePane.indexOfName(plan.where.remote);
    existingFiles_.remoteDate = remoteIndex >= 0 ? RemotePane.PaneItemDate(remoteIndex) : std::string();
    switch (AskExistingFile(action, g_Choice == efResume, sourceSize == 0)) {
    case efSkip:
        SkipThroughCheckStep(fromQueue, d.checkStep);
        return std::nullopt;
    case efRename: {
        BothSides<std::string> renamed = plan.names;
        renamed[d.target] = g_FileName;
        StartTransfer(d, renamed.remote, renamed.local, efAsk, fromQueue);
        return std::nullopt;
    }
    case efResume:
        if (targetLarger) {
            // The target holds more than the source: nothing can be
            // continued, and claiming success would hide a wrong file.
            LogLine("Error : " + TextWith(d.cannotResumeText, {plan.names[d.target]}));
            LogLine(".log : local size " + std::to_string(plan.size.local) + ", remote size " +
                    std::to_string(plan.size.remote));
            GiveUpBeforeStart(d, fromQueue);
            return std::nullopt;
        }
        return true;
    case efOverwrite:
        return false;
    default:  // efCancel or efAsk: this item goes, the rest of the queue waits
        if (std::exchange(failUnfinished_, false)) {
            LogLine("Error : " + TextWith(kTextUnfinishedCopy, {plan.names[d.source], std::to_string(targetSize),
                                                                std::to_string(sourceSize)}));
            GiveUpBeforeStart(d, fromQueue);
            return std::nullopt;
        }
        DropExistingFile(fromQueue);
        return std::nullopt;
    }
}

void Session::SendFile(const TransferDirection& d, const TransferPlan& plan, bool resume, bool fromQueue)
{
    const std::string& source = plan.names[d.source];
    const std::string& target = plan.names[d.target];
    ++(this->*d.batchCount);
    BeginTransfer(d, fromQueue, GetText(d.movingText) + " " + source, plan.where.remote, plan.where.local);
    attemptOffset_ = resume ? plan.size[d.target] : 0;
    if (resume)
        LogLine("Status : " + GetText(305) + " " + target);
    else if (source != target)
        LogLine("Status : " + GetText(d.movingText) + " " + source + " " + GetText(400) + " " + target);
    else
        LogLine("Status : " + GetText(d.movingText) + " " + target);
    SetExpectedBytes(plan.size[d.source] - attemptOffset_);
    MarkHeadRunning(plan.names.remote, d.runningKind, resume, plan.names.local);
    ftp_.SetResumeAt(attemptOffset_);
    const auto request = resume ? d.resumeRequest : d.freshRequest;
    StartRequest([this, request] { (ftp_.*request)(); });
}

// The item ends as failed before anything was asked of the server.
void Session::GiveUpBeforeStart(const TransferDirection& d, bool fromQueue)
{
    ++TransfersFailed;
    transferFromQueue_ = fromQueue;
    DropHeadItem();
    SetStatus(gsIdle);
    if (fromQueue)
        TakeNextItem(d);
    else
        v_FTPNext();
}

// ---- the end of an attempt ----

void Session::CheckTransfer(const TransferDirection& d)
{
    const int code = ftp_.StatusCode();
    Trace(d.checkTrace);
    if (d.checkCountsTrace)
        Trace(*d.checkCountsTrace, {.statusCode = code, .listBytes = ListBytes});
    if (!g_Connected) {
        // The queue was emptied when the session closed; this only lets the
        // waiting steps run.
        v_FTPNext();
        return;
    }
    ftp_.SetLocalFileName("");
    ftp_.SetHostFileName("");
    ftp_.SetDisplayFileFlag(true);
    if (g_Status != d.running || skipping_ || g_AbortRequested) {
        // Skipped, stopped, or ended without a transfer of its own. `code`
        // may then be another request's (the listing read after a stop):
        // only a skipped item is counted by it, none of the others arrived.
        if (code != 226 && ListBytes >= 1)
            RetryTransfer(d);
        else
            EndItem(d, code, !skipping_);
        return;
    }
    const std::string localError = ftp_.LocalFileError();
    if (!localError.empty()) {
        // Another attempt would meet the same full disk or unreadable file.
        // The server's answer to the ABOR that followed (426) is no reason:
        // the system's words are.
        problemReply_.clear();
        FailTransfer(d, TextWith(d.localFileErrorText, {g_CurLocal, localError}));
        return;
    }
    const std::int64_t moved = ftp_.ByteCount();
    transferReply_ = ftp_.LastResponse();
    if (code == 226)
        (this->*d.judgeFinished)(moved);
    else if (moved == 0 && attemptsOfFile_ == 1)
        EndItem(d, code, true);  // refused before any data: the server's answer is final
    else
        (this->*d.judgeBroken)(moved);
}

void Session::AskServerSize(const TransferDirection& d)
{
    PushStep(d.sizeStep);
    ftp_.SetHostFileName(g_CurRemote);
    StartRequest([this] { ftp_.Size(); });
}

void Session::CheckSizeReply(const TransferDirection& d)
{
    const int code = ftp_.StatusCode();
    LogLine(".call " + std::string(d.sizeCheckName) + "  StatusCode=" + std::to_string(code) + gcgs());
    ftp_.SetHostFileName("");
    // A refused SIZE is our own question's answer, not why the transfer
    // broke: the transfer's closing reply stays the reason to tell.
    if (code != 213 && !transferReply_.empty() && (transferReply_[0] == '4' || transferReply_[0] == '5'))
        problemReply_ = transferReply_;
    if (!g_Connected) {
        v_FTPNext();
        return;
    }
    (this->*d.judgeSizeReply)(code);
}

// The item leaves the queue, counted by `code` unless it `failed` anyway; the
// batch goes on.
void Session::EndItem(const TransferDirection& d, int code, bool failed)
{
    bool arrived = false;
    if (failed)
        ++TransfersFailed;
    else
        arrived = CountTransferEnd(code);
    skipping_ = false;
    noProgressAttempts_ = 0;
    RemoveEmptyLocalTarget(d, code);
    const bool fromQueue = transferFromQueue_;
    DropHeadItem();
    if (code == 226 && !failed)
        ShowArrivedFile(d);
    if (d.idleBeforeNext)
        SetStatus(gsIdle);
    if (!fromQueue && !TransferQueue.empty()) {
        // A view or link download while a halted batch still waits: the batch
        // stays halted until the user starts it again.
        if (arrived && d.fileArrived)
            (this->*d.fileArrived)();
        SetStatus(gsIdle);
        v_FTPNext();
        return;
    }
    TakeNextItem(d, arrived);
}

// A download the server refused at once leaves behind the empty file the
// client opened for it.
void Session::RemoveEmptyLocalTarget(const TransferDirection& d, int code)
{
    if (d.target == FileSide::Local && code == 550 && ListBytes == 0 && LocalExists(g_CurLocal) &&
        LocalSizeOf(g_CurLocal) == 0)
        std::remove(g_CurLocal.c_str());
}

// The target pane shows the arrived file at once, with the source's size,
// when it shows the target's folder.
void Session::ShowArrivedFile(const TransferDirection& d)
{
    const bool remote = d.target == FileSide::Remote;
    if (!remote && FolderOf(g_CurLocal) != WithSeparator(g_LocalDir))
        return;
    kiv::PaneModel& pane = remote ? RemotePane : LocalPane;
    const std::string name = remote ? g_CurRemote : LocalFileNamePart(g_CurLocal);
    const BothSides<std::string> current{g_CurRemote, g_CurLocal};
    const int index = pane.indexOfName(name);
    if (index >= 0)
        pane.removeAt(index);
    pane.AddPaneItem(1, name, std::to_string(SizeAt(*this, d.source, current[d.source])), "?", "----------");
    ui_.PaneChanged(pane.pane());
}

// The transfer ends as failed for a reason the log names; the batch goes on.
void Session::FailTransfer(const TransferDirection& d, const std::string& why)
{
    LogLine("Error : " + why);
    SetStatus(gsIdle);
    EndItem(d, ftp_.StatusCode(), true);
}

// An attempt broke. One that moved data is continued at once; one that moved
// nothing new waits, longer each time, and after a few in a row the file is
// given up with the server's last word.
void Session::RetryOrGiveUp(const TransferDirection& d, bool progress)
{
    if (progress) {
        noProgressAttempts_ = 0;
        RetryTransfer(d);
        return;
    }
    ++noProgressAttempts_;
    if (noProgressAttempts_ >= MaxAttemptsWithoutProgress) {
        FailTransfer(d, TextWith(3209, {g_CurRemote, std::to_string(noProgressAttempts_), transferReply_}));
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
    QObject::connect(retryTimer_.get(), &QTimer::timeout, [this, &d] {
        retryTimer_.release()->deleteLater();
        RetryTransfer(d);
    });
    retryTimer_->start(pause);
}

void Session::RetryTransfer(const TransferDirection& d)
{
    Trace(d.retryTrace);
    if (g_Connected && !g_AbortRequested && g_Status == d.running) {
        LogLine("Error : " + GetText(d.brokenText));
        StartRetry(d);
        return;
    }
    if (g_Connected && g_AbortRequested)
        g_UseListCache = d.listCacheAfterStop;
    ++TransfersFailed;
    noProgressAttempts_ = 0;
    DropHeadItem();
    v_FTPNext();
}

void Session::StartRetry(const TransferDirection& d)
{
    ++attemptsOfFile_;
    ResetTransferProgress();
    PushStep(d.checkStep);
    NameTransferToClient();
    // A copy in text mode cannot be continued from its own size.
    const bool resume = g_BinaryMode;
    if (!resume && d.tellsTextRestart)
        LogLine("Status : " + TextWith(3201, {g_CurLocal}));
    attemptOffset_ = resume ? (this->*d.targetHolds)() : 0;
    ftp_.SetResumeAt(attemptOffset_);
    const auto request = resume ? d.resumeRequest : d.freshRequest;
    StartRequest([this, request] { (ftp_.*request)(); });
}

// ---- the two directions ----

const Session::TransferDirection Session::Downloading{
    .source = FileSide::Remote,
    .target = FileSide::Local,
    .running = gsDownload,
    .idleBeforeNext = false,
    .runningKind = qkDownloadRunning,
    .nextStep = "DownloadNext",
    .checkStep = "CheckDownload",
    .sizeStep = "CheckDownloadSize",
    .sizeCheckName = "v_FTPCheckDownloadSize",
    .nextTrace = TraceId::v_FTPDownloadnext,
    .startTrace = TraceId::v_FTPDownload,
    .checkTrace = TraceId::v_FTPCheckDownload,
    .retryTrace = TraceId::v_FTPReDownload,
    .checkCountsTrace = std::nullopt,
    .movingText = 308,
    .brokenText = 307,
    .cannotResumeText = 3202,
    .localFileErrorText = 3206,
    .listCacheAfterStop = true,
    .tellsTextRestart = true,
    .batchCount = &Session::g_DownloadCount,
    .freshRequest = &EngineFtp::Get,
    .resumeRequest = &EngineFtp::RestGet,
    .judgeFinished = &Session::JudgeFinishedDownload,
    .judgeBroken = &Session::JudgeBrokenDownload,
    .judgeSizeReply = &Session::JudgeDownloadSizeReply,
    .targetHolds = &Session::LocalCopyHolds,
    .fileArrived = &Session::AddToRecentDocuments,
};

const Session::TransferDirection Session::Uploading{
    .source = FileSide::Local,
    .target = FileSide::Remote,
    .running = gsUpload,
    .idleBeforeNext = true,
    .runningKind = qkUploadRunning,
    .nextStep = "UploadNext",
    .checkStep = "CheckUpload",
    .sizeStep = "CheckUploadSize",
    .sizeCheckName = "v_FTPCheckUploadSize",
    .nextTrace = TraceId::v_FTPUploadNext,
    .startTrace = TraceId::v_FTPUpload,
    .checkTrace = TraceId::v_FTPCheckUpload,
    .retryTrace = TraceId::v_FTPReUpload,
    .checkCountsTrace = TraceId::v_FTPCheckUploadCounts,
    .movingText = 304,
    .brokenText = 306,
    .cannotResumeText = 3203,
    .localFileErrorText = 3207,
    .listCacheAfterStop = false,
    .tellsTextRestart = false,
    .batchCount = &Session::g_UploadCount,
    .freshRequest = &EngineFtp::Put,
    .resumeRequest = &EngineFtp::RestPut,
    .judgeFinished = &Session::AcceptFinishedUpload,
    .judgeBroken = &Session::JudgeBrokenUpload,
    .judgeSizeReply = &Session::JudgeUploadSizeReply,
    .targetHolds = &Session::ServerCopyHolds,
    .fileArrived = nullptr,
};

}  // namespace engine
