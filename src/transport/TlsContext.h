#pragma once
// The TLS settings every encrypted connection of a session shares: OpenSSL's
// client context (TLS 1.2 at least, 1.3 preferred, the system's trust store or
// a file of trusted certificates), and what a connection learned about the
// certificate its peer showed.
#include <memory>
#include <string>

struct ssl_ctx_st;
struct ssl_session_st;
struct x509_st;

// A TLS session that a later connection may resume (shared between the
// connections that use it; freed with the last holder).
using TlsSessionHandle = std::shared_ptr<ssl_session_st>;

struct TlsPeerCertificate {
    std::string sha256;     // "SHA256:" and 64 lower-case hex digits
    std::string subject;    // one line, RFC 2253 style
    std::string issuer;
    std::string notBefore;  // "2026-12-13 12:00:00 UTC"
    std::string notAfter;
    bool present = false;
};

// The fingerprint text of a certificate, as the user passes it back
// ("SHA256:<hex>").
std::string TlsFingerprint(x509_st* Cert);
TlsPeerCertificate TlsDescribeCertificate(x509_st* Cert);
// "SHA256:AB:cd..." or "ab cd ..." written any way: the canonical form, or
// empty when it is not 32 bytes of hex.
std::string TlsCanonicalFingerprint(const std::string& Text);

class TlsContext {
public:
    // CaFile empty: the system's trust store; otherwise that PEM file as well.
    explicit TlsContext(const std::string& CaFile = {});
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    ssl_ctx_st* Handle() const { return ctx_; }
    // Empty when the context is usable; otherwise why not (a CA file that
    // cannot be read, say).
    const std::string& Problem() const { return problem_; }

private:
    ssl_ctx_st* ctx_ = nullptr;
    std::string problem_;
};

// The newest text OpenSSL queued for this thread (and the queue emptied).
std::string TlsTakeErrorText();
