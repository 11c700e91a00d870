#pragma once
// The user's side of encrypted connections: the four choices a site or a
// connection can have, the certificates the user trusts for good (per host
// and port) and the hosts that once completed TLS, which are then not used
// in plain unless the user says so. Both lists are private files beside
// bookmarks.dat.
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class TlsChoice : int {
    RequireExplicit = 0,
    ExplicitIfAvailable = 1,
    Implicit = 2,
    Plain = 3,
};
inline constexpr int kTlsChoiceCount = 4;

// Language texts of encrypted connections.
enum TlsTextNumber : int {
    TextTlsEncrypted = 4000,        // "Encrypted connection:"
    TextTlsDowngradeRefused = 4001,
    TextTlsInsecure = 4002,
    TextTlsCertificateChanged = 4003,
    TextTlsCertificateRefused = 4004,
    TextTlsChoiceFirst = 4005,      // 4005..4008: the four choices in TlsChoice order
    TextTlsCertificateCaption = 4009,
    TextTlsEncryptionLabel = 4010,
    TextTlsCertificateReason = 4011,
    TextTlsFingerprint = 4012,
    TextTlsSubject = 4013,
    TextTlsIssuer = 4014,
    TextTlsValidity = 4015,
    TextTlsTrustOnce = 4016,
    TextTlsTrustAlways = 4017,
    TextTlsCancel = 4018,
    TextTlsTrustedList = 4019,
    TextTlsHostsList = 4020,
    TextTlsForget = 4021,
    TextTlsFailed = 4022,
    TextTlsLock = 4023,             // the status bar's mark of an encrypted session
};
inline constexpr int kTlsTextFirst = 4000;
inline constexpr int kTlsTextLast = 4023;

inline int TlsChoiceTextNumber(TlsChoice choice) { return TextTlsChoiceFirst + static_cast<int>(choice); }

// The default for a connection that has no stored choice: a named user gets
// "require", an anonymous one "if available".
TlsChoice DefaultTlsChoice(bool namedUser);

// True for 127.0.0.0/8, ::1 and "localhost": plain FTP there leaves the
// machine nowhere.
bool IsLoopbackHost(const std::string& host);

class TlsTrust {
public:
    // Files in `folder` (with a trailing separator); empty: the program's
    // writable folder.
    explicit TlsTrust(std::string folder = {});

    struct Entry {
        std::string host;
        int port = 0;
        std::string fingerprint;  // certificates only
    };

    // The fingerprint trusted for good for host and port, empty when none.
    std::string TrustedFingerprint(const std::string& host, int port) const;
    bool TrustAlways(const std::string& host, int port, const std::string& fingerprint);
    bool ForgetCertificate(const std::string& host, int port);
    std::vector<Entry> Certificates() const;

    bool KnownAsTls(const std::string& host, int port) const;
    bool RememberTls(const std::string& host, int port);
    bool ForgetTlsHost(const std::string& host, int port);
    std::vector<Entry> TlsHosts() const;

    // The choice stored for a site (host, port and user); the one of any
    // stored site of the host when only the host is known (an ftp://
    // address names no choice of its own).
    std::optional<TlsChoice> StoredChoice(const std::string& host, int port, const std::string& user) const;
    std::optional<TlsChoice> StoredChoiceForHost(const std::string& host) const;
    bool StoreChoice(const std::string& host, int port, const std::string& user, TlsChoice choice);

    static constexpr const char* CertificatesFileName = "tls-certificates.txt";
    static constexpr const char* ChoicesFileName = "tls-choices.txt";
    static constexpr const char* HostsFileName = "tls-hosts.txt";

private:
    std::vector<Entry> Read(const char* name) const;
    bool Write(const char* name, const std::vector<Entry>& entries) const;
    std::string folder_;
};

}  // namespace engine
