// Connecting, logging in and disconnecting: the steps "Connect", "User",
// "PASS", "CheckLogin", "SYST", "CheckSyst", "v_Connect" and "CheckConnect",
// the reaction to the control connection closing, and the clean-up routines.
#include "engine/Session.h"
#include "engine/SafetyTexts.h"
#include "platform/AsciiCase.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cctype>

namespace engine {

// ---- entry points ----

void Session::ConnectToSite(const SiteConnection& site)
{
    // Asked before the current connection's values are replaced: a No keeps
    // the session as it was.
    if (g_Connected && !AskYesNo(369))
        return;
    LogLine("Status : 220 Connecting to " + site.label);
    UserConnects();
    g_ConnectAttempts = 0;
    addressPassword_.reset();
    prefs_.SetNumber("TimeOut", 5000);
    prefs_.SetText("Host Label", site.label);
    prefs_.SetText("Host Name", site.host);
    prefs_.SetNumber("Host Port", site.port);
    prefs_.SetText("User", site.user);
    prefs_.SetText("Passwd", site.password);
    prefs_.SetText("Local Dir", site.localDir);
    prefs_.SetText("Remote Dir", site.remoteDir);
    // Sites stored before encryption was offered have no choice: "if available".
    tlsChoice_ = TlsTrust().StoredChoice(site.host, site.port, site.user).value_or(TlsChoice::ExplicitIfAvailable);
    if (g_Connected)
        ReconnectAfterDisconnect();
    else
        v_Connect();
}

void Session::ConnectCurrent()
{
    UserConnects();
    g_ConnectAttempts = 0;
    addressPassword_.reset();
    v_Connect();
}

// ---- connect and login steps ----

void Session::v_Connect()
{
    Trace(TraceId::v_Connect);
    if (g_Connected) {
        Dialog.message = GetText(369);
        Dialog.caption = GetText(368);
        Dialog.hint.clear();
        if (ui_.YesNoDialog(Dialog) == DialogResult::No)
            return;
        ReconnectAfterDisconnect();
        return;
    }
    SetStatusField(4, GetText(370) + " " + prefs_.Text("Host Name") + " " + GetText(400) + " " +
                          prefs_.Text("User"),
                   true);
    ftp_connect();
}

void Session::ReconnectAfterDisconnect()
{
    // Runs after the disconnect's "CheckConnect" and finds the engine disconnected.
    PushStep("v_Connect");
    ResetSession();
}

void Session::ftp_connect()
{
    Trace(TraceId::ftp_connect);
    if (g_Connected) {
        // A reconnect: QUIT first; "CheckConnect" then "Connect" follow.
        PushStep("Connect");
        ftp_Disconnect();
        return;
    }
    if (g_Status != gsIdle)
        return;
    SetStatus(gsConnecting);
    lastRequestError_ = 0;
    RefusedFolder.clear();
    LoginAccepted = false;
    LoginTimedOut = false;
    StartLoginClock();
    PushStep("User");
    SetStatusText(GetText(300));
    const bool proxy = prefs_.Flag("Use Proxy");
    ftp_.SetHostName(proxy ? prefs_.Text("Proxy") : prefs_.Text("Host Name"));
    ftp_.SetPort(std::to_string(prefs_.Number(proxy ? "Proxy Port" : "Host Port")));
    ftp_.SetDisplayFileFlag(true);
    const SocksProxy socks = SocksProxyOf(prefs_);
    if (socks.type != SocksProxy::None)
        LogLine("Status : " + GetText(3100) + " " + socks.host + ":" + socks.port);
    ftp_.SetSocksProxy(socks);
    ftp_.SetPassive(prefs_.Flag("Passive Mode"));
    ftp_.SetReplyTimeout(prefs_.Number("Reply Timeout"));
    ftp_.SetTlsMode(TlsModeForConnect());
    StartRequest([this] { ftp_.Open(); });
}

void Session::v_FTPUser()
{
    Trace(TraceId::v_FTPUser);
    NoteTlsOutcome();
    if (!g_Connected) {
        if (g_Status == gsConnecting) {
            // The open failed; this step is its continuation and reports it once.
            SessionClosedReaction(0, ClosedReport::ByOpenStep);
            SetStatus(gsIdle);
            v_FTPNext();
        }
        return;
    }
    SetStatus(gsUserSent);
    PushStep("PASS");
    if (prefs_.Text("User").empty())
        prefs_.SetText("User", "anonymous");
    const std::string user = prefs_.Text("User");
    // Through an FTP proxy the proxy learns the target host from the user name.
    ftp_.SetUserName(prefs_.Flag("Use Proxy") ? user + "@" + prefs_.Text("Host Name") : user);
    StartRequest([this] { ftp_.User(); });
}

void Session::v_FTPPass()
{
    Trace(TraceId::v_FTPPass, {.statusCode = ftp_.StatusCode()});
    if (!g_Connected)
        return;
    SetStatus(gsPassOrSyst);
    PushStep("CheckLogin");
    if (addressPassword_) {
        ftp_.SetPassWord(*addressPassword_);
    } else {
        if (prefs_.Text("Passwd").empty())
            prefs_.SetText("Passwd", prefs_.Text("Anonymous Id"));
        ftp_.SetPassWord(prefs_.Text("Passwd"));
    }
    StartRequest([this] { ftp_.Pass(); });
}

void Session::v_FTPCheckLogin()
{
    StopLoginClock();
    Trace(TraceId::v_FTPCheckLogin, {.statusCode = ftp_.StatusCode()});
    if (!g_Connected)
        return;
    if (ftp_.StatusCode() == 230) {
        LoginAccepted = true;
        sessionUp_ = true;
        g_UseListCache = true;
        PushStep("FEAT");
        v_FTPNext();
        return;
    }
    if (RetryAfterRefusedLogin(ftp_.StatusCode()))
        PushStep("Connect");
    ftp_Disconnect();
}

void Session::v_FTPSyst()
{
    if (!g_Connected) {
        v_FTPNext();
        return;
    }
    SetStatus(gsPassOrSyst);
    PushStep("CheckSyst");
    StartRequest([this] { ftp_.Syst(); });
}

void Session::v_FTPCheckSyst()
{
    const std::string reply = ftp_.LastResponse();
    const std::string system = platform::LowerCase(reply.size() > 4 ? reply.substr(4, 7) : std::string());
    g_SystemType = system == "windows" ? 2 : 1;
    Trace(TraceId::v_FTPCheckSyst, {.text = system});
    if (reconnecting_) {
        ContinueAfterReconnect();
        v_FTPNext();
        return;
    }
    const std::string remoteDir = prefs_.Text("Remote Dir");
    PushStep(remoteDir.empty() ? std::string("PWD") : "LCWD " + remoteDir);
    const std::string localDir = prefs_.Text("Local Dir");
    if (!localDir.empty())
        SetLocalFolderBox(localDir);
    v_FTPNext();
}

// ---- connection closed ----

void Session::FTPSessionClosed(int error)
{
    ScheduleRestCheck();
    SessionClosedReaction(error, ClosedReport::ByClient);
}

void Session::StartLoginClock()
{
    const int seconds = prefs_.Number("Reply Timeout");
    if (seconds <= 0)
        return;
    if (!loginClock_) {
        loginClock_ = std::make_unique<QTimer>();
        loginClock_->setSingleShot(true);
        QObject::connect(loginClock_.get(), &QTimer::timeout, [this] { LoginTookTooLong(); });
    }
    loginClock_->start(seconds * 1000);
}

void Session::StopLoginClock()
{
    if (loginClock_)
        loginClock_->stop();
}

void Session::LoginTookTooLong()
{
    if (g_Status != gsConnecting && g_Status != gsUserSent && g_Status != gsPassOrSyst)
        return;
    LoginTimedOut = true;
    LogLine("Error : " + TextWith(kTextLoginTooSlow,
                                  {prefs_.Text("Host Name"), std::to_string(prefs_.Number("Reply Timeout"))}));
    // A server this slow is up: trying again would only take as long.
    g_ConnectAttempts = std::max(g_ConnectAttempts, prefs_.Number("Connection Retries"));
    ftp_.Abort();
}

void Session::SessionClosedReaction(int error, ClosedReport origin)
{
    StopLoginClock();
    Trace(TraceId::OnSessionClosed, {.number = error % 65536});
    if (g_Status != gsConnecting) {
        // A session that was up has ended.
        LogLine("Status : " + GetText(302));
        if (!g_Connected)
            return;
        g_Connected = false;
        if (g_Status == gsDownload)
            ui_.FocusLocalAndRefresh();
        // Whatever was to follow needed the session: nothing of it can run.
        // The request that was running still ends, and the engine then
        // rests at once instead of waiting on a step whose request can never
        // start (a closed connection during SYST or CWD). The queue is
        // emptied, or kept for a reconnection, by the drop's own handling.
        g_StepQueue.clear();
        OnSessionDropped(g_Status == gsDownload || g_Status == gsUpload);
        RefreshCommands();
        return;
    }
    // The open failed (refused, lost, or closed before the greeting's end).
    g_Connected = false;
    // The "User" step pushed before the open always follows it and reports the
    // failure itself; reporting it here as well would log it twice and queue a
    // second "Connect" while that stale "User" still waits in the queue.
    if (origin == ClosedReport::ByClient)
        return;
    if (RetryFailedOpen()) {
        ++g_ConnectAttempts;
        SetStatus(gsIdle);
        ClearRemotePane();
        PushStep("Connect");
    }
}

// ---- disconnect ----

void Session::ResetSession()
{
    // A retry waiting for its pause belongs to the session that ends here.
    retryTimer_.reset();
    StopReconnecting();
    sessionUp_ = false;
    noProgressAttempts_ = 0;
    if (g_Status != gsIdle)
        ftp_.SynchronizeAbort();
    dl.clear();
    if (!TransferQueue.empty()) {
        TransferQueue.clear();
        ui_.QueueViewChanged();
    }
    if (g_Connected)
        ftp_Disconnect();
    g_Connected = false;
    RefreshCommands();
    ShowIdleStatus();
    RestoreLocalDir();
    ClearRemotePane();
}

void Session::ftp_Disconnect()
{
    Trace(TraceId::ftp_Disconnect);
    Trace(TraceId::ftp_DisconnectEnd);
    SetStatus(gsDisconnecting);
    g_Connected = false;
    sessionUp_ = false;
    PushStep("CheckConnect");
    SetStatusText(GetText(324));
    ClearRemotePane();
    StartRequest([this] { ftp_.Quit(); });
}

void Session::ClearRemotePane()
{
    ++listingJob_;  // a listing still being parsed belongs to what is cleared here
    listingUnread_ = 0;
    RemotePane.clear();
    FolderBox.Clear();
    ui_.ClearRemotePane();
    SetRemotePaneStale(false);
}

void Session::SetLocalFolderBox(const std::string& folder)
{
    ui_.SetLocalFolderBox(folder);
    g_LocalDir = folder;
}

void Session::RestoreLocalDir()
{
    if (g_Connected) {
        std::string localDir = prefs_.Text("Local Dir");
        if (!localDir.empty())
            localDir = QDir::cleanPath(QFileInfo(QString::fromStdString(localDir)).absoluteFilePath())
                           .toStdString();
        if (localDir.empty())
            localDir = g_LocalDir;
        prefs_.SetText("Local Dir", localDir);
        if (localDir != g_LocalDir)
            SetLocalFolderBox(localDir);
    }
    UpdateCaption();
    RefreshCommands();
}

void Session::v_CheckConnect()
{
    RestoreLocalDir();
    v_FTPNext();
}

void Session::UpdateCaption()
{
    std::string place;
    if (g_Connected) {
        place = prefs_.Text("Host Label");
        if (g_RemoteDir.size() > 1) {
            if (g_RemoteDir[0] != '/')
                place += "/";
            place += g_RemoteDir;
        }
    } else {
        place = GetText(303);
    }
    ui_.SetCaption(GetText(1) + " [" + place + "]");
    if (!g_Connected)
        ui_.SetTaskbarTitle(GetText(303) + " - " + GetText(1));
}

}  // namespace engine
