#pragma once
// The session engine: the step queue that drives the FTP client one request at
// a time, the engine's state, the event log and status fields, and the
// connect, login and disconnect steps. One Session lives from start-up to
// shutdown; its members keep the names of the program-wide values they stand
// for (g_Status, g_Connected, dl, ...).
#include "engine/EngineFtp.h"
#include "engine/EnginePrefs.h"
#include "engine/EngineTexts.h"
#include "engine/EngineUi.h"
#include "engine/EventLog.h"
#include "engine/RateWindow.h"
#include "engine/RemoteFolderBox.h"
#include "engine/TlsPolicy.h"
#include "engine/TraceLines.h"
#include "engine/TransferQueue.h"
#include "ftpclient/FtpTypes.h"
#include "listings/ListingCache.h"
#include "listings/ListingParser.h"
#include "listings/ListingReceiver.h"
#include "listings/PaneModel.h"
#include "platform/AppFolder.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTimer;

namespace engine {

struct QuickConnectFields;

// One entry of the work list: a listing line, or a name still to rename or
// delete with the FileKind of its entry.
struct WorkItem {
    std::string text;
    int kind = 0;
};

// The values of a site that a connect from the Bookmarks menu copies into the
// current connection (the password already decoded).
struct SiteConnection {
    std::string label;
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    std::string localDir;
    std::string remoteDir;
};

// A number of transfer items that ended one way. The Session hears of every
// end as it is counted, and tells its front.
class TransferCount {
public:
    TransferCount& operator++()
    {
        ++count_;
        if (onCount)
            onCount();
        return *this;
    }
    operator int() const { return count_; }
    std::function<void()> onCount;

private:
    int count_ = 0;
};

// g_Status values: the operation in progress.
enum EngineStatus : int {
    gsIdle = 0, gsConnecting = 1, gsUserSent = 2, gsPassOrSyst = 3, gsDisconnecting = 4,
    gsCwd = 5, gsPwd = 6, gsList = 7, gsType = 8, gsCdUp = 9, gsLCwd = 10, gsMkd = 11,
    gsDelete = 12, gsRename = 13, gsDownload = 14, gsUpload = 15, gsUserCommand = 16,
};

class Session {
public:
    Session(EngineFtp& ftp, EngineUi& ui, PreferenceValues& prefs, TextLookup texts = PlaceholderText);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ---- engine state ----
    std::deque<std::string> g_StepQueue;
    // Changed only through SetStatus, so that the enabled commands follow it.
    EngineStatus g_Status = gsIdle;
    bool g_Connected = false;
    std::vector<WorkItem> dl;
    int ListBytes = 0;
    int g_ExpectedBytes = 1;
    QDateTime g_StartTime;
    int g_LastSecond = -1;
    int g_Choice = 0;
    ExistingFileAction g_DefaultAction = efAsk;
    std::string g_CurRemote;
    // The local file of the running (or last) transfer.
    const std::string& CurrentLocalPath() const { return g_CurLocal; }
    std::string g_LocalDir, g_RemoteDir;
    std::string g_CwdTarget;
    int g_DownloadCount = 0, g_UploadCount = 0;
    bool g_ListFromCache = false;
    bool g_UseListCache = false;
    bool g_AbortRequested = false;
    bool g_BinaryMode = false;
    int g_ConnectAttempts = 0;
    // The server accepted the login of the current (or last) session.
    bool LoginAccepted = false;
    // ... or took longer than the reply time-out for its greeting and login.
    bool LoginTimedOut = false;
    int g_SystemType = 1;  // 1 UNIX, 2 Windows listing style
    // The transfer queue; index 0 is the item being transferred or about to
    // be. The queue view draws QueueItemText of each.
    std::vector<QueueItem> TransferQueue;

    // ---- event log and status bar ----
    void LogLine(const std::string& text) { log_.LogLine(text); }
    // Puts every line logged so far into the session file.
    void FlushLog() { log_.Flush(); }
    // Writes one of the handlers' trace lines, with g_Connected and g_Status filled in.
    void Trace(TraceId id, TraceFields fields = {});
    const EventLog& Log() const { return log_; }
    void SetStatusField(int index, const std::string& text, bool repaint);
    void SetStatusText(const std::string& text);
    void ClearStatusFields();
    void ShowIdleStatus();
    std::string StatusField(int index) const;

    // ---- step queue ----
    void PushStep(const std::string& step);
    void AppendStep(const std::string& step);
    void v_FTPNext();
    void DispatchStep(const std::string& step);
    void StartKeepAlive();
    void StopKeepAlive();
    bool KeepAliveRunning() const;
    int KeepAliveInterval() const;  // ms; 0 when no timer runs
    void OnKeepAliveTimer();        // what the timer does when it fires
    void RefreshCommands();
    // The one way g_Status changes: the fronts re-evaluate their commands.
    void SetStatus(EngineStatus status);

    // ---- connect entry points ----
    // A site chosen from the Bookmarks menu (the caller made it the current bookmark).
    void ConnectToSite(const SiteConnection& site);
    // Site manager and quick-connect bar: the current-connection values are filled.
    void ConnectCurrent();
    void OpenFtpUrl(const std::string& text);
    // The main menu's open-address command: asks for an address in the input
    // box and opens it; does nothing while the engine is busy.
    void OpenFtpUrlCommand();
    // The quick-connect bar's Connect button.
    void QuickConnect(const QuickConnectFields& fields);

    // ---- connect, login, disconnect ----
    void ReconnectAfterDisconnect();
    void v_Connect();
    void ftp_connect();
    void v_FTPUser();
    void v_FTPPass();
    void v_FTPCheckLogin();
    void v_FTPSyst();
    void v_FTPCheckSyst();
    // FEAT after login (and after the protection steps of an encrypted
    // connection), before SYST; what the server offers holds for the session.
    void v_FTPFeat();
    void v_FTPCheckFeat();
    bool HasFeature(const std::string& word) const { return features_.count(word) != 0; }
    // The name on the server for a local file name (UTF-8): a listed entry's
    // own bytes when it is stored locally under this name; CP1252 on a server
    // without UTF-8 whose listing holds such names; otherwise the name itself.
    std::string RemoteNameFor(const std::string& localName) const;
    // Folders are listed with MLSD: the server offers MLST and the user has
    // not chosen a listing style in the System menu since.
    bool ListsWithMlsd() const { return HasFeature("MLST") && !listStyleChosen_; }
    void ResetSession();
    void ftp_Disconnect();
    void RestoreLocalDir();
    void UpdateCaption();
    void v_FTPType(bool binary);

    // ---- events of the FTP client ----
    void FTPRequestDone(int rqType, int error);
    void FTPDisplay(const std::string& msg);
    void FTPSessionConnected(int error);
    void FTPSessionClosed(int error);
    void FTPResponse();
    void FTPStateChange();
    void FTPReadyToTransmit(bool& cancel);
    void FTPBgException(const std::string& message, bool& canClose);
    void FTPProgress(int count, bool& abort);
    void FTPDisplayFile(const std::string& piece, bool lineEnded);

    std::string GetText(int number) const;
    // Text `number` with each "%s" replaced by the next of `values`.
    std::string TextWith(int number, std::initializer_list<std::string> values) const;
    PreferenceValues& Prefs() { return prefs_; }
    EngineFtp& FTP() { return ftp_; }

    // ---- navigation and listing ----
    // The remote pane's entries and its folder box.
    kiv::PaneModel RemotePane{kiv::RemotePane};
    RemoteFolderBox FolderBox;
    int RemoteNameWidth = 0;
    // Measures a name in the remote list's font; the window hands in its own.
    kiv::TextWidthFunction NameTextWidth;
    // The clock behind listing times and progress figures. In UTC: progress
    // asks it for every block sent, and a local time would look up the time
    // zone (a stat of /etc/localtime) each time; whatever is shown of it is
    // turned into local time there.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };

    void v_FTPCwd(const std::string& folder);
    void v_FTPLCwd(const std::string& folder);
    void v_FTPCdUp();
    void v_FTPCwdComplete();
    void v_FTPPwd();
    void v_FTPPWDCOmplete();
    void v_FTPTryList();
    void v_FTPList();
    void v_FTPList2();
    void v_FTPListComplete();
    void ParseListingBeside();
    void ShowListing(kiv::ParsedRemotePane parsed);
    // Lines of the shown listing that could not be read as entries.
    int ListingUnreadCount() const { return listingUnread_; }
    // Window commands of the remote pane: a double-click (or Enter) on an
    // entry, and on the folder box (its text is the target).
    void RemoteEntryDoubleClick(int index);
    void RemoteFolderBoxChosen();
    void ReportRefusedFolder();
    // The System menu's UNIX (1) and Windows (2) items: the listing style
    // changes and, when connected and idle, the folder is listed again
    // through the cache, so the same lines are read the other way.
    void ChooseSystemType(int systemType);
    // For fronts that must show what the server holds now (the console's
    // listing): every listing is then taken from the server; it is still
    // stored in the cache.
    void SetListingsFromServerOnly(bool on) { listingsFromServerOnly_ = on; }
    // How long a completed listing's parse may hold the event loop before it
    // is finished beside it (20 ms: small listings show before the step returns).
    void SetParsePatience(std::chrono::milliseconds patience) { parsePatience_ = patience; }
    // The last listing arrived whole: from the cache, or from a LIST that
    // ended with its closing reply.
    bool ListingEnded() const { return listingEnded_; }
    // The most a listing may hold; a server sending more is stopped.
    static constexpr std::int64_t MaxListingBytes = std::int64_t{512} * 1024 * 1024;
    static constexpr std::size_t MaxListingLines = 2000000;
    // "h:mm:ss" of a number of seconds.
    static std::string DurationText(long long seconds);
    kiv::ListingCache& ListingCacheFiles();

    // ---- index files ----
    bool IndexFound = false;        // an index is among the current listing's entries
    std::string IndexName;          // its name as listed
    std::int64_t IndexSize = 0;     // its listed size
    std::string IndexDate;          // its listed date: a kept copy is used while it matches
    std::string IndexFile;          // the local copy in Temp
    bool IndexProcessed = false;    // the current listing's index has been applied
    bool DescriptionsShown = false; // an entry of the current listing got a description
    void ResetIndexState();
    // After a listing: looks for an index and queues "GetIndex" when allowed.
    void IndexSearch();
    void v_FTPGetIndex();
    void v_FTPCheckIndexDownload();
    void v_ProcessIndex();
    // An index download may go this far past its listed size.
    static constexpr std::int64_t IndexSizeMargin = 64 * 1024;

    // ---- transfers and file operations ----
    // The local pane's entries; the window lists the local folder into it.
    kiv::PaneModel LocalPane{kiv::LocalPane};
    // The window's side of the local pane: the folder the user chose, and
    // the entries read from it.
    void SetLocalDir(const std::string& folder) { g_LocalDir = folder; }
    void SetLocalListing(kiv::PaneModel listed) { LocalPane = std::move(listed); }

    // Commands of the panes. The remote ones read the selection of RemotePane,
    // the local ones that of LocalPane.
    void mnu_DownloadClick();
    void mnu_UploadClick();
    // Files from outside the local pane (a drop from the desktop's file
    // manager) join the upload queue like a selection of the local pane.
    void UploadFiles(const std::vector<std::string>& paths);
    // The F5 key and a drop of entries from the other pane: ask first when the
    // "Confirm F5" or "Confirm DragDrop" preference says so.
    enum class TransferStart { Key, Drop };
    void DownloadPressed(TransferStart how);
    void UploadPressed(TransferStart how);
    enum class Viewer { System, Internal };
    void ViewRemoteFile(Viewer viewer);  // View / View as text with the remote pane active
    void ViewLocalFile(Viewer viewer);   // ... with the local pane active
    void DeleteRemoteEntries();
    void RenameRemoteEntries();
    void ExecuteCommand();               // asks for a raw command and sends it
    void RunUserCommand(int number);     // "User Command 1" .. "User Command 9"
    void mnu_AbortClick() { v_FTPAbort(); }
    void DeleteLocalEntries();
    void RenameLocalEntries();
    void SelectLocalEntry(const std::string& name, const std::string& otherwise);
    void MakeLocalFolder();

    // Download pipeline.
    void v_FTPDownloadAdd(const std::string& name);
    void v_FTPDownloadnext();
    void v_FTPDownload(const std::string& remote, const std::string& local, ExistingFileAction action);
    void v_FTPCheckDownload();
    // After a download that the listing's size does not confirm: judges it
    // by the size the server now reports (SIZE).
    void v_FTPCheckDownloadSize();
    void v_FTPReDownload();
    void v_ViewFile(const std::string& path, bool asStep);
    void v_ViewFileInternal(const std::string& path, bool asStep);
    // Queues the upload of an edited temporary copy to the folder and name
    // it came from, replacing the server's file. False when the engine is
    // not connected and idle.
    bool UploadEditedCopy(const std::string& local, const std::string& dir, const std::string& name);
    // Upload pipeline.
    void v_FTPUploadNext();
    void v_FTPUpload(const std::string& local, const std::string& remote, ExistingFileAction action);
    void v_FTPCheckUpload();
    void v_FTPReUpload();
    // After a broken upload: continues from the size the server holds now.
    void v_FTPCheckUploadSize();
    // Remote file operations and abort.
    void v_FTPDeleteNext();
    void v_FTPDelete(const std::string& name);
    void v_FTPDeleteDir(const std::string& name);
    void v_FTPCheckDelete();
    void v_FTPDeleteDirRecursive(const std::string& name);
    void v_FTPRenameNext();
    void v_FTPRename(const std::string& name);
    void v_FTPMkDir();
    void v_FTPCustomExec(const std::string& command);
    void v_FTPAbort();
    // Removes a local folder with everything below it. Symbolic links are
    // removed as links and never followed. Failures are not reported.
    static void RemoveLocalTree(const std::string& path);

    // How the transfer items of this session ended: moved completely, skipped
    // (the target existed and was left alone, or the user cancelled), or failed
    // (refused name, error reply, broken and not resumed, stopped).
    TransferCount TransfersDone, TransfersSkipped, TransfersFailed;

    // The folder an address or a site named that the server would not enter,
    // with its reply; empty when none. The work queued for it was dropped:
    // it never runs in the folder the server is in instead.
    std::string RefusedFolder;
    // Attempts in a row of the running transfer that moved nothing new. While
    // it is not 0 the engine's own retries are the only activity.
    int RetriesWithoutProgress() const { return noProgressAttempts_; }
    // The pause before the first retry that follows an attempt without
    // progress; it doubles with each further one.
    void SetRetryPause(int ms) { retryPauseMs_ = ms; }
    // Attempts without progress after which a transfer is given up.
    static constexpr int MaxAttemptsWithoutProgress = 5;

    // Size the remote listing shows for a name (0 when not listed), and the
    // size of a local file (0 when it cannot be read).
    std::int64_t RemoteSizeOf(const std::string& name) const;
    static std::int64_t LocalSizeOf(const std::string& path);
    static std::string LocalDateOf(const std::string& path);

    // ---- a front without panes ----
    // Each starts a batch of its own: the answer a resume question gave for
    // all files and the counts of the last batch are forgotten. The front
    // learns through its EngineUi how each item ended and when the engine
    // rests again.
    // Downloads `name` of the remote folder into `localFolder`.
    void DownloadInto(const std::string& name, const std::string& localFolder);
    // Uploads the files into the remote folder, in this order.
    void UploadBatch(const std::vector<std::string>& paths);

    // ---- encrypted connections ----
    // The choice of the next connects (each front sets it from the site,
    // the address or its options).
    void SetTlsChoice(TlsChoice choice) { tlsChoice_ = choice; }
    TlsChoice GetTlsChoice() const { return tlsChoice_; }
    // A certificate the user accepted for this session's connections
    // ("SHA256:<hex>").
    void TrustCertificateOnce(const std::string& fingerprint) { trustedOnce_.push_back(fingerprint); }
    // The control connection's certificate: whether the connection may go on.
    bool FTPTlsVerify(const TlsCertificate& certificate);
    // ---- errors the user sees, and reconnection ----
    // The window reconnects a session that drops while "Reconnect" is on;
    // the console never does.
    // Not allowed (shutdown) also ends a reconnection that waits.
    void SetReconnectAllowed(bool allowed);
    // The user began an action: an error reported so far is old news.
    void BeginUserAction();
    // The last error reported to the front; empty after the next action.
    const std::string& ReportedError() const { return reportedError_; }
    // The remote pane still shows the listing of a session that is gone.
    bool RemotePaneStale() const { return remotePaneStale_; }
    // A dropped session is being reconnected; the attempts made so far.
    bool Reconnecting() const { return reconnecting_; }
    int ReconnectAttempts() const { return reconnectAttempts_; }

private:
    TlsClientMode TlsModeForConnect();
    // " [TLS]" while control and data connections are encrypted, " insecure"
    // for a plain session outside loopback; empty otherwise.
    std::string SecurityMark() const;
    void NoteTlsOutcome();
    TlsChoice tlsChoice_ = TlsChoice::ExplicitIfAvailable;
    std::vector<std::string> trustedOnce_;
    bool tlsDowngradeGuard_ = false;  // "if available" asked, the host is known as TLS
    bool tlsRefusedByUser_ = false;   // the certificate was refused: no retry asks again

    // ---- state no front needs ----
    std::string g_FileName;
    std::string g_CurLocal;
    // The strings shared by the yes/no dialog, input box and message window.
    DialogStrings Dialog;

    void StartBatch();
    // ---- telling the front ----
    void NoteTransferEnd(TransferOutcome outcome);
    // The next turn of the event loop looks whether the engine rests.
    void ScheduleRestCheck();
    void CheckRest();
    bool AtRest() const;
    void NoteVisibleLine(const std::string& line);
    void NoteActivity();
    std::unique_ptr<QTimer> restCheck_;
    // Nothing happened since the front was told of the rest.
    bool restTold_ = false;
    TransferTally tally_;
    // What went wrong since the last transfer item ended: the server's last
    // refusal (a 4xx or 5xx reply) or, without one, the last "Error : " line.
    std::string problemReply_, problemError_;
    std::string TakeProblem();
    bool listingsFromServerOnly_ = false;
    // Counts listings begun, so that a parse finishing late knows whether it
    // is still wanted; the owner of work done beside the event loop.
    int listingJob_ = 0;
    QObject besideOwner_;
    std::chrono::milliseconds parsePatience_{20};
    std::int64_t lastByteCount_ = 0;  // the client's count at the last progress event
    int retryPauseMs_ = 1000;

    struct StepEntry;
    static const std::vector<StepEntry>& StepTable();

    // The greeting and the login together get as long as one reply may
    // take: a server answering a byte at a time cannot stretch them.
    std::unique_ptr<QTimer> loginClock_;
    void StartLoginClock();
    void StopLoginClock();
    void LoginTookTooLong();

    enum class ClosedReport { ByClient, ByOpenStep };
    void SessionClosedReaction(int error, ClosedReport origin);
    void ClearRemotePane();
    void SetLocalFolderBox(const std::string& folder);
    void v_CheckConnect();
    void NotBuiltYet(const std::string& step);
    std::string gcgs() const;
    std::string StateText() const;
    // Runs one client request; a request the client refuses to start (a usage
    // error) is logged and leaves the engine idle instead of escaping.
    template <typename F>
    void StartRequest(F&& request);

    // ---- errors the user sees, and reconnection (ConnectionLoss.cpp) ----
    void ReportError(const std::string& text);
    // Why the open that just failed failed, for the user.
    std::string ConnectFailureText() const;
    // The login was refused: true when another attempt is to follow.
    bool RetryAfterRefusedLogin(int code);
    // A connect the user asked for ends a reconnection that waits.
    void UserConnects();
    // The open failed: true when another attempt is to follow.
    bool RetryFailedOpen();
    // The open of a reconnection failed, or its session dropped at login.
    void ReconnectAttemptFailed(const std::string& why);
    void OnSessionDropped(bool transferring);
    void KeepQueueForReconnect();
    void ScheduleReconnect();
    void Reconnect();
    void StopReconnecting();
    void GiveUpReconnecting(const std::string& why);
    // After the login of a reconnection: back to the folder, then the queue.
    void ContinueAfterReconnect();
    void SetRemotePaneStale(bool stale);
    // A line of a command's reply; the whole reply of a raw or user command is logged.
    void NoteCommandReplyLine(const std::string& line);
    int lastRequestError_ = 0;      // the error number of the last request's end
    std::string reportedError_;
    bool sessionUp_ = false;        // logged in, until the session ends
    bool reconnectAllowed_ = false;
    bool reconnecting_ = false;
    bool remotePaneStale_ = false;
    bool resumeAfterReconnect_ = false;
    int reconnectAttempts_ = 0;
    std::string reconnectFolder_;
    std::string lossReport_;        // what the drop left incomplete, told again when reconnecting fails
    std::unique_ptr<QTimer> reconnectTimer_;
    std::string multiLineCode_;     // the code of a multi-line reply being read

    // A password given in an ftp address: it serves the connection that
    // address opens (and its retries) and is never stored with the preferences.
    std::optional<std::string> addressPassword_;

    EngineFtp& ftp_;
    EngineUi& ui_;
    PreferenceValues& prefs_;
    TextLookup texts_;
    EventLog log_;
    std::array<std::string, 8> statusFields_;
    std::unique_ptr<QTimer> g_KeepAliveTimer;

    // ---- navigation and listing ----
    void StartCwd(const std::string& folder, EngineStatus status);
    void ShowListingProgress();
    void ShowTransferProgress();
    RateWindow transferRate_;
    // The received listing lines: the listing half of the work list dl (the
    // other half, names with their kinds, stays in dl).
    std::vector<std::string> ListingLines;
    kiv::ListingReceiver listingReceiver_{ListingLines};
    kiv::ListingCache listingCache_{platform::tempFolder()};
    bool listingEnded_ = false;  // the last LIST ended with its closing reply
    bool listingTooLong_ = false;  // the running LIST went past the bounds below
    // The most bytes the running index download may take (-1: none runs),
    // and whether it was stopped there.
    std::int64_t indexByteBound_ = -1;
    bool indexStopped_ = false;
    bool IndexDownloadTooLong();
    void StopOverlongListing();
    int listingUnread_ = 0;      // lines of the shown listing not read
    std::set<std::string> features_;  // FEAT's feature words, upper case
    bool listStyleChosen_ = false;    // UNIX or Windows chosen in the System menu
    int listingStyle_ = 1;            // how ListingLines are read: g_SystemType or MLSD
    void LogUnreadLines(const std::vector<std::string>& lines);

    // ---- transfers and file operations ----
    bool AddQueueItem(QueueItem item);
    void QueueUploads(const std::vector<std::string>& paths);
    bool ConfirmTransferStart(TransferStart how, int question);
    // The delete question naming what goes: the one name, or the count and
    // the first few names of the selection.
    std::string DeleteQuestion(const kiv::PaneModel& pane, bool remote) const;
    // Asks text `question` in the yes/no dialog; true for yes.
    bool AskYesNo(int question);
    bool AskYesNoText(const std::string& question);
    // The work list dl of delete and rename.
    void CountWorkListReply();
    WorkItem TakeWorkItem();
    void EndWorkList();
    bool RefuseUnsafeName(const std::string& name);
    bool RefuseTransferNames(const std::string& remote, const std::string& local);
    bool NeedsTextMode(const std::string& name) const;
    ExistingFileAction AskExistingFile(ExistingFileAction action, bool resumePossible, bool nothingToMove);
    void SkipThroughCheckStep(bool fromQueue, const std::string& checkStep);
    void DropExistingFile(bool fromQueue);
    // A transfer (or its retry) starts counting bytes and time from zero.
    void ResetTransferProgress();
    // Hands the running transfer's names (g_CurRemote, g_CurLocal) to the client.
    void NameTransferToClient();
    void MarkHeadRunning(const std::string& remote, char kind, bool resumed, const std::string& local);
    void DropHeadItem();
    void SetExpectedBytes(std::int64_t bytes);
    // The running transfer came from the head of the queue (a view or a link
    // download does not, and must leave the queue alone).
    bool transferFromQueue_ = false;
    // The check step that follows ends an item the user chose to skip.
    bool skipping_ = false;
    // Counts the end of the item; true when it counts as done.
    bool CountTransferEnd(int statusCode);
    void RefuseWorkInFolder(const std::string& folder, const std::string& reason);

    // ---- the transfer routine, one for both directions ----
    // What a download and an upload differ in (TransferDirection.h).
    struct TransferDirection;
    static const TransferDirection Downloading, Uploading;
    static const TransferDirection& DirectionOf(const QueueItem& item);
    void TakeNextItem(const TransferDirection& d, bool fileArrived = false);
    void EndBatch();
    void StartTransfer(const TransferDirection& d, const std::string& remote, const std::string& local,
                       ExistingFileAction action, bool fromQueue);
    struct TransferPlan;
    std::optional<bool> ActOnExistingTarget(const TransferDirection& d, const TransferPlan& plan,
                                            ExistingFileAction action, bool fromQueue);
    void SendFile(const TransferDirection& d, const TransferPlan& plan, bool resume, bool fromQueue);
    void GiveUpBeforeStart(const TransferDirection& d, bool fromQueue);
    void BeginTransfer(const TransferDirection& d, bool fromQueue, const std::string& statusText,
                       const std::string& remote, const std::string& local);
    // ---- the end of one attempt ----
    void CheckTransfer(const TransferDirection& d);
    void AskServerSize(const TransferDirection& d);
    void CheckSizeReply(const TransferDirection& d);
    void EndItem(const TransferDirection& d, int code, bool failed);
    void RemoveEmptyLocalTarget(const TransferDirection& d, int code);
    void ShowArrivedFile(const TransferDirection& d);
    void FailTransfer(const TransferDirection& d, const std::string& why);
    void RetryOrGiveUp(const TransferDirection& d, bool progress);
    void RetryTransfer(const TransferDirection& d);
    void StartRetry(const TransferDirection& d);
    // The download's own judgements.
    void JudgeFinishedDownload(std::int64_t moved);
    void JudgeBrokenDownload(std::int64_t moved);
    void JudgeDownloadSizeReply(int code);
    // Who tells the size a download is measured against.
    enum class SizeWitness { Server, ServerListing, CachedListing };
    void JudgeCompleteDownload(std::int64_t expected, SizeWitness witness);
    std::optional<std::int64_t> WholeSizeAnnounced(std::int64_t announced, std::int64_t moved) const;
    // The remote pane shows a listing read from the server in this session.
    bool ListedByServer() const;
    std::int64_t LocalCopyHolds();
    void AddToRecentDocuments();
    // The upload's own judgements.
    void AcceptFinishedUpload(std::int64_t moved);
    void JudgeBrokenUpload(std::int64_t moved);
    void JudgeUploadSizeReply(int code);
    std::int64_t ServerCopyHolds();
    // Bytes of the running transfer's target that it held before this
    // attempt (its resume offset): known unchanged, so a retry may continue
    // from there.
    std::int64_t attemptOffset_ = 0;
    // The existing target is larger than the source (told to the resume question).
    bool targetLarger_ = false;
    // ... or an unfinished binary copy of a download, which the front may
    // refuse to leave as it is.
    bool unfinishedCopy_ = false;
    bool failUnfinished_ = false;
    // The remote entry the next listing shows selected (a new folder, a new name).
    std::string selectAfterListing_;
    // The two files of the existing-file question now being asked.
    ResumeQuestion existingFiles_;
    int attemptsOfFile_ = 0;
    int noProgressAttempts_ = 0;
    // The furthest any attempt of the running upload got: a retry that gets
    // no further made no progress.
    std::int64_t bestUploadBytes_ = 0;
    std::unique_ptr<QTimer> retryTimer_;
    // The final reply of the last transfer attempt (a SIZE asked afterwards
    // replaces the client's own).
    std::string transferReply_;
    bool GotFurther(std::int64_t moved);
};

template <typename F>
void Session::StartRequest(F&& request)
{
    try {
        request();
    } catch (const kiv::FtpException& e) {
        LogLine(std::string("Error : ") + e.what());
        SetStatus(gsIdle);
    }
}

}  // namespace engine
