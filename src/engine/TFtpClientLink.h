#pragma once
// Binds the program's TFtpClient to the session engine: the engine drives the
// client through EngineFtp, and the client's events are handed to the
// engine's FTP... handlers.
#include "engine/EngineFtp.h"

namespace kiv {
class TFtpClient;
}

namespace engine {

class Session;

class TFtpClientLink : public EngineFtp {
public:
    // Applies the settings the main window gives its client (Timeout 5 s,
    // deny-write sharing, LF-terminated replies accepted, direct connection
    // until a SOCKS proxy is set).
    explicit TFtpClientLink(kiv::TFtpClient& ftp);
    ~TFtpClientLink() override;

    // Routes the client's events to `session`; nullptr detaches them.
    void Attach(Session* session);

    kiv::TFtpClient& Client() { return ftp_; }

    void SetHostName(const std::string& host) override;
    void SetPort(const std::string& port) override;
    void SetUserName(const std::string& user) override;
    void SetPassWord(const std::string& password) override;
    void SetDisplayFileFlag(bool on) override;
    void SetBinary(bool binary) override;
    int StatusCode() const override;
    std::string LastResponse() const override;
    std::vector<std::string> ReplyLines() const override;
    void SetListCommand(const std::string& command) override;
    int State() const override;
    bool Connected() const override;
    void Open() override;
    void User() override;
    void Pass() override;
    void Syst() override;
    void Quit() override;
    void TypeSet() override;
    bool SynchronizeAbort() override;

    // ---- navigation and listing ----
    void SetHostDirName(const std::string& dir) override;
    void SetHostFileName(const std::string& name) override;
    void SetLocalFileName(const std::string& path) override;
    std::string DirResult() const override;
    std::int64_t ByteCount() const override;
    void Cwd() override;
    void CDup() override;
    void Pwd() override;
    void Dir() override;

    // ---- transfers and file operations ----
    void SetPassive(bool passive) override;
    void ClearOptions() override;
    void SetResumeAt(std::int64_t offset) override;
    void Get() override;
    void RestGet() override;
    void Put() override;
    void RestPut() override;
    void Dele() override;
    void Quote() override;
    void Rename() override;
    void Mkd() override;
    void Abort() override;
    std::int64_t AnnouncedSize() const override;
    std::string LocalFileError() const override;
    void Size() override;
    std::int64_t SizeResult() const override;

    // ---- proxy ----
    void SetSocksProxy(const SocksProxy& proxy) override;
    void SetReplyTimeout(int seconds) override;

    // ---- TLS ----
    void SetTlsMode(TlsClientMode mode) override;
    std::string SetTlsCaFile(const std::string& path) override;
    bool TlsControl() const override;
    bool TlsData() const override;
    std::string TlsDescription() const override;
    bool TlsRefused() const override;

private:
    kiv::TFtpClient& ftp_;
};

}  // namespace engine
