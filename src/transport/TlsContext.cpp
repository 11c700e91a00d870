/*
 * Builds the TLS pieces shared by a session's connections: one OpenSSL client context that each
 * connection's SSL object is created from, plus helpers that turn a peer certificate into
 * printable text and compare fingerprints. TlsContext records a setup failure in problem_ instead
 * of throwing, so callers check Problem() after constructing it. TlsDescribeCertificate relies on
 * TlsFingerprint, NameText and TimeText, and each of them yields empty text when its input is
 * missing or unreadable.
 */
#include "transport/TlsContext.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

std::string NameText(X509_NAME* Name)
{
    if (!Name)
        return {};
    // The name is printed into a memory BIO and copied out. A negative length from
    // BIO_get_mem_data is clamped to 0, so the result is empty rather than invalid.
    BIO* bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, Name, 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(n > 0 ? n : 0));
    BIO_free(bio);
    return text;
}

std::string TimeText(const ASN1_TIME* Time)
{
    std::tm tm{};
    if (!Time || ASN1_TIME_to_tm(Time, &tm) != 1)
        return {};
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

}  // namespace

std::string TlsFingerprint(X509* Cert)
{
    if (!Cert)
        return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // A SHA-256 digest is 32 bytes, so the loop writes 64 lower-case hex digits after the prefix.
    // This matches the form that TlsCanonicalFingerprint produces.
    if (X509_digest(Cert, EVP_sha256(), md, &len) != 1)
        return {};
    std::string text = "SHA256:";
    char hex[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", md[i]);
        text += hex;
    }
    return text;
}

TlsPeerCertificate TlsDescribeCertificate(X509* Cert)
{
    TlsPeerCertificate info;
    if (!Cert)
        return info;
    info.present = true;
    info.sha256 = TlsFingerprint(Cert);
    info.subject = NameText(X509_get_subject_name(Cert));
    info.issuer = NameText(X509_get_issuer_name(Cert));
    info.notBefore = TimeText(X509_get0_notBefore(Cert));
    info.notAfter = TimeText(X509_get0_notAfter(Cert));
    return info;
}

std::string TlsCanonicalFingerprint(const std::string& Text)
{
    std::string rest = Text;
    // The prefix is matched without regard to case. For example, "sha256:AB:CD:…" loses its first
    // seven characters, its colons are skipped and "AB" becomes "ab". Text without the prefix is
    // taken as bare hex.
    if (rest.size() >= 7) {
        std::string head = rest.substr(0, 7);
        for (auto& c : head)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (head == "SHA256:")
            rest.erase(0, 7);
    }
    std::string hex;
    for (char c : rest) {
        if (c == ':' || c == ' ')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
        hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Any character other than hex, ':' or ' ' rejects the whole text. So does a digit count other
    // than 64, which is 32 bytes.
    if (hex.size() != 64)
        return {};
    return "SHA256:" + hex;
}

std::string TlsTakeErrorText()
{
    std::string text;
    unsigned long e;
    // Draining the whole queue empties it for this thread, so older errors cannot leak into the
    // next call's text.
    while ((e = ERR_get_error()) != 0) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        text = buf;  // the last one is the most specific here
    }
    return text;
}

TlsContext::TlsContext(const std::string& CaFile)
{
    // When this fails, ctx_ stays null. Handle() then returns null, and StartTls reports
    // tlsNoContext.
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) {
        problem_ = "TLS is not available: " + TlsTakeErrorText();
        return;
    }
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    // The handshake itself never fails over the certificate: the program
    // looks at the verdict afterwards and may let the user decide.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_default_verify_paths(ctx_);
    // An unreadable CA file leaves the context usable with only the default paths loaded. The
    // reason is still recorded in problem_.
    if (!CaFile.empty() && SSL_CTX_load_verify_locations(ctx_, CaFile.c_str(), nullptr) != 1)
        problem_ = "Cannot read the CA file " + CaFile + ": " + TlsTakeErrorText();
    // Sessions are kept by the connections that want them (data connections
    // resume the control connection's); OpenSSL's own client cache is not used.
    SSL_CTX_set_session_cache_mode(ctx_, SSL_SESS_CACHE_OFF);
    // With AUTO_RETRY, OpenSSL retries internally after processing non-application records instead
    // of returning a retry request for them.
    SSL_CTX_set_mode(ctx_, SSL_MODE_AUTO_RETRY);
}

TlsContext::~TlsContext()
{
    if (ctx_)
        SSL_CTX_free(ctx_);
}
