#pragma once
// TCustomTlsWSocket: TLS for the socket, between the SOCKS layer and line
// mode, so that it runs over a direct or a proxied connection alike. OpenSSL
// never touches the socket: the bytes the socket's own read notifications
// bring are fed to it through a memory BIO, and what it wants sent goes out
// through the socket's send buffer. The socket stays the one event source.
//
// The layer is always the client side of the handshake, also on a
// connection that was accepted (active FTP data connections). Without TLS
// started it is transparent.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "transport/SocksWSocket.h"
#include "transport/TlsContext.h"

struct ssl_st;
struct bio_st;

// Error numbers of the layer (OnTlsDone, and the Error of OnSessionConnected
// when the handshake of a TLS-on-connect socket fails).
enum TTlsErrorCode : int {
    tlsHandshakeFailed = 20101,  // a protocol failure, the text says which
    tlsClosedInHandshake = 20102,
    tlsNoContext = 20103,
};

class TCustomTlsWSocket;
using TTlsDone = std::function<void(TCustomTlsWSocket* Sender, uint16_t Error)>;

class TCustomTlsWSocket : public TCustomSocksWSocket {
public:
    TCustomTlsWSocket();
    ~TCustomTlsWSocket() override;

    // ---- settings of the next handshake (forgotten at every close but the context) ----
    void SetTlsContext(std::shared_ptr<TlsContext> Context) { tlsContext_ = std::move(Context); }
    const std::shared_ptr<TlsContext>& GetTlsContext() const { return tlsContext_; }
    // The name the certificate must carry (and the SNI name when it is no
    // address literal).
    void SetTlsHostName(const std::string& Name) { tlsHostName_ = Name; }
    // Offered for resumption by the next handshake.
    void SetTlsSession(TlsSessionHandle Session) { tlsOfferedSession_ = std::move(Session); }
    // The handshake starts as soon as the connection (through the SOCKS
    // server, if any) stands; OnSessionConnected comes after it.
    void SetTlsOnConnect(bool Value) { tlsOnConnect_ = Value; }

    // Starts the handshake on the connected socket now (AUTH TLS accepted,
    // an accepted data connection).
    void StartTls();

    // ---- what the connection knows ----
    bool TlsStarted() const { return tlsState_ != tlsNone; }
    bool TlsOpen() const { return tlsState_ == tlsOpen; }
    bool TlsSessionReused() const;
    std::string TlsVersion() const;
    std::string TlsCipher() const;
    // The chain and name check against the trust store: 0 when it passed.
    long TlsVerifyResult() const;
    std::string TlsVerifyText() const;
    TlsPeerCertificate TlsPeer() const;
    // The session as it stands now (TLS 1.3 tickets arrive after the
    // handshake, so later calls may give a newer one).
    TlsSessionHandle TlsCurrentSession() const;
    // The peer ended the TLS stream properly before the connection closed.
    bool TlsCloseNotifyReceived() const { return closeNotifyReceived_; }
    const std::string& TlsErrorText() const { return tlsErrorText_; }

    TTlsDone OnTlsDone;

    // ---- overridden ----
    int Send(const void* Data, int Len) override;
    int GetRcvdCount() override;

protected:
    void AssignDefaultValue() override;
    void InternalClose(bool bShut, uint16_t Error) override;
    int DoRecv(void* Buffer, int BufferSize, int Flags) override;
    bool TriggerDataAvailable(uint16_t Error) override;
    void TriggerSessionClosed(uint16_t Error) override;
    void TriggerDataSent(uint16_t Error) override;
    void DestinationConnected(uint16_t Error) override;

private:
    enum TTlsState { tlsNone, tlsHandshaking, tlsOpen, tlsFailed };

    void FreeTls();
    // Reads what the system holds into OpenSSL and runs the handshake or
    // the decryption; false when the connection ended under it.
    bool Pump();
    bool PullCipherText();
    void ContinueHandshake();
    void HandshakeFinished(uint16_t Error);
    void Decrypt();
    void Encrypt(const char* Data, size_t Len);
    // Hands what OpenSSL wrote to the socket's send buffer.
    void FlushCipherText(bool AsUserData);
    void DeliverPlainText();
    void DropPlainFront(size_t Count);

    std::shared_ptr<TlsContext> tlsContext_;
    std::string tlsHostName_;
    TlsSessionHandle tlsOfferedSession_;
    bool tlsOnConnect_ = false;
    bool connectPending_ = false;  // OnSessionConnected waits for the handshake

    TTlsState tlsState_ = tlsNone;
    ssl_st* ssl_ = nullptr;
    bio_st* rbio_ = nullptr;  // owned by ssl_
    bio_st* wbio_ = nullptr;
    bool closeNotifyReceived_ = false;
    bool closeNotifySent_ = false;
    bool rawEnded_ = false;
    std::string tlsErrorText_;
    std::vector<char> plain_;   // decrypted bytes waiting for the user
    size_t plainStart_ = 0;
    std::vector<char> pendingPlain_;  // sent by the user before the handshake ended
    std::vector<char> cipherIn_;
};
