#pragma once
// TCustomFtpCli: an asynchronous FTP client. Every operation sends one command
// (or starts a scripted sequence of commands) and returns at once; the outcome
// arrives later, always from the event loop, as OnRequestDone. TFtpClient adds
// the blocking wait used for the synchronous Quit and Abort.
//
// The component owns two sockets: the control connection and the data
// connection used by listings and file transfers.
#include "ftpclient/FtpReplyReader.h"
#include "ftpclient/FtpTables.h"
#include "ftpclient/FtpTypes.h"
#include "ftpclient/LineEnds.h"
#include "transport/TlsContext.h"
#include "transport/WSocketTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QTimer;
class TWSocket;
class TCustomWSocket;

namespace kiv {

class TCustomFtpCli;

using TFtpDisplay = std::function<void(TCustomFtpCli* Sender, std::string& Msg)>;
// A piece of listing text without its line-end bytes, and whether a line end
// followed it in the same read (see CutListingPieces).
using TFtpDisplayPiece = std::function<void(TCustomFtpCli* Sender, std::string& Piece, bool LineEnded)>;
using TFtpCommand = std::function<void(TCustomFtpCli* Sender, std::string& Cmd)>;
// Count is the position in the file (ByteCount + ResumeAt); 64-bit so files
// beyond 2 GiB keep counting correctly.
using TFtpProgress = std::function<void(TCustomFtpCli* Sender, std::int64_t Count, bool& Abort)>;
using TFtpRequestDone = std::function<void(TCustomFtpCli* Sender, TFtpRequest RqType, int Error)>;
using TFtpReadyToTransmit = std::function<void(TCustomFtpCli* Sender, bool& bCancel)>;
using TFtpSessionEvent = std::function<void(TCustomFtpCli* Sender, int Error)>;
using TFtpNotifyEvent = std::function<void(TCustomFtpCli* Sender)>;
// The control connection's certificate as the handshake left it: Accept
// comes in true only when the trust store and the host name vouch for it;
// a handler may decide otherwise (a certificate the user trusts).
struct TFtpTlsPeer {
    TlsPeerCertificate certificate;
    bool verified = false;
    std::string verifyText;  // why the trust store's check failed
    std::string host;
    std::string port;
};
using TFtpTlsVerify = std::function<void(TCustomFtpCli* Sender, const TFtpTlsPeer& Peer, bool& Accept)>;
using TFtpBgException =
    std::function<void(TCustomFtpCli* Sender, const std::exception& E, bool& CanClose)>;

class TCustomFtpCli {
public:
    // Every upload block raises its own OnProgress, which the program traces;
    // blocks this large keep that to a few thousand per gigabyte.
    static constexpr int kMaxBlockSize = 262144;

    TCustomFtpCli();
    virtual ~TCustomFtpCli();
    TCustomFtpCli(const TCustomFtpCli&) = delete;
    TCustomFtpCli& operator=(const TCustomFtpCli&) = delete;

    // ---- Published properties (plain values are read by the operations) ----
    int Timeout = 15;               // seconds of inactivity for the synchronous wait; <= 0: none
    // Seconds the server may take to complete a reply: counted from the
    // command (or the connect for the greeting), renewed only by a complete
    // reply or by data bytes that move, however many lines trickle in.
    // When it runs out the control connection is closed. <= 0: no bound.
    int ReplyTimeout = 0;
    bool MultiThreaded = false;
    std::string HostName;
    std::string UserName;
    std::string PassWord;
    std::string HostDirName;
    std::string HostFileName;
    std::string LocalFileName;      // also the raw line of Quote and the new name of RenTo
    bool DisplayFileFlag = false;
    // The command a directory listing (Dir) sends: "LIST", or "MLSD" for the
    // machine-readable listing of servers that offer it.
    std::string ListCommand = "LIST";
    TFtpOptions Options = ftpAcceptLF;
    std::string ProxyServer;
    std::int64_t ResumeAt = 0;

    // The control port (number or service name). Named GetPort/SetPort because
    // Port() is the operation that prepares a data connection.
    const std::string& GetPort() const { return port_; }
    void SetPort(const std::string& port) { port_ = port; }

    int BlockSize() const { return blockSize_; }
    void SetBlockSize(int size);    // held within 1..kMaxBlockSize
    bool Binary() const { return type_ == 'I'; }
    void SetBinary(bool binary) { type_ = binary ? 'I' : 'A'; }
    TFtpShareMode ShareMode() const;
    void SetShareMode(TFtpShareMode mode);
    TFtpConnectionType ConnectionType() const { return connectionType_; }
    void SetConnectionType(TFtpConnectionType type);
    bool Passive() const { return passive_; }
    void SetPassive(bool passive);
    std::string SocksServer() const;
    void SetSocksServer(const std::string& s);
    std::string SocksPort() const;
    void SetSocksPort(const std::string& s);
    std::string SocksUserCode() const;
    void SetSocksUserCode(const std::string& s);
    std::string SocksPassword() const;
    void SetSocksPassword(const std::string& s);
    // The text of the last SOCKS failure of either connection (empty: none).
    const std::string& SocksErrorText() const { return socksErrorText_; }

    // ---- Public, read-only ----
    TFtpState State() const { return state_; }
    int StatusCode() const { return statusCode_; }
    const std::string& LastResponse() const { return lastResponse_; }
    // Every line of the last reply, its continuation lines first (a FEAT
    // reply lists the features there).
    const std::vector<std::string>& ReplyLines() const { return replyText_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    const std::string& DirResult() const { return dirResult_; }
    std::int64_t SizeResult() const { return sizeResult_; }
    std::int64_t ByteCount() const { return byteCount_; }
    bool Connected() const { return connected_; }
    // The size a download's 150 reply announced ("(1000000 bytes)"); -1 when
    // the reply named none.
    std::int64_t AnnouncedSize() const { return announcedSize_; }
    // Why the last transfer could not write (or read) its local file, in the
    // system's words; empty when the local file was not at fault.
    std::string LocalFileError() const { return localError_ ? localErrorText_ : std::string(); }
    // The server refused PASV in this session: data connections are active.
    bool PassiveRefused() const { return pasvRefused_; }
    // The last session ended because a reply did not come within
    // ReplyTimeout, or grew beyond the bounds below.
    bool ReplyTimedOut() const { return replyTimedOut_; }
    bool ReplyTooLong() const { return replyTooLong_; }

    // A reply (all its continuation lines together) may hold at most this
    // much; a server sending more is not speaking FTP and is left.
    static constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
    static constexpr int kMaxReplyLines = 10000;
    // After a local write error the transfer is aborted with ABOR; its
    // replies are waited for this long at most.
    static constexpr int kAbortReplyMs = 5000;

    // ---- TLS ----
    TFtpTlsMode TlsMode() const { return tlsMode_; }
    void SetTlsMode(TFtpTlsMode mode) { tlsMode_ = mode; }
    // Shared by the control and every data connection; made on first use
    // when nobody set one.
    void SetTlsContext(std::shared_ptr<TlsContext> context) { tlsContext_ = std::move(context); }
    // The control connection is encrypted.
    bool TlsControl() const { return tlsControl_; }
    // Data connections are encrypted (PROT P accepted).
    bool TlsData() const { return tlsData_; }
    std::string TlsVersion() const;
    std::string TlsCipher() const;
    // Why TLS could not be had in the last Open (empty when it could, or was
    // not asked for); TlsRefused when the server (or something in between)
    // answered AUTH TLS with a refusal.
    const std::string& TlsFailure() const { return tlsFailure_; }
    bool TlsRefused() const { return tlsRefused_; }
    // The fingerprint of the certificate the session accepted.
    const std::string& TlsFingerprint() const { return tlsFingerprint_; }
    // Encrypted data connections of this session, and how many of them
    // resumed the control connection's TLS session.
    int TlsDataConnections() const { return tlsDataConnections_; }
    int TlsDataResumed() const { return tlsDataResumed_; }

    // ---- Events ----
    TFtpTlsVerify OnTlsVerify;
    TFtpDisplay OnDisplay;
    TFtpDisplayPiece OnDisplayFile;
    TFtpCommand OnCommand;
    TFtpNotifyEvent OnResponse;
    TFtpProgress OnProgress;
    TFtpSessionEvent OnSessionConnected;
    TFtpSessionEvent OnSessionClosed;
    TFtpRequestDone OnRequestDone;
    TFtpNotifyEvent OnStateChange;
    TFtpReadyToTransmit OnReadyToTransmit;
    TFtpBgException OnBgException;

    // ---- Operations ----
    virtual void SendCommand(const std::string& Cmd);
    virtual void Port();
    virtual void TransferStats();
    virtual void Open();
    virtual void User();
    virtual void Pass();
    virtual void Connect();
    virtual void Quit();
    virtual void Abort();
    virtual void Get();
    virtual void RetrCmd();
    virtual void Receive();
    virtual void Put();
    virtual void StorCmd();
    virtual void Transmit();
    virtual void Append();
    virtual void AppeCmd();
    virtual void AppendFile();
    virtual void ListCmd();
    virtual void Dir();
    virtual void NlstCmd();
    virtual void Ls();
    virtual void TypeSet();
    virtual void TypeBinary();
    virtual void TypeAscii();
    virtual void Pwd();
    virtual void Cwd();
    virtual void CDup();
    virtual void Directory();
    virtual void List();
    virtual void Syst();
    virtual void SystemInfo();
    virtual void Size();
    virtual void FileSize();
    virtual void Mkd();
    virtual void MkDir();
    virtual void Rmd();
    virtual void RmDir();
    virtual void Dele();
    virtual void Delete();
    virtual void RenFrom();
    virtual void RenTo();
    virtual void Rename();
    virtual void RenameFile();
    virtual void Quote();
    virtual void DoQuote();
    virtual void Rest();
    virtual void RestGet();
    virtual void RestartReceive();
    virtual void RestPut();
    virtual void RestartTransmit();

protected:
    virtual void TriggerDisplay(const std::string& Msg);
    virtual void TriggerReadyToTransmit(bool& bCancel);
    virtual void TriggerDisplayFile(std::string& Piece, bool LineEnded);
    virtual void TriggerProgress(std::int64_t Count, bool& Abort);
    virtual void HandleBackGroundException(const std::exception& E);

    // Runs the event loop once (used by the synchronous wait).
    void MessagePump();
    int RequestResult() const { return requestResult_; }
    void SetTimeoutOutcome()
    {
        errorMessage_ = "426 Timeout";
        statusCode_ = 426;
    }

private:
    using Handler = void (TCustomFtpCli::*)();
    using DataHandler = void (TCustomFtpCli::*)(std::uint16_t);

    // A reply that fails must never be reported as 0 (success), whatever
    // number the server wrote.
    static int FailureCode(int code) { return code > 0 ? code : 500; }

    // -- request engine --
    void SetState(TFtpState st);
    void SetErrorMessage();
    void CheckReady() const;
    void ExecAsync(TFtpRequest rq, const std::string& cmd, const FtpAcceptedCodes& codes,
                   Handler doneAsync = nullptr);
    void RunStep(FtpStep step, const std::string& cmd, Handler doneAsync = nullptr);
    void NextExecAsync();        // the reply check
    void TriggerRequestDone(int error);  // request completion
    void PostRequestDone(TFtpRequest rq, int error);
    void MineReply(FtpStep step);
    void DisplayLine(const std::string& prefix, const std::string& line);

    // -- control connection --
    void ControlDnsLookupDone(std::uint16_t error);
    void ControlSessionConnected(std::uint16_t error);
    void ControlDataAvailable(std::uint16_t error);
    void ControlSessionClosed(std::uint16_t error);
    bool HandleReplyLine(std::uint16_t error);
    void HostError(int error);
    // -- bounds of the control connection --
    void WatchReply();
    void ReplyTimerExpired();
    bool CountReplyLine(const std::string& line, bool final);
    // Ends the session at once: `response` (a 421) becomes the request's
    // outcome, and the control connection is closed.
    void DropControlConnection(const std::string& response);
    // A download whose local file cannot be written any more: ABOR, then a
    // bounded wait for the server's replies to it.
    void AbortForLocalError();
    void AbortReplyLine();
    void FinishLocalErrorAbort();
    void ControlConnectFailed(int error);
    void ConnectControl();
    void SequenceStepFailed(const std::exception& e);

    // -- proxy and command safety --
    // Copies the connection type's SOCKS values into `socket` right before it
    // connects: a socket forgets them at every close, and no connection of a
    // proxied session may go around the proxy.
    void ApplySocksSettings(TWSocket& socket);
    void CopySocksSettingsToClosedSockets();
    void SocksFailed(int error, const std::string& msg);
    // True when `command` may go out; otherwise the request ends with an
    // error and nothing is sent.
    bool CommandIsSendable(TFtpRequest rq, const std::string& command);
    bool SequenceArgumentsSendable(FtpStepSet steps);
    void QuitDone();

    // -- TLS --
    enum class TlsStep { None, AuthSent, Handshaking, Verifying, Done };
    bool ExplicitTls() const { return tlsMode_ == ftpTlsExplicitRequired || tlsMode_ == ftpTlsExplicitIfAvailable; }
    void ResetTls();
    void PrepareControlTls();
    bool AuthTlsReplied(int code);
    void BannerAccepted(std::uint16_t error);
    void ControlTlsDone(std::uint16_t error);
    void VerifyControlCertificate();
    void ControlTlsFailed(const std::string& why);
    void LoginReplied();
    void PbszReplied();
    void ProtReplied();
    void PrepareDataTls();
    void StartAcceptedDataTls();
    void DataTlsDone(std::uint16_t error);
    void NoteDataTruncation(std::uint16_t error);

    // -- sequences --
    void HighLevelAsync(FtpSequence seq);
    void NextStep();             // the dispatcher
    void RunStepById(FtpStep step);

    // -- data connection --
    void PrepareDataSocket();
    void StartDownload(TFtpRequest rq, FtpStep step, const char* command);
    void StartUpload(bool append);
    bool OpenLocalFile(bool upload);
    void CloseLocalFile();
    void CloseDataSocket();
    bool ConnectPassiveData(DataHandler connected);
    void DataConnectError(std::uint16_t error);
    void SetDownloadHandlers();
    void DownloadFirstReply();
    void DownloadSecondReply();
    void ResetTransferState();
    TSocket AcceptDataConnection(std::uint16_t error);
    void DownloadAccept(std::uint16_t error);
    void DownloadPassiveConnected(std::uint16_t error);
    void DownloadData(std::uint16_t error);
    void DownloadClosed(std::uint16_t error);
    void DisplayPieces(const char* data, size_t n);
    void UploadFirstReply();
    void UploadSecondReply();
    void UploadAccept(std::uint16_t error);
    void UploadPassiveConnected(std::uint16_t error);
    void UploadDiscard(std::uint16_t error);
    void UploadClosed(std::uint16_t error);
    void UploadStart();
    void SendNextBlock(std::uint16_t error);
    void TransferFailed(const char* notice);
    // The one way a data request ends in failure: `response`, when not
    // empty, becomes the last response with `code`; the local file and the
    // data connection are closed, the resume offset is forgotten, `notice`
    // (when given) is shown, and the request ends with `code`.
    void FailTransfer(int code, const std::string& response, const char* notice = nullptr);
    void TransferCheckEnd();
    void PostUploadStart();
    bool DataPassive() const { return passive_ && !pasvRefused_; }
    bool FallBackToPort();
    bool WriteLocal(const char* data, size_t n);
    bool FromControlPeer(TSocket h, std::string& peer);
    void SendTaken(size_t taken);

    // -- owned resources --
    std::unique_ptr<QObject> endpoint_;   // target of deferred calls on the owning thread
    std::unique_ptr<TWSocket> controlSocket_;
    std::unique_ptr<TWSocket> dataSocket_;
    int localFd_ = -1;                    // local file of the running transfer
    bool localError_ = false;             // reading or writing it failed
    std::string localErrorText_;          // ... and the system's words for it
    CrLfToLf textIn_;                     // line ends of text-mode downloads
    LfToCrLf textOut_;                    // ... and uploads
    std::string textBuffer_;              // converted bytes on their way
    bool strangerRefused_ = false;        // a foreign data connection was refused (and shown)
    FtpReplyReader receive_;
    std::unique_ptr<QTimer> replyTimer_;  // bounds the wait for a reply (ReplyTimeout)
    bool replyTimedOut_ = false;
    bool replyTooLong_ = false;
    std::size_t replyBytes_ = 0;          // of the reply being received
    int replyLines_ = 0;
    std::unique_ptr<QTimer> abortTimer_;  // bounds the wait for the replies to ABOR
    int abortRepliesDue_ = 0;             // replies still expected after ABOR
    std::vector<char> sendBuffer_;        // block buffer of uploads
    std::vector<char> receiveBuffer_;     // one chunk of received data

    // -- TLS state --
    TFtpTlsMode tlsMode_ = ftpTlsNone;
    std::shared_ptr<TlsContext> tlsContext_;
    TlsStep tlsStep_ = TlsStep::None;
    bool tlsControl_ = false;
    bool tlsData_ = false;
    bool tlsRefused_ = false;
    std::string tlsFailure_;
    std::string tlsFingerprint_;
    std::string loginReply_;           // the 230 reply, given back after PBSZ and PROT
    std::string tlsDataFailure_;       // why the running transfer's data cannot count
    int tlsDataConnections_ = 0;
    int tlsDataResumed_ = 0;
    std::uint64_t tlsCheck_ = 0;       // invalidates a posted certificate check

    // -- properties behind accessors --
    std::string port_ = "ftp";
    int blockSize_ = 1514;
    char type_ = 'I';
    int shareFlags_ = 0x10;
    TFtpConnectionType connectionType_ = ftpDirect;
    bool passive_ = false;
    bool pasvRefused_ = false;            // PASV answered 500/502 in this session
    std::string socksServer_, socksPort_, socksUserCode_, socksPassword_;
    std::string socksErrorText_;
    int socksErrorCode_ = 0;

    TFtpState state_ = fsReady;
    int statusCode_ = 0;
    std::string lastResponse_;
    std::vector<std::string> replyText_;
    std::string errorMessage_;
    std::string dirResult_;
    std::int64_t sizeResult_ = 0;
    std::int64_t byteCount_ = 0;
    std::int64_t announcedSize_ = -1;
    bool connected_ = false;

    // -- request in progress --
    TFtpRequest requestType_ = rqNone;
    int requestResult_ = 0;
    bool highLevel_ = false;          // a sequence is running
    FtpStepSet stepSet_ = 0;
    FtpStep currentStep_ = FtpStep::None;
    int sequenceResult_ = 0;
    std::string savedReply_;
    int savedCode_ = -1;
    FtpAcceptedCodes okResponses_{};
    Handler next_ = nullptr;          // receives each final reply line
    Handler doneAsync_ = nullptr;     // runs instead of the completion (QUIT)
    Handler continuation_ = nullptr;  // next step of a running sequence
    bool requestDoneFlag_ = true;     // the current request has completed
    bool awaitingReply_ = false;      // a command was sent and its final reply has not come
    std::string dnsResult_;
    size_t dnsIndex_ = 0;             // which of the resolved addresses is tried
    std::string pasvResponse_;
    std::string dataCommand_;
    std::uint64_t generation_ = 0;    // invalidates posted calls of an old transfer

    // -- transfer state --
    bool appendFlag_ = false;
    bool uploading_ = false;
    bool fileReceived_ = false;       // the final reply of the transfer arrived
    bool dataClosed_ = false;         // the data connection has closed
    bool dataConnected_ = false;
    bool putAccepted_ = false;
    bool eofFlag_ = false;
    int dataError_ = 0;
    std::int64_t startTime_ = 0;
    std::int64_t stopTime_ = 0;
};

class TFtpClient : public TCustomFtpCli {
public:
    TFtpClient();
    // Calls `proc` and waits until the client is ready again. An exception of
    // the operation is swallowed; the result is then False. Timeout: False with
    // StatusCode 426 and ErrorMessage "426 Timeout".
    bool Synchronize(void (TCustomFtpCli::*proc)());
    bool WaitUntilReady();

protected:
    void TriggerProgress(std::int64_t Count, bool& Abort) override;

private:
    std::int64_t timeStop_ = 0;
};

}  // namespace kiv
