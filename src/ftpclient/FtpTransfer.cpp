// Data connections of the FTP client: the Port step, downloads (RETR, LIST,
// NLST), uploads (STOR, APPE) and the transfer statistics.
#include "ftpclient/FtpCli.h"

#include "ftpclient/ListingPieces.h"
#include "platform/SocketErrors.h"
#include "transport/WSocket.h"
#include "transport/WSocketResolve.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kiv {

std::int64_t FtpNowMs();

namespace {

// Listings are read in 2048-byte chunks: the pieces handed to OnDisplayFile
// are cut at chunk ends, and callers see the same pieces as ever. File data
// are read in larger chunks, which costs far fewer system calls per byte.
constexpr int kListingChunk = 2048;
constexpr int kFileChunk = 262144;

// Uploads read the local file ahead by up to this many bytes (whole blocks,
// at most kUploadBatchBlocks of them) and send them with one call. The
// window's usual 1514-byte block fills a whole batch (173 blocks): each batch
// costs a turn of the event loop, and smaller ones made its uploads slower
// than the console's. The count bounds the progress events of one turn for
// tiny blocks.
constexpr size_t kUploadBatch = TCustomFtpCli::kMaxBlockSize;
constexpr size_t kUploadBatchBlocks = 256;

bool WriteAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads the data port from a 227 reply: the two numbers after the four
// address numbers inside the parentheses. The address numbers are not used.
bool ParsePasvPort(const std::string& reply, std::uint16_t& port)
{
    if (reply.rfind("229", 0) == 0) {
        // EPSV: "229 Entering Extended Passive Mode (|||6446|)"; the
        // delimiter is whatever character follows the parenthesis.
        const size_t open = reply.find('(');
        if (open == std::string::npos || open + 4 >= reply.size())
            return false;
        const char d = reply[open + 1];
        if (reply[open + 2] != d || reply[open + 3] != d)
            return false;
        const size_t end = reply.find(d, open + 4);
        const std::string digits = reply.substr(open + 4, end == std::string::npos ? 0 : end - open - 4);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int value = std::stoi(digits);
        if (value < 1 || value > 65535)
            return false;
        port = static_cast<std::uint16_t>(value);
        return true;
    }
    std::string s = reply;
    size_t open = s.find('(');
    if (open != std::string::npos) {
        s.erase(0, open + 1);
    } else {
        // Some servers leave out the parentheses: start after the code.
        size_t blank = s.find(' ');
        if (blank == std::string::npos)
            return false;
        s.erase(0, blank + 1);
    }
    for (int i = 0; i < 4; ++i) {
        size_t comma = s.find(',');
        if (comma == std::string::npos)
            return false;
        s.erase(0, comma + 1);
    }
    size_t comma = s.find(',');
    if (comma == std::string::npos)
        return false;
    std::string high = s.substr(0, comma);
    s.erase(0, comma + 1);
    std::string low = s.substr(0, s.find(')'));
    auto number = [](std::string t, int& v) {
        while (!t.empty() && t.front() == ' ')
            t.erase(0, 1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '.' || t.back() == '\r'))
            t.pop_back();
        if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos)
            return false;
        v = std::stoi(t);
        return v <= 255;
    };
    int h = 0, l = 0;
    if (!number(high, h) || !number(low, l) || h * 256 + l == 0)
        return false;
    port = static_cast<std::uint16_t>(h * 256 + l);
    return true;
}

// Some servers connect to our PORT address at once, before the data command;
// the listening socket announced that connection while nobody waited for it.
bool ConnectionPending(TWSocket& socket)
{
    if (socket.State() != wsListening)
        return false;
    pollfd p{socket.HSocket(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// The byte count a 150 reply announces, as in "150 Opening BINARY mode data
// connection for f (1000000 bytes)."; -1 when it names none.
std::int64_t AnnouncedByteCount(const std::string& reply)
{
    const size_t word = reply.find(" bytes)");
    if (word == std::string::npos)
        return -1;
    size_t start = word;
    while (start > 0 && reply[start - 1] >= '0' && reply[start - 1] <= '9')
        --start;
    if (start == word || start == 0 || reply[start - 1] != '(' || word - start > 18)
        return -1;
    return std::stoll(reply.substr(start, word - start));
}

std::string SystemWords(int error) { return std::strerror(error); }

bool LocalAddress(TWSocket& socket, unsigned char out[4])
{
    sockaddr_in name{};
    int len = sizeof(name);
    if (socket.GetSockName(name, len) != 0)
        return false;
    std::memcpy(out, &name.sin_addr.s_addr, 4);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- Port step

void TCustomFtpCli::PrepareDataSocket()
{
    dataSocket_->OnSessionAvailable = nullptr;
    dataSocket_->OnSessionClosed = nullptr;
    dataSocket_->OnDataAvailable = nullptr;
    dataSocket_->OnSessionConnected = nullptr;
    dataSocket_->OnDataSent = nullptr;
    CloseDataSocket();
    dataSocket_->SetProto("tcp");
    dataSocket_->SetAddr("0.0.0.0");
    dataSocket_->SetPort("0");
}

void TCustomFtpCli::Port()
{
    CheckReady();
    if (!connected_)
        throw FtpException("FTP component not connected");
    PrepareDataSocket();
    // IPv6 control connections use the extended commands, which carry no
    // IPv4 address; so does an IPv6 server reached through a SOCKS proxy,
    // whose own address may well be IPv4.
    const std::string local = controlSocket_->GetXAddr();
    const bool proxied = connectionType_ == ftpSocks4 || connectionType_ == ftpSocks4A || connectionType_ == ftpSocks5;
    if (local.find(':') != std::string::npos || (proxied && dnsResult_.find(':') != std::string::npos)) {
        std::string cmd = "EPSV";
        if (!DataPassive()) {
            dataSocket_->SetAddr(local);
            dataSocket_->SetLingerOnOff(wsLingerOn);
            dataSocket_->SetLingerTimeout(10);
            dataSocket_->Listen();
            cmd = "EPRT |2|" + local + "|" + dataSocket_->GetXPort() + "|";
        }
        byteCount_ = 0;
        RunStep(FtpStep::Port, cmd);
        return;
    }
    unsigned char a[4] = {0, 0, 0, 0};
    LocalAddress(*controlSocket_, a);
    std::string cmd = "PASV";
    if (!DataPassive()) {
        // Listen only where the server reaches us: the control connection's
        // local address, not every interface of the machine.
        char local[32];
        std::snprintf(local, sizeof local, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
        dataSocket_->SetAddr(local);
        dataSocket_->SetLingerOnOff(wsLingerOn);
        dataSocket_->SetLingerTimeout(10);
        dataSocket_->Listen();
        const int p = std::atoi(dataSocket_->GetXPort().c_str());
        char buf[64];
        std::string peer = controlSocket_->GetPeerAddr();
        if (peer == "error")
            peer = dnsResult_;
        if (peer == "127.0.0.1")
            std::snprintf(buf, sizeof buf, "PORT 127,0,0,1,%d,%d", p / 256, p % 256);
        else
            std::snprintf(buf, sizeof buf, "PORT %d,%d,%d,%d,%d,%d", a[0], a[1], a[2], a[3], p / 256, p % 256);
        cmd = buf;
    }
    byteCount_ = 0;
    RunStep(FtpStep::Port, cmd);
}

// ---------------------------------------------------------------- shared pieces

bool TCustomFtpCli::OpenLocalFile(bool upload)
{
    // Linux has no mandatory sharing modes; ShareMode is kept for callers
    // but does not lock the file.
    if (upload) {
        localFd_ = ::open(LocalFileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (localFd_ >= 0 && ResumeAt > 0 && ::lseek(localFd_, ResumeAt, SEEK_SET) < 0)
            CloseLocalFile();
    } else if (ResumeAt <= 0) {
        localFd_ = ::open(LocalFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else {
        localFd_ = ::open(LocalFileName.c_str(), O_WRONLY | O_CLOEXEC);
        // Whatever lay beyond the resume offset would otherwise survive at
        // the end of the file.
        if (localFd_ >= 0 && (::ftruncate(localFd_, ResumeAt) != 0 || ::lseek(localFd_, ResumeAt, SEEK_SET) < 0))
            CloseLocalFile();
    }
    localError_ = false;
    localErrorText_.clear();
    return localFd_ >= 0;
}

void TCustomFtpCli::CloseLocalFile()
{
    if (localFd_ >= 0) {
        ::close(localFd_);
        localFd_ = -1;
    }
}

void TCustomFtpCli::CloseDataSocket()
{
    if (dataSocket_ && dataSocket_->State() != wsClosed)
        dataSocket_->Close();
}

bool TCustomFtpCli::ConnectPassiveData(DataHandler connected)
{
    std::uint16_t port = 0;
    if (!ParsePasvPort(pasvResponse_, port)) {
        FailTransfer(550, "Unable to establish data connection, invalid passive reply: " + pasvResponse_);
        return false;
    }
    // Connect to the server we already talk to, never to the address written
    // in the reply: a server must not be able to send us elsewhere.
    dataSocket_->SetAddr(dnsResult_);
    dataSocket_->SetPort(std::to_string(port));
    dataSocket_->OnSessionConnected = [this, connected](TCustomWSocket*, uint16_t e) { (this->*connected)(e); };
    dataSocket_->SetLingerOnOff(wsLingerOff);
    dataSocket_->SetLingerTimeout(0);
    ApplySocksSettings(*dataSocket_);
    PrepareDataTls();
    // A download's TLS starts with the connection; an upload's once STOR is
    // out, as some servers (vsftpd) start theirs only for the command.
    dataSocket_->SetTlsOnConnect(tlsData_ && !uploading_);
    dataSocket_->Connect();
    return true;
}

void TCustomFtpCli::DataConnectError(std::uint16_t error)
{
    FailTransfer(550, "Unable to establish data connection, error #" + std::to_string(error));
}

void TCustomFtpCli::TransferFailed(const char* notice)
{
    next_ = nullptr;
    FailTransfer(FailureCode(statusCode_), {}, notice);
}

void TCustomFtpCli::FailTransfer(int code, const std::string& response, const char* notice)
{
    if (!response.empty()) {
        lastResponse_ = response;
        statusCode_ = code;
    }
    SetErrorMessage();
    CloseLocalFile();
    CloseDataSocket();
    if (notice)
        TriggerDisplay(notice);
    ResumeAt = 0;
    TriggerRequestDone(code);
}

void TCustomFtpCli::TransferCheckEnd()
{
    if (!(fileReceived_ && dataClosed_))
        return;
    TransferStats();
    ResumeAt = 0;
    int result = dataError_;
    if (result == 0 && !tlsDataFailure_.empty()) {
        // The server may say 226 and still not have sent all of it.
        result = 426;
        statusCode_ = result;
        lastResponse_ = "426 " + tlsDataFailure_;
        SetErrorMessage();
    }
    if (result == 0 && localError_) {
        // The server may well say 226, but the copy is incomplete.
        result = uploading_ ? 426 : 550;
        statusCode_ = result;
        lastResponse_ = std::to_string(result) + (uploading_ ? " Error reading local file " : " Error writing local file ") + LocalFileName;
        if (!localErrorText_.empty())
            lastResponse_ += ": " + localErrorText_;
        SetErrorMessage();
    }
    TriggerRequestDone(result);
}

void TCustomFtpCli::TransferStats()
{
    stopTime_ = FtpNowMs();
    const std::int64_t ms = startTime_ ? stopTime_ - startTime_ : 0;
    std::string line = "! " + std::to_string(byteCount_) + " bytes received/sent in " +
                       std::to_string(ms / 1000) + " seconds";
    if (ms != 0) {
        const std::int64_t rate = byteCount_ <= 32767 ? byteCount_ * 1000 / ms : (byteCount_ / ms) * 1000;
        line += " (" + std::to_string(rate) + " Bytes/sec)";
    }
    TriggerDisplay(line);
}

// ---------------------------------------------------------------- downloads

void TCustomFtpCli::RetrCmd() { StartDownload(rqGet, FtpStep::Get, "RETR"); }
void TCustomFtpCli::ListCmd()
{
    // Only the two listing commands: the word is never taken from elsewhere.
    StartDownload(rqDir, FtpStep::Dir, ListCommand == "MLSD" ? "MLSD" : "LIST");
}
void TCustomFtpCli::NlstCmd() { StartDownload(rqLs, FtpStep::Ls, "NLST"); }

// What one transfer knows of its progress and outcome, cleared before the next.
void TCustomFtpCli::ResetTransferState()
{
    fileReceived_ = false;
    dataClosed_ = false;
    requestDoneFlag_ = false;
    byteCount_ = 0;
    dataError_ = 0;
    startTime_ = 0;
    localError_ = false;
    localErrorText_.clear();
    announcedSize_ = -1;
    strangerRefused_ = false;
    tlsDataFailure_.clear();
    textIn_.Reset();
    textOut_.Reset();
}

void TCustomFtpCli::StartDownload(TFtpRequest rq, FtpStep step, const char* command)
{
    CheckReady();
    if (!connected_)
        throw FtpException(std::string(command) + ": not connected");
    if (LocalFileName.empty() && !DisplayFileFlag)
        throw FtpException("LocalFileName empty");
    if (!CommandIsSendable(rq, HostFileName.empty() ? command : std::string(command) + " " + HostFileName))
        return;
    if (!highLevel_)
        requestType_ = rq;
    currentStep_ = step;
    dataCommand_ = command;
    uploading_ = false;
    ResetTransferState();
    dataSocket_->OnSessionAvailable = [this](TCustomWSocket*, uint16_t e) { DownloadAccept(e); };
    CloseLocalFile();
    if (!DisplayFileFlag) {
        if (!OpenLocalFile(false)) {
            FailTransfer(550, "Unable to open local file " + LocalFileName + ": " + SystemWords(errno));
            return;
        }
    }
    SetState(fsWaitingResponse);
    next_ = &TCustomFtpCli::DownloadFirstReply;
    doneAsync_ = nullptr;
    if (DataPassive() && !ConnectPassiveData(&TCustomFtpCli::DownloadPassiveConnected))
        return;
    if (!DataPassive() && ConnectionPending(*dataSocket_))
        DownloadAccept(0);
    awaitingReply_ = true;
    SendCommand(HostFileName.empty() ? dataCommand_ : dataCommand_ + " " + HostFileName);
}

void TCustomFtpCli::SetDownloadHandlers()
{
    dataSocket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t e) { DownloadClosed(e); };
    dataSocket_->OnDataAvailable = [this](TCustomWSocket*, uint16_t e) { DownloadData(e); };
    dataSocket_->OnDataSent = nullptr;
}

// Takes the server's connection to our listening data socket and closes the
// listener. INVALID_SOCKET when there is nothing to take: already accepted, or
// failed (then reported through DataConnectError).
TSocket TCustomFtpCli::AcceptDataConnection(std::uint16_t error)
{
    if (dataSocket_->State() != wsListening)
        return INVALID_SOCKET;  // already accepted
    const TSocket h = error ? INVALID_SOCKET : dataSocket_->Accept();
    std::string peer;
    if (h != INVALID_SOCKET && !FromControlPeer(h, peer)) {
        // Whoever reaches our port first is not necessarily the server: only
        // the control connection's peer may deliver or take the file. The
        // listener stays open for the real connection.
        ::close(h);
        if (!strangerRefused_)
            TriggerDisplay("! Refused a data connection from " + peer + ": not the server's address");
        strangerRefused_ = true;
        return INVALID_SOCKET;
    }
    dataSocket_->OnSessionAvailable = nullptr;
    dataSocket_->Close();
    if (h == INVALID_SOCKET)
        DataConnectError(error ? error : platform::wsa::WSAEINVAL);
    return h;
}

bool TCustomFtpCli::FromControlPeer(TSocket h, std::string& peer)
{
    sockaddr_storage from{};
    socklen_t len = sizeof from;
    if (::getpeername(h, reinterpret_cast<sockaddr*>(&from), &len) != 0)
        return false;
    peer = WSocketAddrToStr(reinterpret_cast<const sockaddr*>(&from));
    const std::string server = controlSocket_->GetPeerAddr();
    return server == "error" || server == peer;
}

void TCustomFtpCli::DownloadAccept(std::uint16_t error)
{
    const TSocket h = AcceptDataConnection(error);
    if (h == INVALID_SOCKET)
        return;
    SetDownloadHandlers();
    dataSocket_->Dup(h);
    StartAcceptedDataTls();
    startTime_ = FtpNowMs();
}

void TCustomFtpCli::DownloadPassiveConnected(std::uint16_t error)
{
    if (error != 0) {
        DataConnectError(error);
        return;
    }
    SetDownloadHandlers();
    startTime_ = FtpNowMs();
}

void TCustomFtpCli::DownloadFirstReply()
{
    DisplayLine("< ", lastResponse_);
    if (statusCode_ == 150 || statusCode_ == 125) {
        announcedSize_ = AnnouncedByteCount(lastResponse_);
        next_ = &TCustomFtpCli::DownloadSecondReply;
        awaitingReply_ = true;
        return;
    }
    TransferFailed(nullptr);
}

void TCustomFtpCli::DownloadSecondReply()
{
    DisplayLine("< ", lastResponse_);
    if (statusCode_ == 125 || statusCode_ == 226 || statusCode_ == 250) {
        fileReceived_ = true;
        TransferCheckEnd();
        return;
    }
    TransferFailed("! RETR/LIST/NLST Failed");
}

void TCustomFtpCli::DownloadData(std::uint16_t)
{
    bool abort = false;
    TriggerProgress(byteCount_ + ResumeAt, abort);
    if (abort) {
        TriggerDisplay("! Abort requested");
        dataSocket_->Close();
        return;
    }
    const int chunk = DisplayFileFlag ? kListingChunk : kFileChunk;
    if (receiveBuffer_.size() < static_cast<size_t>(chunk))
        receiveBuffer_.resize(chunk);
    const int n = dataSocket_->Receive(receiveBuffer_.data(), chunk);
    if (n > 0) {
        byteCount_ += n;
        if (awaitingReply_ && abortRepliesDue_ == 0)
            WatchReply();  // moving data is a sign of life
        if (localFd_ >= 0 && !WriteLocal(receiveBuffer_.data(), static_cast<size_t>(n))) {
            TriggerDisplay("! Error writing local file");
            AbortForLocalError();
            return;
        }
        if (DisplayFileFlag)
            DisplayPieces(receiveBuffer_.data(), static_cast<size_t>(n));
    } else if (n < 0 && dataSocket_->State() == wsConnected && dataSocket_->LastError() != platform::wsa::WSAEWOULDBLOCK) {
        TriggerDisplay("! Data: Receive error " + std::to_string(dataSocket_->LastError()));
        dataSocket_->Shutdown(2);
    }
}

// The local file cannot take more: the server is told to stop (ABOR) and
// its replies to that are waited for a bounded time, so that neither a
// server that keeps quiet nor its late replies can hold the session.
void TCustomFtpCli::AbortForLocalError()
{
    localError_ = true;
    CloseLocalFile();
    // Replies still due: the 150 (when not yet here), the transfer's own
    // closing reply and the one to ABOR.
    abortRepliesDue_ = (next_ == &TCustomFtpCli::DownloadFirstReply ? 3 : 2);
    if (fileReceived_)
        abortRepliesDue_ = 1;
    next_ = &TCustomFtpCli::AbortReplyLine;
    auto closed = std::move(dataSocket_->OnSessionClosed);
    dataSocket_->OnSessionClosed = nullptr;
    dataSocket_->OnDataAvailable = nullptr;
    CloseDataSocket();
    dataSocket_->OnSessionClosed = std::move(closed);
    dataClosed_ = true;
    replyTimer_->stop();
    abortTimer_->start(kAbortReplyMs);
    awaitingReply_ = true;
    SendCommand("ABOR");
}

void TCustomFtpCli::AbortReplyLine()
{
    DisplayLine("< ", lastResponse_);
    if (--abortRepliesDue_ > 0) {
        awaitingReply_ = true;
        return;
    }
    FinishLocalErrorAbort();
}

void TCustomFtpCli::FinishLocalErrorAbort()
{
    const bool repliesMissing = abortRepliesDue_ > 0;
    abortRepliesDue_ = 0;
    abortTimer_->stop();
    replyTimer_->stop();
    awaitingReply_ = false;
    next_ = nullptr;
    fileReceived_ = true;
    dataClosed_ = true;
    dataError_ = 0;
    TransferCheckEnd();
    // A server that left the ABOR unanswered may answer it at any time
    // later, taken for the reply to whatever comes next: leave it.
    // (After the transfer's end has been told, so that its cause is the
    // local file, not the closed connection.)
    if (repliesMissing)
        QMetaObject::invokeMethod(
            endpoint_.get(),
            [this] {
                if (controlSocket_->State() == wsConnected)
                    controlSocket_->Close();
            },
            Qt::QueuedConnection);
}

void TCustomFtpCli::DisplayPieces(const char* data, size_t n)
{
    CutListingPieces(std::string_view(data, n), [this](std::string_view text, bool lineEnded) {
        std::string piece(text);
        TriggerDisplayFile(piece, lineEnded);
    });
}

// Received bytes go to the local file; a text-mode download writes its lines
// with this platform's line end.
bool TCustomFtpCli::WriteLocal(const char* data, size_t n)
{
    if (type_ != 'A' || DisplayFileFlag) {
        if (WriteAll(localFd_, data, n))
            return true;
    } else {
        textBuffer_.clear();
        textIn_.Convert(data, n, textBuffer_);
        if (WriteAll(localFd_, textBuffer_.data(), textBuffer_.size()))
            return true;
    }
    localErrorText_ = SystemWords(errno);
    return false;
}

void TCustomFtpCli::DownloadClosed(std::uint16_t error)
{
    NoteDataTruncation(error);
    if (localFd_ >= 0 && type_ == 'A' && !DisplayFileFlag) {
        textBuffer_.clear();
        textIn_.Finish(textBuffer_);
        if (!textBuffer_.empty() && !WriteAll(localFd_, textBuffer_.data(), textBuffer_.size())) {
            localErrorText_ = SystemWords(errno);
            localError_ = true;
        }
    }
    CloseLocalFile();
    dataClosed_ = true;
    dataError_ = error;
    TransferCheckEnd();
}

// ---------------------------------------------------------------- uploads

void TCustomFtpCli::StorCmd() { StartUpload(false); }
void TCustomFtpCli::AppeCmd() { StartUpload(true); }

void TCustomFtpCli::StartUpload(bool append)
{
    CheckReady();
    if (!connected_)
        throw FtpException("STOR/APPE: not connected");
    if (LocalFileName.empty())
        throw FtpException("LocalFileName empty");
    if (!CommandIsSendable(append ? rqAppend : rqPut, (append ? "APPE " : "STOR ") + HostFileName))
        return;
    appendFlag_ = append;
    uploading_ = true;
    requestType_ = append ? rqAppend : rqPut;
    currentStep_ = append ? FtpStep::Append : FtpStep::Put;
    ResetTransferState();
    dataConnected_ = false;
    putAccepted_ = false;
    ++generation_;

    bool cancel = false;
    TriggerReadyToTransmit(cancel);
    if (cancel) {
        errorMessage_ = "426 Transmit cancelled by application";
        statusCode_ = 426;
        TriggerDisplay("! " + errorMessage_);
        FailTransfer(426, {});
        return;
    }
    dataSocket_->OnSessionAvailable = [this](TCustomWSocket*, uint16_t e) { UploadAccept(e); };
    CloseLocalFile();
    if (!OpenLocalFile(true)) {
        errorMessage_ = "426 Unable to open local file " + LocalFileName + ": " + SystemWords(errno);
        statusCode_ = 426;
        TriggerDisplay("! " + errorMessage_);
        FailTransfer(426, {});
        return;
    }
    eofFlag_ = false;
    // Busy from here on, also while a passive data connection is being made.
    SetState(fsWaitingResponse);
    next_ = &TCustomFtpCli::UploadFirstReply;
    doneAsync_ = nullptr;
    awaitingReply_ = true;
    if (DataPassive()) {
        ConnectPassiveData(&TCustomFtpCli::UploadPassiveConnected);
        return;  // the command goes out once the data connection is up
    }
    if (ConnectionPending(*dataSocket_))
        UploadAccept(0);
    SendCommand((append ? "APPE " : "STOR ") + HostFileName);
}

void TCustomFtpCli::UploadPassiveConnected(std::uint16_t error)
{
    dataSocket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t e) { UploadClosed(e); };
    dataSocket_->OnDataAvailable = nullptr;
    dataSocket_->OnDataSent = nullptr;
    if (error != 0) {
        DataConnectError(error);
        return;
    }
    dataConnected_ = true;
    dataSocket_->SetBufSize(static_cast<int>(kUploadBatch));
    startTime_ = FtpNowMs();
    SetState(fsWaitingResponse);
    next_ = &TCustomFtpCli::UploadFirstReply;
    awaitingReply_ = true;
    SendCommand((appendFlag_ ? "APPE " : "STOR ") + HostFileName);
    // What is sent before the handshake ends waits in the socket.
    if (tlsData_)
        dataSocket_->StartTls();
}

void TCustomFtpCli::UploadAccept(std::uint16_t error)
{
    const TSocket h = AcceptDataConnection(error);
    if (h == INVALID_SOCKET)
        return;
    dataSocket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t e) { UploadClosed(e); };
    dataSocket_->OnDataAvailable = [this](TCustomWSocket*, uint16_t e) { UploadDiscard(e); };
    dataSocket_->OnDataSent = [this](TCustomWSocket*, uint16_t e) { SendNextBlock(e); };
    dataSocket_->SetBufSize(static_cast<int>(kUploadBatch));
    dataSocket_->SetLingerOnOff(wsLingerOff);
    dataSocket_->SetLingerTimeout(10);
    dataSocket_->Dup(h);
    int sndbuf = 0;
    socklen_t len = sizeof(sndbuf);
    if (::getsockopt(dataSocket_->HSocket(), SOL_SOCKET, SO_SNDBUF, &sndbuf, &len) != 0)
        throw FtpException("winsock.getsockopt(SO_SNDBUF) failed");
    // Over TLS the first block waits for the handshake (see DataTlsDone).
    dataConnected_ = !tlsData_;
    StartAcceptedDataTls();
    if (dataConnected_ && putAccepted_ && startTime_ == 0)
        PostUploadStart();
}

void TCustomFtpCli::UploadFirstReply()
{
    DisplayLine("< ", lastResponse_);
    if (statusCode_ != 150 && statusCode_ != 125) {
        TransferFailed(nullptr);
        return;
    }
    putAccepted_ = true;
    next_ = &TCustomFtpCli::UploadSecondReply;
    awaitingReply_ = true;
    if (DataPassive()) {
        dataSocket_->OnDataSent = [this](TCustomWSocket*, uint16_t e) { SendNextBlock(e); };
        SendNextBlock(0);
    } else if (dataConnected_ && startTime_ == 0) {
        PostUploadStart();
    }
}

// The first block goes out once both the 150 reply and the data connection
// are there, whichever came first; posting it keeps it out of the handler
// that noticed the second of the two.
void TCustomFtpCli::PostUploadStart()
{
    const std::uint64_t generation = generation_;
    QMetaObject::invokeMethod(
        endpoint_.get(),
        [this, generation] {
            if (generation != generation_)
                return;
            try {
                UploadStart();
            } catch (const std::exception& e) {
                // As for socket events: report it and drop the data connection.
                HandleBackGroundException(e);
                CloseDataSocket();
            }
        },
        Qt::QueuedConnection);
}

void TCustomFtpCli::UploadStart()
{
    if (startTime_ != 0)
        return;  // already started
    startTime_ = FtpNowMs();
    SendNextBlock(0);
}

// One data-sent notification moves a batch of blocks: the local file is read
// ahead in one piece of up to kUploadBatch bytes, which is then cut into
// BlockSize blocks, each announced by its own OnProgress before it is taken,
// and the blocks taken are handed to the data socket in a single send. The
// socket keeps what the system does not accept at once and reports the batch
// sent as one notification, so memory stays at one batch whatever the file.
void TCustomFtpCli::SendNextBlock(std::uint16_t error)
{
    if (localFd_ < 0)
        return;
    if (error != 0) {
        bool abort = false;
        TriggerProgress(byteCount_ + ResumeAt, abort);
        if (abort) {
            TriggerDisplay("! Abort requested");
            dataSocket_->Close();
            return;
        }
        TriggerDisplay("! Error #" + std::to_string(error) + " sending data");
        dataSocket_->Close();
        return;
    }
    const size_t block = static_cast<size_t>(blockSize_);
    // Whole blocks only, and never so many that one notification holds the
    // event loop for long with tiny blocks.
    const size_t blocks = std::clamp<size_t>(kUploadBatch / block, 1, kUploadBatchBlocks);
    const size_t batch = blocks * block;
    if (sendBuffer_.size() < batch)
        sendBuffer_.resize(batch);
    size_t have = 0;   // read ahead from the file
    size_t taken = 0;  // of those, announced and taken for sending
    bool readDone = false;
    for (size_t i = 0; i < blocks; ++i) {
        bool abort = false;
        TriggerProgress(byteCount_ + ResumeAt, abort);
        if (i > 0 && (localFd_ < 0 || dataSocket_->State() != wsConnected))
            return;  // a progress handler ended the transfer
        if (abort) {
            SendTaken(taken);
            TriggerDisplay("! Abort requested");
            dataSocket_->Close();
            return;
        }
        if (eofFlag_ || !putAccepted_ || !dataConnected_)
            break;
        if (taken == have) {
            if (readDone)
                break;  // what the file had is all taken; the next notification finds its end
            ssize_t n;
            do
                n = ::read(localFd_, sendBuffer_.data() + have, batch - have);
            while (n < 0 && errno == EINTR);
            if (n < 0) {
                const int readError = errno;
                SendTaken(taken);
                TriggerDisplay("! Error reading file");
                localError_ = true;
                localErrorText_ = SystemWords(readError);
                dataSocket_->Close();
                return;
            }
            if (n == 0) {
                SendTaken(taken);
                eofFlag_ = true;
                dataSocket_->Close();
                return;
            }
            have += static_cast<size_t>(n);
            readDone = have < batch;  // a short read: the end of the file is near
        }
        const size_t n = std::min(block, have - taken);
        if (taken == 0)
            WatchReply();  // moving data is a sign of life
        taken += n;
        byteCount_ += static_cast<std::int64_t>(n);
        if (i + 1 < blocks && taken == have && readDone)
            break;
    }
    SendTaken(taken);
}

// Hands the blocks taken from the file to the data socket; a text-mode upload
// sends its lines with the network's line end.
void TCustomFtpCli::SendTaken(size_t taken)
{
    if (taken == 0)
        return;
    if (type_ != 'A') {
        dataSocket_->Send(sendBuffer_.data(), static_cast<int>(taken));
        return;
    }
    textBuffer_.clear();
    textOut_.Convert(sendBuffer_.data(), taken, textBuffer_);
    dataSocket_->Send(textBuffer_.data(), static_cast<int>(textBuffer_.size()));
}

void TCustomFtpCli::UploadDiscard(std::uint16_t)
{
    char sink[2048];
    dataSocket_->Receive(sink, sizeof sink);
}

void TCustomFtpCli::UploadSecondReply()
{
    DisplayLine("< ", lastResponse_);
    if (statusCode_ == 226 || statusCode_ == 250) {
        fileReceived_ = true;
        TransferCheckEnd();
        return;
    }
    TransferFailed("! STOR Failed");
}

void TCustomFtpCli::UploadClosed(std::uint16_t error)
{
    CloseLocalFile();
    dataClosed_ = true;
    dataError_ = error;
    TransferCheckEnd();
}

}  // namespace kiv
