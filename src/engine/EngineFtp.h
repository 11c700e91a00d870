#pragma once
// What the session engine needs of the FTP client component. The program's
// client is a TFtpClient (TFtpClientLink adapts it); keeping the engine on this
// narrow surface lets it be driven the same way behind every front.
//
// Requests return at once; each accepted request later ends with exactly one
// call of the engine's FTPRequestDone. A request that cannot start throws
// kiv::FtpException, as the client does.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The SOCKS proxy of the next connections, data connections included.
struct SocksProxy {
    enum Type { None = 0, Socks4 = 1, Socks4A = 2, Socks5 = 3 };
    int type = None;
    std::string host;
    std::string port;
    std::string user;
    std::string password;
};

// What the client is told to do about TLS for one connection.
enum class TlsClientMode { None, ExplicitRequired, ExplicitIfAvailable, Implicit };

// The control connection's certificate, for the session to decide on.
struct TlsCertificate {
    bool verified = false;   // the trust store and the host name vouch for it
    std::string reason;      // why not, in words
    std::string fingerprint, subject, issuer, notBefore, notAfter;
};

class EngineFtp {
public:
    virtual ~EngineFtp() = default;

    // properties the engine sets before a request
    virtual void SetHostName(const std::string& host) = 0;
    virtual void SetPort(const std::string& port) = 0;
    virtual void SetUserName(const std::string& user) = 0;
    virtual void SetPassWord(const std::string& password) = 0;
    virtual void SetDisplayFileFlag(bool on) = 0;
    virtual void SetBinary(bool binary) = 0;

    // results
    virtual int StatusCode() const = 0;
    virtual std::string LastResponse() const = 0;
    virtual int State() const = 0;  // TFtpState as a number
    virtual bool Connected() const = 0;

    // asynchronous requests
    virtual void Open() = 0;
    virtual void User() = 0;
    virtual void Pass() = 0;
    virtual void Syst() = 0;
    virtual void Quit() = 0;
    virtual void TypeSet() = 0;

    // Aborts the running request and waits, bounded by the client's time-out,
    // until the client is ready again.
    virtual bool SynchronizeAbort() = 0;

    // ---- navigation and listing ----
    virtual void SetHostDirName(const std::string& dir) = 0;
    virtual void SetHostFileName(const std::string& name) = 0;
    virtual void SetLocalFileName(const std::string& path) = 0;
    virtual std::string DirResult() const = 0;    // the folder a PWD reported
    virtual std::int64_t ByteCount() const = 0;   // bytes moved by the running transfer
    virtual void Cwd() = 0;
    virtual void CDup() = 0;
    virtual void Pwd() = 0;
    virtual void Dir() = 0;                       // LIST into LocalFileName or OnDisplayFile

    // ---- transfers and file operations ----
    virtual void SetPassive(bool passive) = 0;
    virtual void ClearOptions() = 0;              // Options := empty
    virtual void SetResumeAt(std::int64_t offset) = 0;
    virtual void Get() = 0;                       // RETR HostFileName into LocalFileName
    virtual void RestGet() = 0;                   // REST ResumeAt, then RETR
    virtual void Put() = 0;                       // STOR LocalFileName as HostFileName
    virtual void RestPut() = 0;                   // REST ResumeAt, then STOR
    virtual void Dele() = 0;                      // DELE HostFileName
    virtual void Quote() = 0;                     // sends LocalFileName unchanged
    virtual void Rename() = 0;                    // RNFR HostFileName, RNTO LocalFileName
    virtual void Mkd() = 0;                       // MKD HostFileName
    // Closes the connections at once (the asynchronous abort).
    virtual void Abort() = 0;

    // ---- features ----
    // Every line of the last reply (FEAT lists the features on its
    // continuation lines).
    virtual std::vector<std::string> ReplyLines() const { return {LastResponse()}; }
    // "LIST" or "MLSD": the command Dir sends.
    virtual void SetListCommand(const std::string& /*command*/) {}

    // ---- proxy ----
    // Set before each connection; a client without proxy support ignores it.
    virtual void SetSocksProxy(const SocksProxy& /*proxy*/) {}
    // Seconds a reply may take before the session is given up (0: no bound);
    // data bytes that move count as replies.
    virtual void SetReplyTimeout(int /*seconds*/) {}
    // What the running or last transfer knows of its outcome: the size its 150
    // reply announced (-1 when none), and the local file's error in the
    // system's words (empty when the local file was not at fault).
    virtual std::int64_t AnnouncedSize() const = 0;
    virtual std::string LocalFileError() const = 0;
    virtual void Size() = 0;                      // SIZE HostFileName
    virtual std::int64_t SizeResult() const = 0;  // the number a SIZE reply gave

    // ---- TLS ----
    // Set before each Open; a client without TLS ignores them and stays plain.
    virtual void SetTlsMode(TlsClientMode /*mode*/) {}
    // A PEM file of certificates trusted besides the system's store; returns
    // why it cannot be used (empty when it can).
    virtual std::string SetTlsCaFile(const std::string& /*path*/) { return {}; }
    virtual bool TlsControl() const { return false; }
    virtual bool TlsData() const { return false; }
    // "TLSv1.3, TLS_AES_256_GCM_SHA384"
    virtual std::string TlsDescription() const { return {}; }
    // The server (or something in between) answered AUTH TLS with a refusal.
    virtual bool TlsRefused() const { return false; }
};

}  // namespace engine
