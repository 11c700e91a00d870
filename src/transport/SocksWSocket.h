#pragma once
// TCustomSocksWSocket: SOCKS 4, 4A and 5 proxying for the socket (RFC 1928,
// user/password authentication per RFC 1929). With a SOCKS server set,
// Connect goes to the server, the negotiation runs inside the socket's own
// data-available processing, and only then does the user see
// OnSessionConnected, as for a direct connection. Without a SOCKS server the
// layer is transparent.
#include <array>
#include <cstdint>

#include "transport/CustomWSocket.h"

// Error numbers of the negotiation (OnSocksError, and the Error of
// OnSessionConnected / OnSessionClosed when it fails).
enum TSocksErrorCode : int {
    socksLogicError = 20001,           // also "too much data"
    socksVersionError = 20002,
    socksAuthMethodError = 20003,
    socksGeneralFailure = 20004,
    socksConnectionNotAllowed = 20005,
    socksNetworkUnreachable = 20006,
    socksHostUnreachable = 20007,
    socksConnectionRefused = 20008,
    socksTtlExpired = 20009,
    socksUnknownCommand = 20010,
    socksUnknownAddressType = 20011,
    socksUnassignedError = 20012,
    socksInternalError = 20013,
    socksAuthenticationFailed = 20015,
    socksRejectedOrFailed = 20016,
    socksHostResolutionFailed = 20017,
};

class TCustomSocksWSocket : public TCustomWSocket {
public:
    TCustomSocksWSocket();

    // The largest legal SOCKS5 reply: header, a 255-byte domain name, port.
    static constexpr int kMaxSocksReply = 4 + 1 + 255 + 2;

protected:
    // ---- virtual operations added, in slot order ----
    virtual void TriggerSocksConnected(uint16_t Error);

public:
    virtual void SetSocksPort(const std::string& sPort);
    virtual void SetSocksServer(const std::string& sServer);

protected:
    virtual void TriggerSocksError(int Error, const std::string& Msg);
    // The connection to the destination stands (directly, or through the
    // SOCKS server once it said so), or could not be made: what the user
    // hears as OnSessionConnected. Layers above may put work of their own
    // between the two.
    virtual void DestinationConnected(uint16_t Error);

    // ---- overridden ----
    void AssignDefaultValue() override;
    void InternalClose(bool bShut, uint16_t Error) override;

public:
    int GetRcvdCount() override;

protected:
    int DoRecv(void* Buffer, int BufferSize, int Flags) override;
    bool TriggerDataAvailable(uint16_t Error) override;
    void TriggerSessionConnected(uint16_t Error) override;
    void TriggerSessionClosed(uint16_t Error) override;

public:
    void Connect() override;
    void Listen() override;

    // ---- properties ----
    std::string SocksServer() const { return socksServer_; }
    std::string SocksPort() const { return socksPort_; }
    std::string SocksLevel() const { return socksLevel_; }
    void SetSocksLevel(const std::string& NewValue);
    std::string SocksUsercode() const { return socksUsercode_; }
    void SetSocksUsercode(const std::string& Value) { socksUsercode_ = Value; }
    std::string SocksPassword() const { return socksPassword_; }
    void SetSocksPassword(const std::string& Value) { socksPassword_ = Value; }
    TSocksAuthentication SocksAuthentication() const { return socksAuthentication_; }
    void SetSocksAuthentication(TSocksAuthentication Value) { socksAuthentication_ = Value; }
    // Where the proxy says the connection leaves from (SOCKS5 replies):
    // dotted IPv4, IPv6 text or a name, and the port as decimal text.
    std::string BoundAddr() const { return boundAddr_; }
    std::string BoundPort() const { return boundPort_; }
    // True while the negotiation with the SOCKS server runs.
    bool SocksNegotiating() const { return socksState_ != 0; }

    TSessionConnected OnSocksConnected;
    TSocksErrorEvent OnSocksError;
    TSocksAuthStateEvent OnSocksAuthState;

protected:
    void TriggerSocksAuthState(TSocksAuthState AuthState);
    // Reports a failed negotiation and ends the connection with Error.
    void SocksError(int Error, const std::string& Msg);

    std::string socksServer_;
    std::string socksPort_;
    std::string socksLevel_ = "5";
    std::string socksUsercode_;
    std::string socksPassword_;
    TSocksAuthentication socksAuthentication_ = socksNoAuthentication;
    int socksState_ = 0;  // 0 none, 1 method choice, 2 authenticating, 3 connect reply

private:
    void SendSocksBytes(const std::string& Bytes);
    void SendConnectRequest();
    void SendAuthentication();
    // Receives behind the reply bytes already held; false when nothing came
    // (or the failure has been reported).
    bool ReceiveReplyBytes();
    void ProcessMethodChoice();
    void ProcessAuthReply();
    void ProcessConnectReply();
    void ProcessSocks4Reply();
    void ProcessSocks5Reply();
    void SocksSucceeded(int ReplyLength);
    void ClearReply();

    uint8_t socksMethod_ = 0;  // offered in the greeting: 0 none, 2 user/password
    uint16_t socksDestPort_ = 0;
    std::string socksDestAddr_;
    // The server's current reply, with room behind the largest legal one for
    // destination data that arrive in the same read.
    std::array<uint8_t, 2 * kMaxSocksReply> rcvBuf_{};
    int rcvCnt_ = 0;
    int socksRcvdCnt_ = 0;  // left-over bytes after the reply
    int socksRcvdPtr_ = 0;  // where they start in rcvBuf_
    std::string boundAddr_;
    std::string boundPort_;
};
