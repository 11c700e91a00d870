// What the user is told when a connection cannot be made or is lost, and the
// reconnection of a session that dropped: its pauses, its bounded attempts,
// and the queue it picks up again.
#include "engine/FailureTexts.h"
#include "engine/Session.h"
#include "engine/TransferDirection.h"
#include "platform/SocketErrors.h"

#include <QTimer>

#include <algorithm>

namespace engine {

namespace {

// "1", "0.25": a pause in seconds as the log shows it.
std::string PauseSeconds(int ms)
{
    std::string seconds = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        seconds += "." + fraction;
    }
    return seconds;
}

}  // namespace

void Session::ReportError(const std::string& text)
{
    reportedError_ = text;
    ui_.ErrorReported(text);
}

void Session::SetReconnectAllowed(bool allowed)
{
    reconnectAllowed_ = allowed;
    if (!allowed)
        StopReconnecting();
}

void Session::BeginUserAction()
{
    reportedError_.clear();
    ui_.UserActionBegun();
}

std::string Session::ConnectFailureText() const
{
    namespace wsa = platform::wsa;
    const std::string host = prefs_.Text("Host Name");
    switch (lastRequestError_) {
    case wsa::WSAECONNREFUSED: return TextWith(failure_text::ConnectionRefused, {host});
    case wsa::WSAETIMEDOUT: return TextWith(failure_text::ConnectionTimedOut, {host});
    case wsa::WSAHOST_NOT_FOUND:
    case wsa::WSANO_DATA: return TextWith(failure_text::NameNotFound, {host});
    default: return TextWith(failure_text::ConnectFailed, {host, ftp_.LastResponse()});
    }
}

bool Session::RetryAfterRefusedLogin(int code)
{
    const std::string failure = TextWith(failure_text::LoginRefused, {prefs_.Text("Host Name"), ftp_.LastResponse()});
    LogLine("Fatal : " + failure);
    if (reconnecting_) {
        // A server that turns us away at login is not asked again.
        GiveUpReconnecting(failure);
        return false;
    }
    // A refused password stays refused however often it is sent.
    if (code != 530 && prefs_.Number("Connection Retries") > g_ConnectAttempts) {
        ++g_ConnectAttempts;
        return true;
    }
    ReportError(failure);
    return false;
}

void Session::UserConnects()
{
    BeginUserAction();
    if (!reconnecting_)
        return;
    StopReconnecting();
    if (!TransferQueue.empty()) {
        TransferQueue.clear();
        ui_.QueueViewChanged();
    }
}

bool Session::RetryFailedOpen()
{
    const std::string failure = ConnectFailureText();
    LogLine("Fatal : " + failure);
    if (reconnecting_) {
        // A server that turns us away with 421 is not asked again.
        if (ftp_.StatusCode() == 421 && lastRequestError_ == 0)
            GiveUpReconnecting(failure);
        else
            ReconnectAttemptFailed(failure);
        return false;
    }
    // A name the resolver does not know will not be known a moment later.
    const bool unknownName = lastRequestError_ == platform::wsa::WSAHOST_NOT_FOUND;
    if (!unknownName && prefs_.Number("Connection Retries") > g_ConnectAttempts)
        return true;
    ReportError(failure);
    return false;
}

// ---- a session that was up has dropped ----

void Session::OnSessionDropped(bool transferring)
{
    const std::string host = prefs_.Text("Host Name");
    const bool wasUp = std::exchange(sessionUp_, false);
    lossReport_ = transferring ? TextWith(failure_text::IncompleteFile, {g_CurRemote})
                               : TextWith(failure_text::ConnectionLost, {host});
    LogLine("Error : " + lossReport_);
    SetRemotePaneStale(true);
    if (reconnecting_) {
        // The reconnection's own session went before it was back at work.
        ReconnectAttemptFailed(lossReport_);
        return;
    }
    const bool reconnect = wasUp && reconnectAllowed_ && prefs_.Flag("Reconnect") && !g_AbortRequested &&
                           prefs_.Number("Connection Retries") > 0;
    if (!reconnect) {
        if (!TransferQueue.empty()) {
            TransferQueue.clear();
            ui_.QueueViewChanged();
        }
        ReportError(lossReport_);
        return;
    }
    KeepQueueForReconnect();
    reconnectFolder_ = g_RemoteDir;
    reconnectAttempts_ = 0;
    reconnecting_ = true;
    ScheduleReconnect();
}

// The running item waits again at the head of the queue and is resumed first.
void Session::KeepQueueForReconnect()
{
    resumeAfterReconnect_ = false;
    if (TransferQueue.empty())
        return;
    QueueItem& head = TransferQueue.front();
    if (head.kind == qkDownloadRunning || head.kind == qkUploadRunning) {
        head.kind = head.kind == qkDownloadRunning ? qkDownloadWaiting : qkUploadWaiting;
        head.resumed = false;
        resumeAfterReconnect_ = true;
    }
    ui_.QueueViewChanged();
}

void Session::ScheduleReconnect()
{
    ++reconnectAttempts_;
    const int pause = retryPauseMs_ << std::min(reconnectAttempts_ - 1, 16);
    const std::string text =
        TextWith(failure_text::Reconnecting, {prefs_.Text("Host Name"), PauseSeconds(pause), std::to_string(reconnectAttempts_),
                                              std::to_string(prefs_.Number("Connection Retries"))});
    LogLine("Status : " + text);
    SetStatusText(text);
    reconnectTimer_ = std::make_unique<QTimer>();
    reconnectTimer_->setSingleShot(true);
    QObject::connect(reconnectTimer_.get(), &QTimer::timeout, [this] {
        reconnectTimer_.release()->deleteLater();
        Reconnect();
    });
    reconnectTimer_->start(pause);
}

void Session::Reconnect()
{
    if (!reconnecting_ || g_Connected)
        return;
    if (g_Status != gsIdle) {
        // The steps of the lost session are still running out.
        reconnectTimer_ = std::make_unique<QTimer>();
        reconnectTimer_->setSingleShot(true);
        QObject::connect(reconnectTimer_.get(), &QTimer::timeout, [this] {
            reconnectTimer_.release()->deleteLater();
            Reconnect();
        });
        reconnectTimer_->start(50);
        return;
    }
    // The reconnection counts its attempts itself.
    g_ConnectAttempts = prefs_.Number("Connection Retries");
    ftp_connect();
}

void Session::ReconnectAttemptFailed(const std::string& why)
{
    if (reconnectAttempts_ < prefs_.Number("Connection Retries"))
        ScheduleReconnect();
    else
        GiveUpReconnecting(why);
}

// Also forgets the item that was to be resumed: after a Disconnect or a
// connect elsewhere nothing is continued without asking.
void Session::StopReconnecting()
{
    reconnectTimer_.reset();
    reconnecting_ = false;
    reconnectAttempts_ = 0;
    resumeAfterReconnect_ = false;
}

void Session::GiveUpReconnecting(const std::string& why)
{
    const int attempts = reconnectAttempts_;
    StopReconnecting();
    if (!TransferQueue.empty()) {
        TransferQueue.clear();
        ui_.QueueViewChanged();
    }
    const std::string gaveUp =
        TextWith(failure_text::ReconnectGivenUp, {prefs_.Text("Host Name"), std::to_string(attempts)});
    LogLine("Fatal : " + gaveUp + ": " + why);
    ReportError(lossReport_ == why ? gaveUp + ": " + why : lossReport_ + ". " + gaveUp + ": " + why);
}

void Session::ContinueAfterReconnect()
{
    LogLine("Status : " + TextWith(failure_text::Reconnected, {prefs_.Text("Host Name")}));
    const bool resume = resumeAfterReconnect_;
    StopReconnecting();
    resumeAfterReconnect_ = resume;
    // The broken transfer may have changed the folder: no cached listing.
    g_UseListCache = false;
    if (!TransferQueue.empty())
        PushStep(DirectionOf(TransferQueue.front()).nextStep);
    PushStep(reconnectFolder_.empty() ? std::string("PWD") : "LCWD " + reconnectFolder_);
}

void Session::SetRemotePaneStale(bool stale)
{
    if (remotePaneStale_ == stale)
        return;
    remotePaneStale_ = stale;
    ui_.RemotePaneCurrent(!stale);
}

// ---- the whole reply of a command the user typed ----

// The client shows a reply's final line; the lines before it of a raw or
// user command's reply (STAT, HELP) are the answer the user asked for.
void Session::NoteCommandReplyLine(const std::string& line)
{
    const bool coded = line.size() >= 4 && std::all_of(line.begin(), line.begin() + 3, ::isdigit);
    if (multiLineCode_.empty()) {
        if (coded && line[3] == '-') {
            multiLineCode_ = line.substr(0, 3);
            LogLine("< " + line);
        }
        return;
    }
    if (coded && line[3] == ' ' && line.compare(0, 3, multiLineCode_) == 0) {
        multiLineCode_.clear();  // the final line: the client shows it
        return;
    }
    LogLine("< " + line);
}

}  // namespace engine
