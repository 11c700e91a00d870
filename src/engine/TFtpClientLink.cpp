/*
 * Adapts the engine's FTP interface onto a kiv::TFtpClient held by reference. Almost every method
 * forwards one setter, query or request straight to the client, so the engine's view and the
 * client's state never drift apart. Attach wires the client's event callbacks to lambdas that call
 * the matching Session handler through a captured raw pointer, so the session must stay alive
 * while attached; detaching clears those callbacks, and the destructor detaches. The proxy and TLS
 * setters translate engine enums into client enums through small lookup tables indexed by the
 * enum's number.
 */
#include "engine/TFtpClientLink.h"

#include "engine/Session.h"
#include "ftpclient/FtpCli.h"

namespace engine {

using kiv::TCustomFtpCli;

TFtpClientLink::TFtpClientLink(kiv::TFtpClient& ftp) : ftp_(ftp)
{
    ftp_.Timeout = 5;
    ftp_.MultiThreaded = false;
    ftp_.SetPort("ftp");
    ftp_.DisplayFileFlag = false;
    ftp_.SetBinary(true);
    ftp_.SetShareMode(kiv::ftpShareDenyWrite);
    // This is the same value ClearOptions restores, so a cleared link matches a freshly built one
    // here.
    ftp_.Options = kiv::ftpAcceptLF;
    ftp_.SetConnectionType(kiv::ftpDirect);
}

// The client is only referenced and may outlive the link, so its callbacks are cleared here rather
// than left holding a pointer to the session.
TFtpClientLink::~TFtpClientLink() { Attach(nullptr); }

void TFtpClientLink::Attach(Session* s)
{
    // This branch clears exactly the twelve callbacks the other branch sets; a new callback must
    // be added to both, or it keeps calling a detached session.
    if (!s) {
        ftp_.OnDisplay = nullptr;
        ftp_.OnDisplayFile = nullptr;
        ftp_.OnCommand = nullptr;
        ftp_.OnResponse = nullptr;
        ftp_.OnProgress = nullptr;
        ftp_.OnSessionConnected = nullptr;
        ftp_.OnSessionClosed = nullptr;
        ftp_.OnRequestDone = nullptr;
        ftp_.OnStateChange = nullptr;
        ftp_.OnReadyToTransmit = nullptr;
        ftp_.OnBgException = nullptr;
        ftp_.OnTlsVerify = nullptr;
        return;
    }
    // The peer report is copied into the engine's own TlsCertificate so Session never sees client
    // types; the session's verdict becomes the client's accept flag.
    ftp_.OnTlsVerify = [s](TCustomFtpCli*, const kiv::TFtpTlsPeer& peer, bool& accept) {
        TlsCertificate c;
        c.verified = peer.verified;
        c.reason = peer.verifyText;
        c.fingerprint = peer.certificate.sha256;
        c.subject = peer.certificate.subject;
        c.issuer = peer.certificate.issuer;
        c.notBefore = peer.certificate.notBefore;
        c.notAfter = peer.certificate.notAfter;
        accept = s->FTPTlsVerify(c);
    };
    ftp_.OnDisplay = [s](TCustomFtpCli*, std::string& msg) { s->FTPDisplay(msg); };
    ftp_.OnDisplayFile = [s](TCustomFtpCli*, std::string& piece, bool lineEnded) {
        s->FTPDisplayFile(piece, lineEnded);
    };
    // An empty handler rather than null: commands the client sends are never passed on to the
    // session.
    ftp_.OnCommand = [](TCustomFtpCli*, std::string&) {};
    ftp_.OnResponse = [s](TCustomFtpCli*) { s->FTPResponse(); };
    // The abort flag is passed through by reference, so the session's handler can set it for the
    // client to read.
    ftp_.OnProgress = [s](TCustomFtpCli*, std::int64_t count, bool& abort) {
        s->FTPProgress(static_cast<int>(count), abort);
    };
    ftp_.OnSessionConnected = [s](TCustomFtpCli*, int error) { s->FTPSessionConnected(error); };
    ftp_.OnSessionClosed = [s](TCustomFtpCli*, int error) { s->FTPSessionClosed(error); };
    // The request kind is passed as a plain int so Session need not know kiv::TFtpRequest.
    ftp_.OnRequestDone = [s](TCustomFtpCli*, kiv::TFtpRequest rq, int error) {
        s->FTPRequestDone(static_cast<int>(rq), error);
    };
    ftp_.OnStateChange = [s](TCustomFtpCli*) { s->FTPStateChange(); };
    ftp_.OnReadyToTransmit = [s](TCustomFtpCli*, bool& cancel) { s->FTPReadyToTransmit(cancel); };
    // Only the exception's what() text reaches the session; canClose is passed by reference for
    // the handler to set.
    ftp_.OnBgException = [s](TCustomFtpCli*, const std::exception& e, bool& canClose) {
        s->FTPBgException(e.what(), canClose);
    };
}

void TFtpClientLink::SetHostName(const std::string& host) { ftp_.HostName = host; }
void TFtpClientLink::SetPort(const std::string& port) { ftp_.SetPort(port); }
void TFtpClientLink::SetUserName(const std::string& user) { ftp_.UserName = user; }
void TFtpClientLink::SetPassWord(const std::string& password) { ftp_.PassWord = password; }
void TFtpClientLink::SetDisplayFileFlag(bool on) { ftp_.DisplayFileFlag = on; }
void TFtpClientLink::SetBinary(bool binary) { ftp_.SetBinary(binary); }
int TFtpClientLink::StatusCode() const { return ftp_.StatusCode(); }
std::string TFtpClientLink::LastResponse() const { return ftp_.LastResponse(); }
std::vector<std::string> TFtpClientLink::ReplyLines() const { return ftp_.ReplyLines(); }
void TFtpClientLink::SetListCommand(const std::string& command) { ftp_.ListCommand = command; }
int TFtpClientLink::State() const { return static_cast<int>(ftp_.State()); }
bool TFtpClientLink::Connected() const { return ftp_.Connected(); }
void TFtpClientLink::Open() { ftp_.Open(); }
void TFtpClientLink::User() { ftp_.User(); }
void TFtpClientLink::Pass() { ftp_.Pass(); }
void TFtpClientLink::Syst() { ftp_.Syst(); }
void TFtpClientLink::Quit() { ftp_.Quit(); }
void TFtpClientLink::TypeSet() { ftp_.TypeSet(); }
// Hands the client's Abort member to the client's Synchronize instead of calling it directly as
// Abort below does; the result is Synchronize's.
bool TFtpClientLink::SynchronizeAbort() { return ftp_.Synchronize(&TCustomFtpCli::Abort); }

// ---- navigation and listing ----
void TFtpClientLink::SetHostDirName(const std::string& dir) { ftp_.HostDirName = dir; }
void TFtpClientLink::SetHostFileName(const std::string& name) { ftp_.HostFileName = name; }
void TFtpClientLink::SetLocalFileName(const std::string& path) { ftp_.LocalFileName = path; }
std::string TFtpClientLink::DirResult() const { return ftp_.DirResult(); }
std::int64_t TFtpClientLink::ByteCount() const { return ftp_.ByteCount(); }
void TFtpClientLink::Cwd() { ftp_.Cwd(); }
void TFtpClientLink::CDup() { ftp_.CDup(); }
void TFtpClientLink::Pwd() { ftp_.Pwd(); }
void TFtpClientLink::Dir() { ftp_.Dir(); }

// ---- transfers and file operations ----
void TFtpClientLink::SetPassive(bool passive) { ftp_.SetPassive(passive); }
// The line-feed acceptance is a setting of the link itself, not a transfer
// option; it stays whatever the engine clears.
void TFtpClientLink::ClearOptions() { ftp_.Options = kiv::ftpAcceptLF; }
void TFtpClientLink::SetResumeAt(std::int64_t offset) { ftp_.ResumeAt = offset; }
void TFtpClientLink::Get() { ftp_.Get(); }
void TFtpClientLink::RestGet() { ftp_.RestGet(); }
void TFtpClientLink::Put() { ftp_.Put(); }
void TFtpClientLink::RestPut() { ftp_.RestPut(); }
void TFtpClientLink::Dele() { ftp_.Dele(); }
void TFtpClientLink::Quote() { ftp_.Quote(); }
void TFtpClientLink::Rename() { ftp_.Rename(); }
void TFtpClientLink::Mkd() { ftp_.Mkd(); }
void TFtpClientLink::Abort() { ftp_.Abort(); }
std::int64_t TFtpClientLink::AnnouncedSize() const { return ftp_.AnnouncedSize(); }
std::string TFtpClientLink::LocalFileError() const { return ftp_.LocalFileError(); }
void TFtpClientLink::Size() { ftp_.Size(); }
std::int64_t TFtpClientLink::SizeResult() const { return ftp_.SizeResult(); }

// A separate field from the Timeout of 5 set in the constructor; this setter leaves that one
// unchanged.
void TFtpClientLink::SetReplyTimeout(int seconds) { ftp_.ReplyTimeout = seconds; }

// ---- proxy ----
// The client keeps these and hands them to each of its connections as it
// opens, so a data connection never goes around the proxy.
void TFtpClientLink::SetSocksProxy(const SocksProxy& proxy)
{
    // Indexed by the proxy type's number, so the rows must follow SocksProxy's order from None at
    // index 0 to Socks5; any value outside that range falls back to a direct connection.
    static constexpr kiv::TFtpConnectionType kTypes[] = {kiv::ftpDirect, kiv::ftpSocks4, kiv::ftpSocks4A,
                                                         kiv::ftpSocks5};
    const bool known = proxy.type >= SocksProxy::None && proxy.type <= SocksProxy::Socks5;
    ftp_.SetConnectionType(known ? kTypes[proxy.type] : kiv::ftpDirect);
    ftp_.SetSocksServer(proxy.host);
    ftp_.SetSocksPort(proxy.port);
    ftp_.SetSocksUserCode(proxy.user);
    ftp_.SetSocksPassword(proxy.password);
}

// ---- TLS ----
void TFtpClientLink::SetTlsMode(TlsClientMode mode)
{
    // Indexed by the mode's number with no range check, so the rows must follow TlsClientMode's
    // order and mode must be one of its four values.
    static constexpr kiv::TFtpTlsMode kModes[] = {kiv::ftpTlsNone, kiv::ftpTlsExplicitRequired,
                                                  kiv::ftpTlsExplicitIfAvailable, kiv::ftpTlsImplicit};
    ftp_.SetTlsMode(kModes[static_cast<int>(mode)]);
}

// When the context reports a problem, that text is returned and the client keeps its previous
// context; an empty return means the new context was installed.
std::string TFtpClientLink::SetTlsCaFile(const std::string& path)
{
    auto context = std::make_shared<TlsContext>(path);
    if (!context->Problem().empty())
        return context->Problem();
    ftp_.SetTlsContext(std::move(context));
    return {};
}

bool TFtpClientLink::TlsControl() const { return ftp_.TlsControl(); }
bool TFtpClientLink::TlsData() const { return ftp_.TlsData(); }
bool TFtpClientLink::TlsRefused() const { return ftp_.TlsRefused(); }

std::string TFtpClientLink::TlsDescription() const
{
    // Empty while the control connection is plain; otherwise the version and cipher joined by a
    // comma and a space.
    return ftp_.TlsControl() ? ftp_.TlsVersion() + ", " + ftp_.TlsCipher() : std::string();
}

}  // namespace engine
