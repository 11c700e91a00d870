// The request engine of the FTP client: property setters, the life cycle of a
// request, reading the control connection, abort and the synchronous wait.
#include "ftpclient/FtpCli.h"

#include "platform/SocketErrors.h"
#include "transport/WSocket.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <string_view>
#include <unistd.h>

namespace kiv {

namespace {

std::int64_t NowMs()
{
    using namespace std::chrono;
    // +1 keeps 0 free as the "not started" marker of transfers.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

// Sharing modes and their file-open flags, in the order of TFtpShareMode.
constexpr int kShareFlags[] = {0x00, 0x10, 0x20, 0x30, 0x40};

}  // namespace

std::int64_t FtpNowMs() { return NowMs(); }

TCustomFtpCli::TCustomFtpCli()
    : endpoint_(std::make_unique<QObject>()),
      controlSocket_(std::make_unique<TWSocket>()),
      dataSocket_(std::make_unique<TWSocket>()),
      sendBuffer_(kMaxBlockSize)
{
    replyTimer_ = std::make_unique<QTimer>();
    replyTimer_->setSingleShot(true);
    QObject::connect(replyTimer_.get(), &QTimer::timeout, endpoint_.get(), [this] { ReplyTimerExpired(); });
    abortTimer_ = std::make_unique<QTimer>();
    abortTimer_->setSingleShot(true);
    QObject::connect(abortTimer_.get(), &QTimer::timeout, endpoint_.get(), [this] { FinishLocalErrorAbort(); });
    controlSocket_->OnDnsLookupDone = [this](TCustomWSocket*, uint16_t e) { ControlDnsLookupDone(e); };
    controlSocket_->OnSessionConnected = [this](TCustomWSocket*, uint16_t e) { ControlSessionConnected(e); };
    controlSocket_->OnDataAvailable = [this](TCustomWSocket*, uint16_t e) { ControlDataAvailable(e); };
    controlSocket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t e) { ControlSessionClosed(e); };
    auto bg = [this](TCustomWSocket*, const std::exception& E, bool& CanClose) {
        if (OnBgException)
            OnBgException(this, E, CanClose);
    };
    controlSocket_->OnBgException = bg;
    dataSocket_->OnBgException = bg;
    auto socksError = [this](TCustomWSocket*, int e, const std::string& msg) { SocksFailed(e, msg); };
    controlSocket_->OnSocksError = socksError;
    dataSocket_->OnSocksError = socksError;
    controlSocket_->OnTlsDone = [this](TCustomTlsWSocket*, uint16_t e) { ControlTlsDone(e); };
    dataSocket_->OnTlsDone = [this](TCustomTlsWSocket*, uint16_t e) { DataTlsDone(e); };
}

TCustomFtpCli::~TCustomFtpCli()
{
    // Events must not reach a half-destroyed client.
    controlSocket_->OnSessionClosed = nullptr;
    controlSocket_->OnDnsLookupDone = nullptr;
    dataSocket_->OnSessionClosed = nullptr;
    controlSocket_->OnSocksError = nullptr;
    dataSocket_->OnSocksError = nullptr;
    controlSocket_->OnTlsDone = nullptr;
    dataSocket_->OnTlsDone = nullptr;
    CloseLocalFile();
}

// ---------------------------------------------------------------- properties

void TCustomFtpCli::SetBlockSize(int size)
{
    // The block buffer holds kMaxBlockSize bytes; a value outside would overrun it.
    blockSize_ = std::clamp(size, 1, kMaxBlockSize);
}

TFtpShareMode TCustomFtpCli::ShareMode() const
{
    for (int m = ftpShareCompat; m <= ftpShareDenyNone; ++m)
        if (kShareFlags[m] == shareFlags_)
            return static_cast<TFtpShareMode>(m);
    return ftpShareExclusive;
}

void TCustomFtpCli::SetShareMode(TFtpShareMode mode)
{
    shareFlags_ = (mode >= ftpShareCompat && mode <= ftpShareDenyNone) ? kShareFlags[mode] : 0x10;
}

void TCustomFtpCli::SetPassive(bool passive)
{
    passive_ = connectionType_ == ftpDirect ? passive : true;
}

void TCustomFtpCli::SetConnectionType(TFtpConnectionType type)
{
    if (connected_)
        return;
    connectionType_ = type;
    CopySocksSettingsToClosedSockets();
    if (type != ftpDirect)
        passive_ = true;
}

// The client keeps the SOCKS values itself; reading them back gives what was
// set, also after the sockets have forgotten theirs at a close.
std::string TCustomFtpCli::SocksServer() const { return socksServer_; }
std::string TCustomFtpCli::SocksPort() const { return socksPort_; }
std::string TCustomFtpCli::SocksUserCode() const { return socksUserCode_; }
std::string TCustomFtpCli::SocksPassword() const { return socksPassword_; }

void TCustomFtpCli::SetSocksServer(const std::string& s)
{
    socksServer_ = s;
    CopySocksSettingsToClosedSockets();
}

void TCustomFtpCli::SetSocksPort(const std::string& s)
{
    socksPort_ = s;
    CopySocksSettingsToClosedSockets();
}

void TCustomFtpCli::SetSocksUserCode(const std::string& s)
{
    socksUserCode_ = s;
    CopySocksSettingsToClosedSockets();
}

void TCustomFtpCli::SetSocksPassword(const std::string& s)
{
    socksPassword_ = s;
    CopySocksSettingsToClosedSockets();
}

void TCustomFtpCli::CopySocksSettingsToClosedSockets()
{
    ApplySocksSettings(*controlSocket_);
    ApplySocksSettings(*dataSocket_);
}

void TCustomFtpCli::ApplySocksSettings(TWSocket& socket)
{
    // A socket in use keeps what it connected with.
    if (socket.State() != wsClosed)
        return;
    static const char* const kLevels[] = {"", "", "4", "4A", "5"};
    if (connectionType_ != ftpSocks4 && connectionType_ != ftpSocks4A && connectionType_ != ftpSocks5) {
        socket.SetSocksServer("");
        socket.SetSocksAuthentication(socksNoAuthentication);
        return;
    }
    socket.SetSocksServer(socksServer_);
    socket.SetSocksPort(socksPort_);
    socket.SetSocksLevel(kLevels[connectionType_]);
    socket.SetSocksUsercode(socksUserCode_);
    socket.SetSocksPassword(socksPassword_);
    // Offering only user/password to a proxy that wants none would be
    // refused; without a user name there is nothing to offer anyway.
    socket.SetSocksAuthentication(socksUserCode_.empty() ? socksNoAuthentication : socksAuthenticateUsercode);
}

void TCustomFtpCli::SocksFailed(int error, const std::string& msg)
{
    socksErrorCode_ = error;
    socksErrorText_ = msg;
    TriggerDisplay("Error : SOCKS proxy " + socksServer_ + ": " + msg + " (#" + std::to_string(error) + ")");
}

// ---------------------------------------------------------------- triggers

void TCustomFtpCli::TriggerDisplay(const std::string& Msg)
{
    if (OnDisplay) {
        std::string m = Msg;
        OnDisplay(this, m);
    }
}

void TCustomFtpCli::TriggerReadyToTransmit(bool& bCancel)
{
    if (OnReadyToTransmit)
        OnReadyToTransmit(this, bCancel);
}

void TCustomFtpCli::TriggerDisplayFile(std::string& Piece, bool LineEnded)
{
    if (OnDisplayFile)
        OnDisplayFile(this, Piece, LineEnded);
}

void TCustomFtpCli::TriggerProgress(std::int64_t Count, bool& Abort)
{
    if (OnProgress)
        OnProgress(this, Count, Abort);
}

void TCustomFtpCli::HandleBackGroundException(const std::exception& E)
{
    bool canClose = true;
    if (OnBgException)
        OnBgException(this, E, canClose);
}

void TCustomFtpCli::SetState(TFtpState st)
{
    if (st == state_)
        return;
    state_ = st;
    if (OnStateChange)
        OnStateChange(this);
}

void TCustomFtpCli::SetErrorMessage()
{
    if (errorMessage_.empty())
        errorMessage_ = lastResponse_;
}

void TCustomFtpCli::DisplayLine(const std::string& prefix, const std::string& line)
{
    TriggerDisplay(prefix + line);
}

void TCustomFtpCli::CheckReady() const
{
    if (state_ != fsReady && state_ != fsInternalReady)
        throw FtpException("FTP component not ready");
}

// ---------------------------------------------------------------- requests

namespace {

// CR and LF end a command on the wire and NUL ends it for many servers: an
// argument holding one would smuggle a second command in.
bool HasLineBreak(const std::string& s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// The command word alone: what the log may say about a refused line without
// showing a password or the smuggled text.
std::string CommandWord(const std::string& command)
{
    return command.substr(0, command.find_first_of(std::string_view(" \r\n\0", 4)));
}

}  // namespace

bool TCustomFtpCli::CommandIsSendable(TFtpRequest rq, const std::string& command)
{
    if (!HasLineBreak(command))
        return true;
    if (!highLevel_)
        requestType_ = rq;
    statusCode_ = 501;
    requestResult_ = 501;
    lastResponse_ = "501 Command not sent: the argument of " + CommandWord(command) +
                    " holds a line break or NUL byte";
    SetErrorMessage();
    TriggerDisplay("Error : " + lastResponse_.substr(4));
    requestDoneFlag_ = false;
    TriggerRequestDone(501);
    return false;
}

// What each step of a sequence puts behind its command word.
bool TCustomFtpCli::SequenceArgumentsSendable(FtpStepSet steps)
{
    struct Argument {
        FtpStep step;
        const char* word;
        std::string TCustomFtpCli::*field;
    };
    static const Argument kArguments[] = {
        {FtpStep::User, "USER", &TCustomFtpCli::UserName},     {FtpStep::Pass, "PASS", &TCustomFtpCli::PassWord},
        {FtpStep::Cwd, "CWD", &TCustomFtpCli::HostDirName},    {FtpStep::Size, "SIZE", &TCustomFtpCli::HostFileName},
        {FtpStep::Mkd, "MKD", &TCustomFtpCli::HostFileName},   {FtpStep::Rmd, "RMD", &TCustomFtpCli::HostFileName},
        {FtpStep::RenFrom, "RNFR", &TCustomFtpCli::HostFileName},
        {FtpStep::RenTo, "RNTO", &TCustomFtpCli::LocalFileName},
        {FtpStep::Dele, "DELE", &TCustomFtpCli::HostFileName}, {FtpStep::Get, "RETR", &TCustomFtpCli::HostFileName},
        {FtpStep::Put, "STOR", &TCustomFtpCli::HostFileName},  {FtpStep::Append, "APPE", &TCustomFtpCli::HostFileName},
        {FtpStep::Dir, "LIST", &TCustomFtpCli::HostFileName},  {FtpStep::Ls, "NLST", &TCustomFtpCli::HostFileName},
        {FtpStep::Quote, "", &TCustomFtpCli::LocalFileName},
    };
    for (const Argument& a : kArguments) {
        if (!(steps & StepBit(a.step)) || !HasLineBreak(this->*a.field))
            continue;
        const std::string command = *a.word ? std::string(a.word) + " " + this->*a.field : this->*a.field;
        highLevel_ = false;
        stepSet_ = 0;
        continuation_ = nullptr;
        return CommandIsSendable(requestType_, command);
    }
    return true;
}

void TCustomFtpCli::SendCommand(const std::string& Cmd)
{
    if (HasLineBreak(Cmd)) {
        // The last guard: whoever got here, the line does not go out.
        TriggerDisplay("Error : Command not sent: the argument of " + CommandWord(Cmd) +
                       " holds a line break or NUL byte");
        return;
    }
    std::string cmd = Cmd;
    if (OnCommand)
        OnCommand(this, cmd);
    TriggerDisplay("> " + cmd);
    replyText_.clear();
    if (controlSocket_->State() == wsConnected) {
        controlSocket_->SendStr(cmd + "\r\n");
        WatchReply();
    }
}

void TCustomFtpCli::ExecAsync(TFtpRequest rq, const std::string& cmd, const FtpAcceptedCodes& codes,
                              Handler doneAsync)
{
    CheckReady();
    if (!connected_)
        throw FtpException("FTP component not connected");
    if (!highLevel_)
        requestType_ = rq;
    okResponses_ = codes;
    requestDoneFlag_ = false;
    next_ = &TCustomFtpCli::NextExecAsync;
    doneAsync_ = doneAsync;
    if (!CommandIsSendable(rq, cmd))
        return;
    SetState(fsWaitingResponse);
    awaitingReply_ = true;
    SendCommand(cmd);
}

void TCustomFtpCli::RunStep(FtpStep step, const std::string& cmd, Handler doneAsync)
{
    const FtpStepInfo* info = FindStepInfo(step);
    CheckReady();
    if (!connected_)
        throw FtpException("FTP component not connected");
    currentStep_ = step;
    ExecAsync(info->request, cmd, info->codes, doneAsync);
}


void TCustomFtpCli::NextExecAsync()
{
    if (FallBackToPort())
        return;
    DisplayLine("< ", lastResponse_);
    if (CodeAccepted(okResponses_, statusCode_)) {
        requestResult_ = 0;
    } else {
        requestResult_ = FailureCode(statusCode_);
        SetErrorMessage();
    }
    if (passive_ && (statusCode_ == 227 || statusCode_ == 229))
        pasvResponse_ = lastResponse_;
    if (requestResult_ == 0)
        MineReply(currentStep_);
    if (doneAsync_)
        (this->*doneAsync_)();
    else
        TriggerRequestDone(requestResult_);
}

// A server that does not offer passive mode (500/502 to PASV) is asked for
// active connections for the rest of the session, and the log says so once.
// SOCKS and proxy connections cannot take an active connection: for them the
// refusal stands.
bool TCustomFtpCli::FallBackToPort()
{
    if (currentStep_ != FtpStep::Port || !DataPassive() || connectionType_ != ftpDirect ||
        (statusCode_ != 500 && statusCode_ != 502))
        return false;
    DisplayLine("< ", lastResponse_);
    pasvRefused_ = true;
    TriggerDisplay(controlSocket_->GetXAddr().find(':') != std::string::npos
                       ? "! EPSV refused: data connections are active (EPRT) for the rest of this session"
                       : "! PASV refused: data connections are active (PORT) for the rest of this session");
    SetState(fsInternalReady);
    Port();
    return true;
}

// Reads the text between the first pair of double quotes after the code, a
// doubled quote inside standing for one quote.
static std::string QuotedDirectory(const std::string& reply)
{
    size_t i = 0;
    while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9')
        ++i;
    while (i < reply.size() && reply[i] == ' ')
        ++i;
    std::string dir;
    if (i >= reply.size() || reply[i] != '"')
        return dir;
    for (++i; i < reply.size(); ++i) {
        if (reply[i] == '"') {
            if (i + 1 < reply.size() && reply[i + 1] == '"') {
                dir += '"';
                ++i;
                continue;
            }
            break;
        }
        dir += reply[i];
    }
    return dir;
}

static std::int64_t NumberAfterCode(const std::string& reply)
{
    size_t i = 0;
    while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9')
        ++i;
    while (i < reply.size() && (reply[i] == ' ' || reply[i] == '\t'))
        ++i;
    std::int64_t n = 0;
    for (; i < reply.size() && reply[i] >= '0' && reply[i] <= '9'; ++i)
        if (n < (std::int64_t{1} << 56))
            n = n * 10 + (reply[i] - '0');
    return n;
}

void TCustomFtpCli::MineReply(FtpStep step)
{
    switch (step) {
    case FtpStep::Size:
        sizeResult_ = NumberAfterCode(lastResponse_);
        break;
    case FtpStep::Cwd:
    case FtpStep::Mkd:
    case FtpStep::Pwd:
    case FtpStep::CDup:
        dirResult_ = QuotedDirectory(lastResponse_);
        break;
    default:
        break;
    }
}

void TCustomFtpCli::TriggerRequestDone(int error)
{
    if (requestDoneFlag_)
        return;
    requestDoneFlag_ = true;
    if (error == 0 && highLevel_ && continuation_) {
        if (state_ != fsAbort)
            SetState(fsInternalReady);
        try {
            (this->*continuation_)();
        } catch (const std::exception& e) {
            SequenceStepFailed(e);
        }
        return;
    }
    SetState(fsReady);
    // A Port request on its own prepares the data connection for the data
    // command that follows; everything else leaves no data connection behind.
    if (!(requestType_ == rqPort && !highLevel_ && error == 0))
        CloseDataSocket();
    if (highLevel_ && savedCode_ >= 0) {
        lastResponse_ = savedReply_;
        statusCode_ = savedCode_;
    }
    highLevel_ = false;
    continuation_ = nullptr;
    PostRequestDone(requestType_, error);
}

void TCustomFtpCli::PostRequestDone(TFtpRequest rq, int error)
{
    QMetaObject::invokeMethod(
        endpoint_.get(),
        [this, rq, error] {
            // Nothing may escape into the event loop.
            try {
                if (OnRequestDone)
                    OnRequestDone(this, rq, error);
            } catch (const std::exception& e) {
                HandleBackGroundException(e);
            }
        },
        Qt::QueuedConnection);
}

// A step of a running sequence could not start (a usage error such as an
// empty UserName). The step runs from the event loop, so nobody can catch the
// exception: report it, drop the connection and end the request as failed.
void TCustomFtpCli::SequenceStepFailed(const std::exception& e)
{
    continuation_ = nullptr;
    stepSet_ = 0;
    bool canClose = true;
    if (OnBgException)
        OnBgException(this, e, canClose);
    requestResult_ = 426;
    statusCode_ = 426;
    lastResponse_ = std::string("426 ") + e.what();
    SetErrorMessage();
    CloseLocalFile();
    CloseDataSocket();
    if (canClose && controlSocket_->State() != wsClosed)
        controlSocket_->Abort();  // completes the request through the closed path
    requestDoneFlag_ = false;
    highLevel_ = false;
    if (state_ != fsReady)
        TriggerRequestDone(426);
}

// ---------------------------------------------------------------- control connection

void TCustomFtpCli::Open()
{
    CheckReady();
    if (connected_)
        throw FtpException("FTP component already connected");
    if (!highLevel_)
        requestType_ = rqOpen;
    currentStep_ = FtpStep::Open;
    requestDoneFlag_ = false;
    receive_.clear();
    requestResult_ = 0;
    dnsResult_.clear();
    socksErrorText_.clear();
    socksErrorCode_ = 0;
    pasvRefused_ = false;
    replyTimedOut_ = false;
    replyTooLong_ = false;
    replyBytes_ = 0;
    replyLines_ = 0;
    abortRepliesDue_ = 0;
    ResetTls();
    SetState(fsDnsLookup);
    const std::string& host = connectionType_ == ftpProxy ? ProxyServer : HostName;
    try {
        controlSocket_->DnsLookup(host);
    } catch (const ESocketException&) {
        // An empty or unusable name: report it like a failed lookup.
        if (state_ == fsDnsLookup)
            HostError(platform::wsa::WSAEINVAL);
    }
}

void TCustomFtpCli::HostError(int error)
{
    if (error != 0 && error == socksErrorCode_)
        lastResponse_ = "500 " + socksErrorText_ + " (SOCKS error #" + std::to_string(error) + ")";
    else
        lastResponse_ = "500 " + WSocketErrorDesc(error) + " (Winsock error #" + std::to_string(error) + ")";
    statusCode_ = 500;
    requestResult_ = 500;
    SetErrorMessage();
    TriggerRequestDone(error);
}

void TCustomFtpCli::ControlDnsLookupDone(std::uint16_t error)
{
    if (state_ != fsDnsLookup && state_ != fsAbort)
        return;
    if (error != 0) {
        HostError(error);
        return;
    }
    dnsResult_ = controlSocket_->DnsResult();
    dnsIndex_ = 0;
    ConnectControl();
}

void TCustomFtpCli::ConnectControl()
{
    try {
        controlSocket_->SetAddr(dnsResult_);
        controlSocket_->SetProto("tcp");
        controlSocket_->SetPort(port_);
        ApplySocksSettings(*controlSocket_);
        PrepareControlTls();
        SetState(fsWaitingBanner);
        WatchReply();  // the greeting is bounded like any reply
        controlSocket_->Connect();
    } catch (const ESocketException&) {
        // An unknown service name or a socket that cannot be created.
        int e = controlSocket_->LastError() ? controlSocket_->LastError() : platform::wsa::WSAEINVAL;
        ControlConnectFailed(e);
    }
}

void TCustomFtpCli::ControlConnectFailed(int error)
{
    // A name with several addresses (IPv6 and IPv4, say): try them in the
    // resolver's order before giving up.
    const std::vector<std::string>& addresses = controlSocket_->DnsResultList();
    if (state_ == fsWaitingBanner && dnsIndex_ + 1 < addresses.size()) {
        if (controlSocket_->State() != wsClosed) {
            // This connection never was a session: its end is no news.
            auto closed = std::move(controlSocket_->OnSessionClosed);
            controlSocket_->OnSessionClosed = nullptr;
            controlSocket_->Close();
            controlSocket_->OnSessionClosed = std::move(closed);
        }
        dnsResult_ = addresses[++dnsIndex_];
        ConnectControl();
        return;
    }
    continuation_ = nullptr;
    HostError(error);
    if (controlSocket_->State() != wsClosed)
        controlSocket_->Close();
    SetState(fsReady);
}

void TCustomFtpCli::ControlSessionConnected(std::uint16_t error)
{
    if (error != 0) {
        ControlConnectFailed(error);
        return;
    }
    connected_ = true;
}

void TCustomFtpCli::ControlDataAvailable(std::uint16_t error)
{
    // Nothing the server says counts before its certificate does.
    if (tlsStep_ == TlsStep::Verifying)
        return;
    if (receive_.full()) {
        // No line end within the whole buffer: the peer is not speaking FTP.
        controlSocket_->Close();
        return;
    }
    int n = controlSocket_->Receive(receive_.freeSpace(), static_cast<int>(receive_.freeCount()));
    if (n == 0) {
        controlSocket_->Close();
        return;
    }
    if (n < 0)
        return;
    receive_.commit(static_cast<size_t>(n));
    std::string line;
    while (receive_.fill() > 0 && receive_.nextLine(line, (Options & ftpAcceptLF) != 0)) {
        if (!CountReplyLine(line, ReadReplyNumber(line).isFinal()))
            return;
        lastResponse_ = line;
        if (OnResponse)
            OnResponse(this);
        if (!HandleReplyLine(error))
            break;
    }
}

bool TCustomFtpCli::HandleReplyLine(std::uint16_t error)
{
    const FtpReplyNumber number = ReadReplyNumber(lastResponse_);
    switch (state_) {
    case fsWaitingBanner:
        DisplayLine("< ", lastResponse_);
        if (!number.isFinal())
            return true;
        replyTimer_->stop();
        statusCode_ = number.code;
        if (tlsStep_ == TlsStep::AuthSent)
            return AuthTlsReplied(number.code);
        if (number.code != 220) {
            SetErrorMessage();
            requestResult_ = FailureCode(number.code);
            controlSocket_->Close();
            return false;
        }
        if (ExplicitTls() && tlsStep_ == TlsStep::None) {
            tlsStep_ = TlsStep::AuthSent;
            SendCommand("AUTH TLS");
            return true;
        }
        BannerAccepted(error);
        return true;
    case fsWaitingResponse:
        replyText_.push_back(lastResponse_);
        if (!number.isFinal())
            return true;
        statusCode_ = number.code;
        awaitingReply_ = false;
        replyTimer_->stop();
        if (!next_)
            throw FtpException("Program error: FNext is nil");
        (this->*next_)();
        if (awaitingReply_ && !replyTimer_->isActive())
            WatchReply();  // the transfer's closing reply is still to come
        return true;
    default:
        DisplayLine("< ", lastResponse_);
        return true;
    }
}

// ---------------------------------------------------------------- bounds

void TCustomFtpCli::WatchReply()
{
    if (ReplyTimeout > 0)
        replyTimer_->start(ReplyTimeout * 1000);
}

void TCustomFtpCli::ReplyTimerExpired()
{
    if (abortRepliesDue_ > 0 || (!awaitingReply_ && state_ != fsWaitingBanner))
        return;
    replyTimedOut_ = true;
    DropControlConnection("421 No reply from the server within " + std::to_string(ReplyTimeout) + " s");
}

// Counts the lines and bytes of the reply being received; false once they
// pass the bounds, and the session is then over.
bool TCustomFtpCli::CountReplyLine(const std::string& line, bool final)
{
    if (final) {
        replyBytes_ = 0;
        replyLines_ = 0;
        return true;
    }
    replyBytes_ += line.size() + 2;
    ++replyLines_;
    if (replyBytes_ <= kMaxReplyBytes && replyLines_ <= kMaxReplyLines)
        return true;
    replyTooLong_ = true;
    DropControlConnection("421 The server's reply ran past " + std::to_string(kMaxReplyLines) +
                          " lines or 1 MiB without ending");
    return false;
}

void TCustomFtpCli::DropControlConnection(const std::string& response)
{
    replyTimer_->stop();
    abortTimer_->stop();
    abortRepliesDue_ = 0;
    lastResponse_ = response;
    statusCode_ = 421;
    requestResult_ = 421;
    errorMessage_ = response;
    DisplayLine("< ", response);  // told like the reply it stands for
    CloseLocalFile();
    CloseDataSocket();
    receive_.clear();
    if (controlSocket_->State() != wsClosed)
        controlSocket_->Close();
}

void TCustomFtpCli::ControlSessionClosed(std::uint16_t error)
{
    replyTimer_->stop();
    if (abortRepliesDue_ > 0)
        FinishLocalErrorAbort();  // the local error stays the transfer's outcome
    if ((awaitingReply_ || state_ == fsWaitingBanner) && requestResult_ == 0 && state_ != fsAbort) {
        // The server went away before answering: that is no success.
        statusCode_ = 421;
        requestResult_ = 421;
        lastResponse_ = "421 Connection closed by the server";
        if (error != 0)
            lastResponse_ += " (Winsock error #" + std::to_string(error) + ")";
        SetErrorMessage();
    }
    awaitingReply_ = false;
    if (connected_) {
        connected_ = false;
        if (state_ != fsAbort)
            SetState(fsNotConnected);
        if (OnSessionClosed)
            OnSessionClosed(this, error);
    }
    if (state_ != fsAbort)
        SetState(fsInternalReady);
    TriggerRequestDone(requestResult_);
    // Nothing left to wait for once the request has been reported.
    if (requestDoneFlag_ && state_ == fsInternalReady && !highLevel_)
        SetState(fsReady);
}

void TCustomFtpCli::QuitDone()
{
    controlSocket_->Close();
}

void TCustomFtpCli::Abort()
{
    const bool wasLookup = state_ == fsDnsLookup;
    if (!requestDoneFlag_ && !highLevel_ && requestResult_ == 0)
        requestResult_ = 426;  // an aborted request did not succeed
    SetState(fsAbort);
    CloseLocalFile();
    if (wasLookup)
        controlSocket_->CancelDnsLookup();
    if (controlSocket_->State() != wsClosed)
        controlSocket_->Close();
    CloseDataSocket();
    if (!requestDoneFlag_ && highLevel_ && continuation_) {
        // The connection was not up yet: let the sequence see the abort.
        TriggerRequestDone(0);
    } else if (!requestDoneFlag_) {
        TriggerRequestDone(requestResult_);
    }
    CloseLocalFile();
    connected_ = false;
    SetState(fsReady);
}

void TCustomFtpCli::MessagePump()
{
    if (MultiThreaded) {
        controlSocket_->MessagePump();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---------------------------------------------------------------- TFtpClient

TFtpClient::TFtpClient() = default;

void TFtpClient::TriggerProgress(std::int64_t Count, bool& Abort)
{
    if (Timeout > 0)
        timeStop_ = NowMs() + std::int64_t{Timeout} * 1000;
    TCustomFtpCli::TriggerProgress(Count, Abort);
}

bool TFtpClient::WaitUntilReady()
{
    timeStop_ = NowMs() + std::int64_t{Timeout} * 1000;
    for (;;) {
        if (State() == fsReady)
            return RequestResult() == 0;
        if (QCoreApplication::closingDown() || (Timeout > 0 && NowMs() > timeStop_))
            break;
        MessagePump();
    }
    Abort();
    SetTimeoutOutcome();
    return false;
}

bool TFtpClient::Synchronize(void (TCustomFtpCli::*proc)())
{
    try {
        (this->*proc)();
    } catch (const std::exception&) {
        return false;
    }
    return WaitUntilReady();
}

}  // namespace kiv
