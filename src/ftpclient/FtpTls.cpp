// FTP over TLS in the client: AUTH TLS (explicit) or TLS from the first byte
// (implicit) on the control connection, the certificate check, PBSZ and PROT
// after the login, and every data connection encrypted, resuming the control
// connection's session.
#include "ftpclient/FtpCli.h"

#include "transport/WSocket.h"

#include <QObject>

namespace kiv {

void TCustomFtpCli::ResetTls()
{
    tlsStep_ = TlsStep::None;
    tlsControl_ = false;
    tlsData_ = false;
    tlsRefused_ = false;
    tlsFailure_.clear();
    tlsFingerprint_.clear();
    tlsDataConnections_ = 0;
    tlsDataResumed_ = 0;
    ++tlsCheck_;
}

std::string TCustomFtpCli::TlsVersion() const { return tlsControl_ ? controlSocket_->TlsVersion() : std::string(); }
std::string TCustomFtpCli::TlsCipher() const { return tlsControl_ ? controlSocket_->TlsCipher() : std::string(); }

// Right before the control connection is made (again, for the next address
// of a name): the socket forgets its TLS settings at every close.
void TCustomFtpCli::PrepareControlTls()
{
    tlsStep_ = TlsStep::None;
    if (tlsMode_ == ftpTlsNone)
        return;
    if (!tlsContext_)
        tlsContext_ = std::make_shared<TlsContext>();
    controlSocket_->SetTlsContext(tlsContext_);
    controlSocket_->SetTlsHostName(connectionType_ == ftpProxy ? ProxyServer : HostName);
    if (tlsMode_ == ftpTlsImplicit) {
        controlSocket_->SetTlsOnConnect(true);
        tlsStep_ = TlsStep::Handshaking;
    }
}

// The reply to AUTH TLS. False: no further reply lines are read now (the
// bytes that follow are the handshake's, or the connection is closing).
bool TCustomFtpCli::AuthTlsReplied(int code)
{
    if (code == 234) {
        tlsStep_ = TlsStep::Handshaking;
        controlSocket_->StartTls();
        return false;
    }
    if (tlsMode_ == ftpTlsExplicitRequired) {
        // Not a word more in clear: the user and the password stay unsent.
        tlsRefused_ = true;
        ControlTlsFailed("The server refused AUTH TLS (" + lastResponse_ + ")");
        return false;
    }
    tlsStep_ = TlsStep::None;
    TriggerDisplay("! AUTH TLS refused: this session is not encrypted");
    BannerAccepted(0);
    return true;
}

void TCustomFtpCli::BannerAccepted(std::uint16_t error)
{
    SetState(fsConnected);
    if (OnSessionConnected)
        OnSessionConnected(this, error);
    TriggerRequestDone(0);
}

void TCustomFtpCli::ControlTlsFailed(const std::string& why)
{
    tlsFailure_ = why;
    statusCode_ = 500;
    requestResult_ = 500;
    lastResponse_ = "500 " + why;
    SetErrorMessage();
    TriggerDisplay("! " + why);
    if (controlSocket_->State() != wsClosed)
        controlSocket_->Close();  // the request ends through the closed path
}

void TCustomFtpCli::ControlTlsDone(std::uint16_t error)
{
    if (tlsStep_ != TlsStep::Handshaking)
        return;
    if (error != 0) {
        // The socket ends the connection itself.
        tlsFailure_ = "TLS handshake failed: " + controlSocket_->TlsErrorText();
        statusCode_ = 500;
        requestResult_ = 500;
        lastResponse_ = "500 " + tlsFailure_;
        SetErrorMessage();
        TriggerDisplay("! " + tlsFailure_);
        return;
    }
    // The decision may ask the user: it runs from the event loop, not from
    // inside the socket's own processing.
    tlsStep_ = TlsStep::Verifying;
    const std::uint64_t check = ++tlsCheck_;
    QMetaObject::invokeMethod(
        endpoint_.get(),
        [this, check] {
            if (check != tlsCheck_)
                return;
            try {
                VerifyControlCertificate();
            } catch (const std::exception& e) {
                HandleBackGroundException(e);
                ControlTlsFailed(e.what());
            }
        },
        Qt::QueuedConnection);
}

void TCustomFtpCli::VerifyControlCertificate()
{
    if (tlsStep_ != TlsStep::Verifying || controlSocket_->State() != wsConnected)
        return;
    TFtpTlsPeer peer;
    peer.certificate = controlSocket_->TlsPeer();
    peer.verified = controlSocket_->TlsVerifyResult() == 0;
    peer.verifyText = controlSocket_->TlsVerifyText();
    peer.host = connectionType_ == ftpProxy ? ProxyServer : HostName;
    peer.port = port_;
    bool accept = peer.verified;
    const std::uint64_t check = tlsCheck_;
    if (OnTlsVerify)
        OnTlsVerify(this, peer, accept);
    if (check != tlsCheck_ || tlsStep_ != TlsStep::Verifying || controlSocket_->State() != wsConnected)
        return;  // aborted while the user decided
    if (!accept) {
        ControlTlsFailed("Certificate not accepted: " + (peer.verified ? std::string("refused") : peer.verifyText));
        return;
    }
    tlsFingerprint_ = peer.certificate.sha256;
    tlsControl_ = true;
    tlsStep_ = TlsStep::Done;
    if (tlsMode_ == ftpTlsImplicit) {
        // The greeting comes over TLS; it may be waiting already.
        ControlDataAvailable(0);
        return;
    }
    BannerAccepted(0);
}

// The reply to USER or PASS. A login on an encrypted control connection
// protects the data connections before the request is done.
void TCustomFtpCli::LoginReplied()
{
    if (requestResult_ != 0 || statusCode_ != 230 || !tlsControl_ || tlsData_) {
        TriggerRequestDone(requestResult_);
        return;
    }
    loginReply_ = lastResponse_;
    next_ = &TCustomFtpCli::PbszReplied;
    awaitingReply_ = true;
    SendCommand("PBSZ 0");
}

void TCustomFtpCli::PbszReplied()
{
    DisplayLine("< ", lastResponse_);
    // PROT is asked for whatever PBSZ got: some servers do not know PBSZ.
    next_ = &TCustomFtpCli::ProtReplied;
    awaitingReply_ = true;
    SendCommand("PROT P");
}

void TCustomFtpCli::ProtReplied()
{
    DisplayLine("< ", lastResponse_);
    if (statusCode_ == 200) {
        tlsData_ = true;
    } else if (tlsMode_ != ftpTlsExplicitIfAvailable) {
        ControlTlsFailed("The server refused PROT P: data connections would not be encrypted (" +
                         lastResponse_ + ")");
        return;
    } else {
        TriggerDisplay("! PROT P refused: data connections of this session are not encrypted");
    }
    lastResponse_ = loginReply_;
    statusCode_ = 230;
    requestResult_ = 0;
    TriggerRequestDone(0);
}

// Before a data connection is made: it resumes the control connection's
// session as it stands now (TLS 1.3 tickets come after the handshake).
void TCustomFtpCli::PrepareDataTls()
{
    tlsDataFailure_.clear();
    if (!tlsData_)
        return;
    dataSocket_->SetTlsContext(tlsContext_);
    dataSocket_->SetTlsHostName(connectionType_ == ftpProxy ? ProxyServer : HostName);
    dataSocket_->SetTlsSession(controlSocket_->TlsCurrentSession());
}

// An active data connection: the server connected, and KivFTP is still the
// TLS client.
void TCustomFtpCli::StartAcceptedDataTls()
{
    if (!tlsData_)
        return;
    PrepareDataTls();
    dataSocket_->StartTls();
}

void TCustomFtpCli::DataTlsDone(std::uint16_t error)
{
    if (error != 0) {
        tlsDataFailure_ = "TLS handshake of the data connection failed: " + dataSocket_->TlsErrorText();
        TriggerDisplay("! " + tlsDataFailure_);
        return;
    }
    ++tlsDataConnections_;
    const bool resumed = dataSocket_->TlsSessionReused();
    if (resumed)
        ++tlsDataResumed_;
    TriggerDisplay(std::string("! TLS data connection: ") + dataSocket_->TlsVersion() +
                   (resumed ? ", session resumed" : ", session NOT resumed"));
    // A fresh handshake must show the certificate the session accepted.
    if (!resumed && dataSocket_->TlsPeer().sha256 != tlsFingerprint_) {
        tlsDataFailure_ = "The data connection showed another certificate than the control connection";
        TriggerDisplay("! " + tlsDataFailure_);
        dataSocket_->Close();
        return;
    }
    if (uploading_ && !DataPassive()) {
        dataConnected_ = true;
        if (putAccepted_ && startTime_ == 0)
            PostUploadStart();
    }
}

// A download's data connection closed. Without the server's close_notify
// nobody can tell a complete stream from a cut one: unless the size is known
// (and checked by whoever asked), the transfer cannot count as done.
void TCustomFtpCli::NoteDataTruncation(std::uint16_t error)
{
    if (error != 0 || !tlsData_ || !dataSocket_->TlsStarted() || dataSocket_->TlsCloseNotifyReceived())
        return;
    TriggerDisplay("! The data connection ended without TLS close_notify");
    if (announcedSize_ < 0 && tlsDataFailure_.empty())
        tlsDataFailure_ = "Data connection truncated: it ended without TLS close_notify";
}

}  // namespace kiv
