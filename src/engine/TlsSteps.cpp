// Encrypted connections in the session: which TLS the client is asked for,
// what is logged and remembered once the connection stands, and the decision
// on the server's certificate.
#include "engine/Session.h"

#include "engine/FtpUrl.h"

#include <algorithm>

namespace engine {

// "If available" to a host that completed TLS before is "required": a
// refused AUTH TLS there is an attack or a broken server, not a reason to
// send the password in clear.
TlsClientMode Session::TlsModeForConnect()
{
    tlsDowngradeGuard_ = false;
    tlsRefusedByUser_ = false;
    switch (tlsChoice_) {
    case TlsChoice::Plain:
        return TlsClientMode::None;
    case TlsChoice::Implicit:
        return TlsClientMode::Implicit;
    case TlsChoice::RequireExplicit:
        return TlsClientMode::ExplicitRequired;
    case TlsChoice::ExplicitIfAvailable:
        break;
    }
    if (TlsTrust().KnownAsTls(prefs_.Text("Host Name"), prefs_.Number("Host Port"))) {
        tlsDowngradeGuard_ = true;
        return TlsClientMode::ExplicitRequired;
    }
    return TlsClientMode::ExplicitIfAvailable;
}

// Runs when the open has ended, either way.
void Session::NoteTlsOutcome()
{
    const std::string host = prefs_.Text("Host Name");
    const int port = prefs_.Number("Host Port");
    if (g_Connected && ftp_.TlsControl()) {
        LogLine("Status : " + GetText(TextTlsEncrypted) + " " + ftp_.TlsDescription());
        TlsTrust().RememberTls(host, port);
        return;
    }
    if (g_Connected) {
        if (!IsLoopbackHost(host))
            LogLine("Status : " + GetText(TextTlsInsecure));
        return;
    }
    if (ftp_.TlsRefused() && tlsDowngradeGuard_)
        LogLine("Fatal : " + TextWith(TextTlsDowngradeRefused, {host}));
    // Asking again and again is no use when TLS itself failed or the user
    // said no to the certificate.
    if (ftp_.TlsRefused() || tlsRefusedByUser_)
        g_ConnectAttempts = std::max(g_ConnectAttempts, prefs_.Number("Connection Retries"));
}

std::string Session::SecurityMark() const
{
    if (!g_Connected)
        return {};
    if (ftp_.TlsControl() && ftp_.TlsData())
        return " " + GetText(TextTlsLock);
    const std::string host = prefs_.Text("Host Name");
    if (!ftp_.TlsControl() && !host.empty() && !IsLoopbackHost(host))
        return " " + GetText(TextTlsInsecure);
    return {};
}

bool Session::FTPTlsVerify(const TlsCertificate& c)
{
    const std::string host = prefs_.Text("Host Name");
    const int port = prefs_.Number("Host Port");
    TlsTrust trust;
    const std::string trusted = trust.TrustedFingerprint(host, port);
    if (!trusted.empty()) {
        if (trusted == c.fingerprint)
            return true;
        // Loud: this is what an interception looks like.
        Dialog.caption = GetText(TextTlsCertificateCaption);
        Dialog.message = TextWith(TextTlsCertificateChanged, {HostPortText(host, port), trusted, c.fingerprint});
        Dialog.hint.clear();
        LogLine("Fatal : " + Dialog.message);
        ui_.MessageWindow(Dialog);
        tlsRefusedByUser_ = true;
        return false;
    }
    if (c.verified)
        return true;
    if (std::find(trustedOnce_.begin(), trustedOnce_.end(), c.fingerprint) != trustedOnce_.end())
        return true;
    CertificateQuestion q;
    q.host = host;
    q.port = port;
    q.reason = c.reason;
    q.fingerprint = c.fingerprint;
    q.subject = c.subject;
    q.issuer = c.issuer;
    q.notBefore = c.notBefore;
    q.notAfter = c.notAfter;
    switch (ui_.CertificateDialog(q)) {
    case CertificateAnswer::TrustAlways:
        trust.TrustAlways(host, port, c.fingerprint);
        return true;
    case CertificateAnswer::TrustOnce:
        trustedOnce_.push_back(c.fingerprint);
        return true;
    case CertificateAnswer::Cancel:
        break;
    }
    LogLine("Error : " + TextWith(TextTlsCertificateRefused, {c.reason, c.fingerprint}));
    tlsRefusedByUser_ = true;
    return false;
}

}  // namespace engine
