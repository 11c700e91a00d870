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
    : FEndpoint(std::make_unique<QObject>()),
      FControlSocket(std::make_unique<TWSocket>()),
      FDataSocket(std::make_unique<TWSocket>()),
      FSendBuffer(kMaxBlockSize)
{
    FControlSocket->OnDnsLookupDone = [this](TCustomWSocket*, uint16_t e) { ControlDnsLookupDone(e); };
    FControlSocket->OnSessionConnected = [this](TCustomWSocket*, uint16_t e) { ControlSessionConnected(e); };
    FControlSocket->OnDataAvailable = [this](TCustomWSocket*, uint16_t e) { ControlDataAvailable(e); };
    FControlSocket->OnSessionClosed = [this](TCustomWSocket*, uint16_t e) { ControlSessionClosed(e); };
    auto bg = [this](TCustomWSocket*, const std::exception& E, bool& CanClose) {
        if (OnBgException)
            OnBgException(this, E, CanClose);
    };
    FControlSocket->OnBgException = bg;
    FDataSocket->OnBgException = bg;
    auto socksError = [this](TCustomWSocket*, int e, const std::string& msg) { SocksFailed(e, msg); };
    FControlSocket->OnSocksError = socksError;
    FDataSocket->OnSocksError = socksError;
}

TCustomFtpCli::~TCustomFtpCli()
{
    // Events must not reach a half-destroyed client.
    FControlSocket->OnSessionClosed = nullptr;
    FControlSocket->OnDnsLookupDone = nullptr;
    FDataSocket->OnSessionClosed = nullptr;
    FControlSocket->OnSocksError = nullptr;
    FDataSocket->OnSocksError = nullptr;
    CloseLocalFile();
}

// ---------------------------------------------------------------- properties

void TCustomFtpCli::SetBlockSize(int size)
{
    // The block buffer holds kMaxBlockSize bytes; a value outside would overrun it.
    FBlockSize = std::clamp(size, 1, kMaxBlockSize);
}

TFtpShareMode TCustomFtpCli::ShareMode() const
{
    for (int m = ftpShareCompat; m <= ftpShareDenyNone; ++m)
        if (kShareFlags[m] == FShareFlags)
            return static_cast<TFtpShareMode>(m);
    return ftpShareExclusive;
}

void TCustomFtpCli::SetShareMode(TFtpShareMode mode)
{
    FShareFlags = (mode >= ftpShareCompat && mode <= ftpShareDenyNone) ? kShareFlags[mode] : 0x10;
}

void TCustomFtpCli::SetPassive(bool passive)
{
    FPassive = FConnectionType == ftpDirect ? passive : true;
}

void TCustomFtpCli::SetConnectionType(TFtpConnectionType type)
{
    if (FConnected)
        return;
    FConnectionType = type;
    CopySocksSettingsToClosedSockets();
    if (type != ftpDirect)
        FPassive = true;
}

// The client keeps the SOCKS values itself; reading them back gives what was
// set, also after the sockets have forgotten theirs at a close.
std::string TCustomFtpCli::SocksServer() const { return FSocksServer; }
std::string TCustomFtpCli::SocksPort() const { return FSocksPort; }
std::string TCustomFtpCli::SocksUserCode() const { return FSocksUserCode; }
std::string TCustomFtpCli::SocksPassword() const { return FSocksPassword; }

void TCustomFtpCli::SetSocksServer(const std::string& s)
{
    FSocksServer = s;
    CopySocksSettingsToClosedSockets();
}

void TCustomFtpCli::SetSocksPort(const std::string& s)
{
    FSocksPort = s;
    CopySocksSettingsToClosedSockets();
}

void TCustomFtpCli::SetSocksUserCode(const std::string& s)
{
    FSocksUserCode = s;
    CopySocksSettingsToClosedSockets();
}

void TCustomFtpCli::SetSocksPassword(const std::string& s)
{
    FSocksPassword = s;
    CopySocksSettingsToClosedSockets();
}

void TCustomFtpCli::CopySocksSettingsToClosedSockets()
{
    ApplySocksSettings(*FControlSocket);
    ApplySocksSettings(*FDataSocket);
}

void TCustomFtpCli::ApplySocksSettings(TWSocket& socket)
{
    // A socket in use keeps what it connected with.
    if (socket.State() != wsClosed)
        return;
    static const char* const kLevels[] = {"", "", "4", "4A", "5"};
    if (FConnectionType != ftpSocks4 && FConnectionType != ftpSocks4A && FConnectionType != ftpSocks5) {
        socket.SetSocksServer("");
        socket.SetSocksAuthentication(socksNoAuthentication);
        return;
    }
    socket.SetSocksServer(FSocksServer);
    socket.SetSocksPort(FSocksPort);
    socket.SetSocksLevel(kLevels[FConnectionType]);
    socket.SetSocksUsercode(FSocksUserCode);
    socket.SetSocksPassword(FSocksPassword);
    // Offering only user/password to a proxy that wants none would be
    // refused; without a user name there is nothing to offer anyway.
    socket.SetSocksAuthentication(FSocksUserCode.empty() ? socksNoAuthentication : socksAuthenticateUsercode);
}

void TCustomFtpCli::SocksFailed(int error, const std::string& msg)
{
    FSocksErrorCode = error;
    FSocksErrorText = msg;
    TriggerDisplay("Error : SOCKS proxy " + FSocksServer + ": " + msg + " (#" + std::to_string(error) + ")");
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
    if (st == FState)
        return;
    FState = st;
    if (OnStateChange)
        OnStateChange(this);
}

void TCustomFtpCli::SetErrorMessage()
{
    if (FErrorMessage.empty())
        FErrorMessage = FLastResponse;
}

void TCustomFtpCli::DisplayLine(const std::string& prefix, const std::string& line)
{
    TriggerDisplay(prefix + line);
}

void TCustomFtpCli::CheckReady() const
{
    if (FState != fsReady && FState != fsInternalReady)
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
    if (!FHighLevel)
        FRequestType = rq;
    FStatusCode = 501;
    FRequestResult = 501;
    FLastResponse = "501 Command not sent: the argument of " + CommandWord(command) +
                    " holds a line break or NUL byte";
    SetErrorMessage();
    TriggerDisplay("Error : " + FLastResponse.substr(4));
    FRequestDoneFlag = false;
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
        FHighLevel = false;
        FStepSet = 0;
        FContinuation = nullptr;
        return CommandIsSendable(FRequestType, command);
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
    if (FControlSocket->State() == wsConnected)
        FControlSocket->SendStr(cmd + "\r\n");
}

void TCustomFtpCli::ExecAsync(TFtpRequest rq, const std::string& cmd, const FtpAcceptedCodes& codes,
                              Handler doneAsync)
{
    CheckReady();
    if (!FConnected)
        throw FtpException("FTP component not connected");
    if (!FHighLevel)
        FRequestType = rq;
    FOkResponses = codes;
    FRequestDoneFlag = false;
    FNext = &TCustomFtpCli::NextExecAsync;
    FDoneAsync = doneAsync;
    if (!CommandIsSendable(rq, cmd))
        return;
    SetState(fsWaitingResponse);
    FAwaitingReply = true;
    SendCommand(cmd);
}

void TCustomFtpCli::RunStep(FtpStep step, const std::string& cmd, Handler doneAsync)
{
    const FtpStepInfo* info = FindStepInfo(step);
    CheckReady();
    if (!FConnected)
        throw FtpException("FTP component not connected");
    FCurrentStep = step;
    ExecAsync(info->request, cmd, info->codes, doneAsync);
}


void TCustomFtpCli::NextExecAsync()
{
    if (FallBackToPort())
        return;
    DisplayLine("< ", FLastResponse);
    if (CodeAccepted(FOkResponses, FStatusCode)) {
        FRequestResult = 0;
    } else {
        FRequestResult = FailureCode(FStatusCode);
        SetErrorMessage();
    }
    if (FPassive && (FStatusCode == 227 || FStatusCode == 229))
        FPasvResponse = FLastResponse;
    if (FRequestResult == 0)
        MineReply(FCurrentStep);
    if (FDoneAsync)
        (this->*FDoneAsync)();
    else
        TriggerRequestDone(FRequestResult);
}

// A server that does not offer passive mode (500/502 to PASV) is asked for
// active connections for the rest of the session, and the log says so once.
// SOCKS and proxy connections cannot take an active connection: for them the
// refusal stands.
bool TCustomFtpCli::FallBackToPort()
{
    if (FCurrentStep != FtpStep::Port || !DataPassive() || FConnectionType != ftpDirect ||
        (FStatusCode != 500 && FStatusCode != 502))
        return false;
    DisplayLine("< ", FLastResponse);
    FPasvRefused = true;
    TriggerDisplay(FControlSocket->GetXAddr().find(':') != std::string::npos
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
        FSizeResult = NumberAfterCode(FLastResponse);
        break;
    case FtpStep::Cwd:
    case FtpStep::Mkd:
    case FtpStep::Pwd:
    case FtpStep::CDup:
        FDirResult = QuotedDirectory(FLastResponse);
        break;
    default:
        break;
    }
}

void TCustomFtpCli::TriggerRequestDone(int error)
{
    if (FRequestDoneFlag)
        return;
    FRequestDoneFlag = true;
    if (error == 0 && FHighLevel && FContinuation) {
        if (FState != fsAbort)
            SetState(fsInternalReady);
        try {
            (this->*FContinuation)();
        } catch (const std::exception& e) {
            SequenceStepFailed(e);
        }
        return;
    }
    SetState(fsReady);
    // A Port request on its own prepares the data connection for the data
    // command that follows; everything else leaves no data connection behind.
    if (!(FRequestType == rqPort && !FHighLevel && error == 0))
        CloseDataSocket();
    if (FHighLevel && FSavedCode >= 0) {
        FLastResponse = FSavedReply;
        FStatusCode = FSavedCode;
    }
    FHighLevel = false;
    FContinuation = nullptr;
    PostRequestDone(FRequestType, error);
}

void TCustomFtpCli::PostRequestDone(TFtpRequest rq, int error)
{
    QMetaObject::invokeMethod(
        FEndpoint.get(),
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
    FContinuation = nullptr;
    FStepSet = 0;
    bool canClose = true;
    if (OnBgException)
        OnBgException(this, e, canClose);
    FRequestResult = 426;
    FStatusCode = 426;
    FLastResponse = std::string("426 ") + e.what();
    SetErrorMessage();
    CloseLocalFile();
    CloseDataSocket();
    if (canClose && FControlSocket->State() != wsClosed)
        FControlSocket->Abort();  // completes the request through the closed path
    FRequestDoneFlag = false;
    FHighLevel = false;
    if (FState != fsReady)
        TriggerRequestDone(426);
}

// ---------------------------------------------------------------- control connection

void TCustomFtpCli::Open()
{
    CheckReady();
    if (FConnected)
        throw FtpException("FTP component already connected");
    if (!FHighLevel)
        FRequestType = rqOpen;
    FCurrentStep = FtpStep::Open;
    FRequestDoneFlag = false;
    FReceive.clear();
    FRequestResult = 0;
    FDnsResult.clear();
    FSocksErrorText.clear();
    FSocksErrorCode = 0;
    FPasvRefused = false;
    SetState(fsDnsLookup);
    const std::string& host = FConnectionType == ftpProxy ? ProxyServer : HostName;
    try {
        FControlSocket->DnsLookup(host);
    } catch (const ESocketException&) {
        // An empty or unusable name: report it like a failed lookup.
        if (FState == fsDnsLookup)
            HostError(platform::wsa::WSAEINVAL);
    }
}

void TCustomFtpCli::HostError(int error)
{
    if (error != 0 && error == FSocksErrorCode)
        FLastResponse = "500 " + FSocksErrorText + " (SOCKS error #" + std::to_string(error) + ")";
    else
        FLastResponse = "500 " + WSocketErrorDesc(error) + " (Winsock error #" + std::to_string(error) + ")";
    FStatusCode = 500;
    FRequestResult = 500;
    SetErrorMessage();
    TriggerRequestDone(error);
}

void TCustomFtpCli::ControlDnsLookupDone(std::uint16_t error)
{
    if (FState != fsDnsLookup && FState != fsAbort)
        return;
    if (error != 0) {
        HostError(error);
        return;
    }
    FDnsResult = FControlSocket->DnsResult();
    FDnsIndex = 0;
    ConnectControl();
}

void TCustomFtpCli::ConnectControl()
{
    try {
        FControlSocket->SetAddr(FDnsResult);
        FControlSocket->SetProto("tcp");
        FControlSocket->SetPort(FPort);
        ApplySocksSettings(*FControlSocket);
        SetState(fsWaitingBanner);
        FControlSocket->Connect();
    } catch (const ESocketException&) {
        // An unknown service name or a socket that cannot be created.
        int e = FControlSocket->LastError() ? FControlSocket->LastError() : platform::wsa::WSAEINVAL;
        ControlConnectFailed(e);
    }
}

void TCustomFtpCli::ControlConnectFailed(int error)
{
    // A name with several addresses (IPv6 and IPv4, say): try them in the
    // resolver's order before giving up.
    const std::vector<std::string>& addresses = FControlSocket->DnsResultList();
    if (FState == fsWaitingBanner && FDnsIndex + 1 < addresses.size()) {
        if (FControlSocket->State() != wsClosed) {
            // This connection never was a session: its end is no news.
            auto closed = std::move(FControlSocket->OnSessionClosed);
            FControlSocket->OnSessionClosed = nullptr;
            FControlSocket->Close();
            FControlSocket->OnSessionClosed = std::move(closed);
        }
        FDnsResult = addresses[++FDnsIndex];
        ConnectControl();
        return;
    }
    FContinuation = nullptr;
    HostError(error);
    if (FControlSocket->State() != wsClosed)
        FControlSocket->Close();
    SetState(fsReady);
}

void TCustomFtpCli::ControlSessionConnected(std::uint16_t error)
{
    if (error != 0) {
        ControlConnectFailed(error);
        return;
    }
    FConnected = true;
}

void TCustomFtpCli::ControlDataAvailable(std::uint16_t error)
{
    if (FReceive.full()) {
        // No line end within the whole buffer: the peer is not speaking FTP.
        FControlSocket->Close();
        return;
    }
    int n = FControlSocket->Receive(FReceive.freeSpace(), static_cast<int>(FReceive.freeCount()));
    if (n == 0) {
        FControlSocket->Close();
        return;
    }
    if (n < 0)
        return;
    FReceive.commit(static_cast<size_t>(n));
    std::string line;
    while (FReceive.fill() > 0 && FReceive.nextLine(line, (Options & ftpAcceptLF) != 0)) {
        FLastResponse = line;
        if (OnResponse)
            OnResponse(this);
        if (!HandleReplyLine(error))
            break;
    }
}

bool TCustomFtpCli::HandleReplyLine(std::uint16_t error)
{
    const FtpReplyNumber number = ReadReplyNumber(FLastResponse);
    switch (FState) {
    case fsWaitingBanner:
        DisplayLine("< ", FLastResponse);
        if (!number.isFinal())
            return true;
        FStatusCode = number.code;
        if (number.code != 220) {
            SetErrorMessage();
            FRequestResult = FailureCode(number.code);
            FControlSocket->Close();
            return false;
        }
        SetState(fsConnected);
        if (OnSessionConnected)
            OnSessionConnected(this, error);
        TriggerRequestDone(0);
        return true;
    case fsWaitingResponse:
        if (!number.isFinal())
            return true;
        FStatusCode = number.code;
        FAwaitingReply = false;
        if (!FNext)
            throw FtpException("Program error: FNext is nil");
        (this->*FNext)();
        return true;
    default:
        DisplayLine("< ", FLastResponse);
        return true;
    }
}

void TCustomFtpCli::ControlSessionClosed(std::uint16_t error)
{
    if ((FAwaitingReply || FState == fsWaitingBanner) && FRequestResult == 0 && FState != fsAbort) {
        // The server went away before answering: that is no success.
        FStatusCode = 421;
        FRequestResult = 421;
        FLastResponse = "421 Connection closed by the server";
        if (error != 0)
            FLastResponse += " (Winsock error #" + std::to_string(error) + ")";
        SetErrorMessage();
    }
    FAwaitingReply = false;
    if (FConnected) {
        FConnected = false;
        if (FState != fsAbort)
            SetState(fsNotConnected);
        if (OnSessionClosed)
            OnSessionClosed(this, error);
    }
    if (FState != fsAbort)
        SetState(fsInternalReady);
    TriggerRequestDone(FRequestResult);
    // Nothing left to wait for once the request has been reported.
    if (FRequestDoneFlag && FState == fsInternalReady && !FHighLevel)
        SetState(fsReady);
}

void TCustomFtpCli::QuitDone()
{
    FControlSocket->Close();
}

void TCustomFtpCli::Abort()
{
    const bool wasLookup = FState == fsDnsLookup;
    if (!FRequestDoneFlag && !FHighLevel && FRequestResult == 0)
        FRequestResult = 426;  // an aborted request did not succeed
    SetState(fsAbort);
    CloseLocalFile();
    if (wasLookup)
        FControlSocket->CancelDnsLookup();
    if (FControlSocket->State() != wsClosed)
        FControlSocket->Close();
    CloseDataSocket();
    if (!FRequestDoneFlag && FHighLevel && FContinuation) {
        // The connection was not up yet: let the sequence see the abort.
        TriggerRequestDone(0);
    } else if (!FRequestDoneFlag) {
        TriggerRequestDone(FRequestResult);
    }
    CloseLocalFile();
    FConnected = false;
    SetState(fsReady);
}

void TCustomFtpCli::MessagePump()
{
    if (MultiThreaded) {
        FControlSocket->MessagePump();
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
        FTimeStop = NowMs() + std::int64_t{Timeout} * 1000;
    TCustomFtpCli::TriggerProgress(Count, Abort);
}

bool TFtpClient::WaitUntilReady()
{
    FTimeStop = NowMs() + std::int64_t{Timeout} * 1000;
    for (;;) {
        if (State() == fsReady)
            return RequestResult() == 0;
        if (QCoreApplication::closingDown() || (Timeout > 0 && NowMs() > FTimeStop))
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
