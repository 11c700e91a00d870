/*
 * Adds client-side TLS on top of the SOCKS layer by driving OpenSSL through two memory BIOs.
 * Ciphertext read from the socket goes into rbio_; what OpenSSL writes into wbio_ is moved to the
 * socket's send buffer by FlushCipherText. Decrypted bytes wait in plain_ from plainStart_ onward,
 * and DoRecv and GetRcvdCount serve the user from there. The state moves tlsNone → tlsHandshaking
 * → tlsOpen or tlsFailed; in tlsNone, and while SOCKS is negotiating, every override defers to the
 * base class. A user handler can close or reuse the socket, so after each callback or send the
 * code compares serial_ with a saved copy and checks hSocket_ before touching state again.
 */
#include "transport/TlsWSocket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/SocketErrors.h"

namespace {

// Cipher text is read from the system in pieces of this size; the receive
// loop of the socket asks again while the system holds more.
constexpr int kCipherChunk = 256 * 1024;
// Plain text is taken out of OpenSSL in pieces of this size.
constexpr int kPlainChunk = 64 * 1024;

bool IsAddressLiteral(const std::string& Name)
{
    // Literals are told apart so that StartTls checks them as an IP address in the certificate and
    // sends no SNI name, since SNI only carries DNS host names.
    in6_addr a6{};
    in_addr a4{};
    return inet_pton(AF_INET, Name.c_str(), &a4) == 1 || inet_pton(AF_INET6, Name.c_str(), &a6) == 1;
}

}  // namespace

TCustomTlsWSocket::TCustomTlsWSocket() = default;

TCustomTlsWSocket::~TCustomTlsWSocket()
{
    FreeTls();
}

void TCustomTlsWSocket::FreeTls()
{
    if (ssl_)
        SSL_free(ssl_);  // frees both BIOs
    ssl_ = nullptr;
    rbio_ = nullptr;
    wbio_ = nullptr;
}

// Everything about a connection's TLS ends with it; the context stays, as
// the session's connections share it.
void TCustomTlsWSocket::AssignDefaultValue()
{
    TCustomSocksWSocket::AssignDefaultValue();
    FreeTls();
    tlsState_ = tlsNone;
    tlsOnConnect_ = false;
    connectPending_ = false;
    tlsOfferedSession_.reset();
    closeNotifyReceived_ = false;
    closeNotifySent_ = false;
    rawEnded_ = false;
    plain_.clear();
    plainStart_ = 0;
    pendingPlain_.clear();
}

// ---------------------------------------------------------------------------
// The handshake

void TCustomTlsWSocket::DestinationConnected(uint16_t Error)
{
    // A failed connect, a socket without TLS-on-connect, or a closed handle goes straight to
    // OnSessionConnected. Otherwise that event is held back until HandshakeFinished or
    // TriggerSessionClosed.
    if (Error != 0 || !tlsOnConnect_ || hSocket_ == INVALID_SOCKET) {
        TCustomSocksWSocket::DestinationConnected(Error);
        return;
    }
    connectPending_ = true;
    StartTls();
}

void TCustomTlsWSocket::StartTls()
{
    // A second call, or a call after a failure, is ignored until AssignDefaultValue resets the
    // state at close.
    if (tlsState_ != tlsNone || hSocket_ == INVALID_SOCKET)
        return;
    tlsErrorText_.clear();
    if (!tlsContext_ || !tlsContext_->Handle()) {
        tlsState_ = tlsFailed;
        tlsErrorText_ = "no TLS context";
        HandshakeFinished(tlsNoContext);
        return;
    }
    ssl_ = SSL_new(tlsContext_->Handle());
    rbio_ = BIO_new(BIO_s_mem());
    wbio_ = BIO_new(BIO_s_mem());
    BIO_set_mem_eof_return(rbio_, -1);  // an empty input means "wait", not "end"
    SSL_set_bio(ssl_, rbio_, wbio_);
    SSL_set_connect_state(ssl_);
    if (!tlsHostName_.empty()) {
        if (IsAddressLiteral(tlsHostName_)) {
            // For an address, only the IP check is set. For a name, the SNI name and the host
            // check are both set, and a wildcard must cover a whole label.
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), tlsHostName_.c_str());
        } else {
            SSL_set_tlsext_host_name(ssl_, tlsHostName_.c_str());
            SSL_set_hostflags(ssl_, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            SSL_set1_host(ssl_, tlsHostName_.c_str());
        }
    }
    // The offered session only suggests resumption. TlsSessionReused later tells whether the
    // server accepted it.
    if (tlsOfferedSession_)
        SSL_set_session(ssl_, tlsOfferedSession_.get());
    tlsState_ = tlsHandshaking;
    ContinueHandshake();
}

void TCustomTlsWSocket::ContinueHandshake()
{
    const int r = SSL_do_handshake(ssl_);
    // The error code is read before FlushCipherText runs, because the flush can invoke socket code
    // that disturbs OpenSSL's per-thread error state.
    const int err = r == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, r);
    const uint64_t serial = serial_;
    // The flush happens even on failure, so that any alert OpenSSL queued still reaches the peer.
    // Sending can end the connection, which is why serial_ is checked afterwards.
    FlushCipherText(false);
    if (serial_ != serial || hSocket_ == INVALID_SOCKET)
        return;
    if (r == 1) {
        tlsState_ = tlsOpen;
        HandshakeFinished(0);
        return;
    }
    // Wanting more input is normal. Pump calls again once the next ciphertext arrives.
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE)
        return;
    tlsState_ = tlsFailed;
    tlsErrorText_ = TlsTakeErrorText();
    if (tlsErrorText_.empty())
        tlsErrorText_ = "TLS handshake failed";
    HandshakeFinished(tlsHandshakeFailed);
}

void TCustomTlsWSocket::HandshakeFinished(uint16_t Error)
{
    const uint64_t serial = serial_;
    // OnTlsDone comes first, so the certificate verdict can be judged, and the connection closed,
    // before OnSessionConnected is raised.
    if (OnTlsDone)
        OnTlsDone(this, Error);
    if (serial_ != serial || hSocket_ == INVALID_SOCKET)
        return;  // the handler closed the connection
    if (connectPending_) {
        connectPending_ = false;
        TCustomSocksWSocket::DestinationConnected(Error);
        if (serial_ != serial || hSocket_ == INVALID_SOCKET)
            return;
    }
    // A failed handshake always closes the socket, sending shutdown since bShut is true.
    if (Error != 0) {
        InternalClose(true, Error);
        return;
    }
    if (!pendingPlain_.empty()) {
        std::vector<char> pending;
        // The queue is swapped out before Send so that it is empty during the call. Because the
        // state is now tlsOpen, Send encrypts the bytes in the order they were queued.
        pending.swap(pendingPlain_);
        Send(pending.data(), static_cast<int>(pending.size()));
    }
}

// ---------------------------------------------------------------------------
// Receiving

bool TCustomTlsWSocket::PullCipherText()
{
    // At most 256 KiB is read per call. A result of 0 is the peer's FIN, and a negative result
    // usually means nothing is waiting; both leave rbio_ untouched.
    cipherIn_.resize(kCipherChunk);
    const int n = TCustomSocksWSocket::DoRecv(cipherIn_.data(), kCipherChunk, 0);
    if (n == 0) {
        rawEnded_ = true;
        return false;
    }
    if (n < 0)
        return false;
    BIO_write(rbio_, cipherIn_.data(), n);
    return true;
}

bool TCustomTlsWSocket::Pump()
{
    // Returning true here means the connection still stands; there is simply nothing for TLS to
    // do.
    if (!ssl_ || tlsState_ == tlsFailed)
        return true;
    // PullCipherText's result is ignored: even without new bytes, OpenSSL may hold buffered
    // records that still need processing.
    PullCipherText();
    const uint64_t serial = serial_;
    if (tlsState_ == tlsHandshaking)
        ContinueHandshake();
    if (serial_ != serial || hSocket_ == INVALID_SOCKET)
        return false;
    if (tlsState_ == tlsOpen)
        Decrypt();
    return serial_ == serial && hSocket_ != INVALID_SOCKET;
}

void TCustomTlsWSocket::Decrypt()
{
    for (;;) {
        // Once the user has read everything, the vector is reset so that it does not keep growing
        // with consumed bytes.
        if (plainStart_ > 0 && plainStart_ == plain_.size()) {
            plain_.clear();
            plainStart_ = 0;
        }
        const size_t used = plain_.size();
        // The vector grows by one chunk for the read and shrinks back to the bytes actually
        // produced. For example, with 100 bytes waiting and 300 decrypted, the size goes to 65636
        // and then to 400.
        plain_.resize(used + kPlainChunk);
        size_t got = 0;
        const int r = SSL_read_ex(ssl_, plain_.data() + used, kPlainChunk, &got);
        plain_.resize(used + (r == 1 ? got : 0));
        if (r == 1)
            continue;
        const int err = SSL_get_error(ssl_, r);
        // ZERO_RETURN is the peer's close_notify. DoRecv then reports end of stream once plain_ is
        // drained.
        if (err == SSL_ERROR_ZERO_RETURN) {
            closeNotifyReceived_ = true;
            break;
        }
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE)
            break;
        tlsErrorText_ = TlsTakeErrorText();
        if (tlsErrorText_.empty())
            tlsErrorText_ = "TLS record error";
        // After a record error, DoRecv returns 0 once plain_ is empty, and Pump stops touching
        // OpenSSL.
        tlsState_ = tlsFailed;
        break;
    }
    // Reading may have produced answers (key updates, alerts).
    FlushCipherText(false);
}

void TCustomTlsWSocket::DropPlainFront(size_t Count)
{
    plainStart_ += Count;
    // Consuming everything resets both the buffer and the offset. A Count beyond the waiting bytes
    // is treated the same way.
    if (plainStart_ >= plain_.size()) {
        plain_.clear();
        plainStart_ = 0;
    }
}

int TCustomTlsWSocket::GetRcvdCount()
{
    if (tlsState_ == tlsNone || SocksNegotiating())
        return TCustomSocksWSocket::GetRcvdCount();
    // Pumping only when nothing is buffered lets a count taken inside the data handler include
    // records that have just arrived, without decrypting ahead while data is still waiting.
    if (plain_.size() == plainStart_)
        Pump();
    return static_cast<int>(plain_.size() - plainStart_);
}

int TCustomTlsWSocket::DoRecv(void* Buffer, int BufferSize, int Flags)
{
    if (tlsState_ == tlsNone || SocksNegotiating())
        return TCustomSocksWSocket::DoRecv(Buffer, BufferSize, Flags);
    if (plain_.size() == plainStart_)
        Pump();
    NoteReceiveCall();
    const size_t waiting = plain_.size() - plainStart_;
    if (waiting == 0) {
        // With nothing buffered, 0 (end of stream) is returned after close_notify, FIN or a TLS
        // failure. Otherwise WSAEWOULDBLOCK tells the caller to wait for the next notification.
        if (closeNotifyReceived_ || rawEnded_ || tlsState_ == tlsFailed)
            return 0;
        platform::setLastSocketError(platform::wsa::WSAEWOULDBLOCK);
        return -1;
    }
    // A negative BufferSize is treated as 0, so nothing is copied and 0 is returned.
    const size_t n = std::min(waiting, static_cast<size_t>(std::max(BufferSize, 0)));
    std::memcpy(Buffer, plain_.data() + plainStart_, n);
    DropPlainFront(n);
    return static_cast<int>(n);
}

bool TCustomTlsWSocket::TriggerDataAvailable(uint16_t Error)
{
    if (tlsState_ == tlsNone || SocksNegotiating())
        return TCustomSocksWSocket::TriggerDataAvailable(Error);
    // When Pump sees the connection end, the event is treated as handled; closing has already
    // taken care of it.
    if (!Pump())
        return true;
    DeliverPlainText();
    // The peer's close_notify ends the stream as its FIN would; some servers
    // (vsftpd) wait for ours before they close the connection.
    if (closeNotifyReceived_ && plain_.size() == plainStart_ && hSocket_ != INVALID_SOCKET &&
        state_ == wsConnected)
        Close();
    return true;
}

void TCustomTlsWSocket::DeliverPlainText()
{
    const uint64_t serial = serial_;
    while (plain_.size() > plainStart_ && serial_ == serial && hSocket_ != INVALID_SOCKET) {
        const size_t before = plain_.size() - plainStart_;
        // The base trigger raises the user's data event, and the user reads plain_ through DoRecv.
        if (!TCustomSocksWSocket::TriggerDataAvailable(0)) {
            DropPlainFront(before);  // nobody takes it
            break;
        }
        // If the handler took nothing, the loop stops rather than repeating. The rest waits for
        // the next ciphertext.
        if (serial_ != serial || plain_.size() - plainStart_ == before)
            break;  // offered again with the next data
    }
}

void TCustomTlsWSocket::TriggerSessionClosed(uint16_t Error)
{
    if (tlsState_ == tlsHandshaking) {
        tlsState_ = tlsFailed;
        if (tlsErrorText_.empty())
            tlsErrorText_ = "the connection closed during the TLS handshake";
        // The socket's own error wins. Without one, tlsClosedInHandshake is reported both to
        // OnTlsDone and to a deferred OnSessionConnected.
        const uint16_t error = Error != 0 ? Error : static_cast<uint16_t>(tlsClosedInHandshake);
        if (OnTlsDone)
            OnTlsDone(this, error);
        if (connectPending_) {
            connectPending_ = false;
            TCustomSocksWSocket::DestinationConnected(error);
        }
    } else if (tlsState_ == tlsOpen && ssl_) {
        // Whatever the peer sent before its end still goes to the user.
        const uint64_t serial = serial_;
        // Data that is still buffered in OpenSSL or rbio_ is decrypted and delivered before the
        // closed event.
        Decrypt();
        DeliverPlainText();
        if (serial_ != serial)
            return;
    }
    TCustomSocksWSocket::TriggerSessionClosed(Error);
}

// ---------------------------------------------------------------------------
// Sending

int TCustomTlsWSocket::Send(const void* Data, int Len)
{
    // Before TLS starts, before the connection stands, or while SOCKS is negotiating, bytes go out
    // unencrypted through the base send.
    if (tlsState_ == tlsNone || state_ != wsConnected || SocksNegotiating())
        return TCustomSocksWSocket::Send(Data, Len);
    if (Len <= 0)
        return 0;
    const char* p = static_cast<const char*>(Data);
    if (tlsState_ == tlsHandshaking) {
        // Bytes sent during the handshake are queued and reported as fully accepted.
        // HandshakeFinished sends them once the handshake succeeds.
        pendingPlain_.insert(pendingPlain_.end(), p, p + Len);
        return Len;
    }
    if (tlsState_ != tlsOpen) {
        platform::setLastSocketError(platform::wsa::WSAENOTCONN);
        return -1;
    }
    Encrypt(p, static_cast<size_t>(Len));
    return Len;
}

void TCustomTlsWSocket::Encrypt(const char* Data, size_t Len)
{
    while (Len > 0) {
        size_t written = 0;
        // SSL_write_ex may accept only part of the data, so the loop continues from where the last
        // write stopped. On error, the remaining bytes are dropped and the error text is kept.
        if (SSL_write_ex(ssl_, Data, Len, &written) != 1 || written == 0) {
            tlsErrorText_ = TlsTakeErrorText();
            break;
        }
        Data += written;
        Len -= written;
    }
    // All records produced by this call are flushed together, as user data, so the user still gets
    // a data-sent event.
    FlushCipherText(true);
}

void TCustomTlsWSocket::FlushCipherText(bool AsUserData)
{
    if (!wbio_ || hSocket_ == INVALID_SOCKET)
        return;
    char* data = nullptr;
    const long n = BIO_get_mem_data(wbio_, &data);
    if (n <= 0)
        return;
    if (AsUserData) {
        // Through the plain send: the data-sent notification follows as for
        // any data the user sends.
        TCustomSocksWSocket::Send(data, static_cast<int>(n));
    } else {
        // Handshake and alert bytes bypass the user send path. They go straight into the send
        // buffer, and bAllSent is cleared so the socket knows output is pending.
        bAllSent = false;
        PutDataInSendBuffer(data, static_cast<int>(n));
        TryToSend();
    }
    // Resetting the memory BIO discards bytes that have already been copied, so the next flush
    // starts from new output.
    BIO_reset(wbio_);
}

void TCustomTlsWSocket::TriggerDataSent(uint16_t Error)
{
    // The handshake's own bytes are no data of the user's.
    if (tlsState_ == tlsHandshaking)
        return;
    TCustomSocksWSocket::TriggerDataSent(Error);
}

// ---------------------------------------------------------------------------
// Closing

void TCustomTlsWSocket::InternalClose(bool bShut, uint16_t Error)
{
    // close_notify is sent at most once, and only on an open, connected TLS stream. It is flushed
    // before the base close so it leaves ahead of the shutdown.
    if (bShut && tlsState_ == tlsOpen && ssl_ && !closeNotifySent_ && hSocket_ != INVALID_SOCKET &&
        state_ == wsConnected) {
        closeNotifySent_ = true;
        SSL_shutdown(ssl_);
        FlushCipherText(false);
    }
    TCustomSocksWSocket::InternalClose(bShut, Error);
}

// ---------------------------------------------------------------------------
// What the connection knows

bool TCustomTlsWSocket::TlsSessionReused() const
{
    return ssl_ && SSL_session_reused(ssl_) == 1;
}

std::string TCustomTlsWSocket::TlsVersion() const
{
    return ssl_ ? SSL_get_version(ssl_) : std::string();
}

std::string TCustomTlsWSocket::TlsCipher() const
{
    return ssl_ ? SSL_get_cipher_name(ssl_) : std::string();
}

long TCustomTlsWSocket::TlsVerifyResult() const
{
    // Without an SSL object, the result is X509_V_ERR_UNSPECIFIED rather than 0, so it never reads
    // as verified.
    return ssl_ ? SSL_get_verify_result(ssl_) : X509_V_ERR_UNSPECIFIED;
}

std::string TCustomTlsWSocket::TlsVerifyText() const
{
    return X509_verify_cert_error_string(TlsVerifyResult());
}

TlsPeerCertificate TCustomTlsWSocket::TlsPeer() const
{
    if (!ssl_)
        return {};
    // SSL_get1_peer_certificate adds a reference, which is dropped right after the fields are
    // copied. X509_free accepts null when no certificate was shown.
    X509* cert = SSL_get1_peer_certificate(ssl_);
    TlsPeerCertificate info = TlsDescribeCertificate(cert);
    X509_free(cert);
    return info;
}

TlsSessionHandle TCustomTlsWSocket::TlsCurrentSession() const
{
    if (!ssl_)
        return {};
    // The reference added by SSL_get1_session belongs to the handle, and SSL_SESSION_free releases
    // it when the last holder is gone.
    SSL_SESSION* s = SSL_get1_session(ssl_);
    if (!s)
        return {};
    return TlsSessionHandle(s, SSL_SESSION_free);
}
