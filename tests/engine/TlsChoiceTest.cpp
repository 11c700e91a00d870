// Which TLS the engine asks its client for: from the address's scheme, the
// quick-connect bar, a stored site, the default for named and anonymous
// users, and the hosts remembered as TLS; and the private files behind them.
#include "SessionFixture.h"

#include "engine/FtpUrl.h"
#include "engine/TlsPolicy.h"

#include <filesystem>

namespace {

using engine::TlsChoice;
using engine::TlsClientMode;
namespace fs = std::filesystem;

TEST_F(EngineSession, AddressSchemesChooseTheirTls)
{
    // One row holds the address given to OpenFtpUrl, the TLS mode the client must be asked for,
    // and the exact first request it must receive.
    struct Case {
        const char* address;
        TlsClientMode mode;
        const char* open;
    };
    const Case cases[] = {
        {"ftps://h1/pub/", TlsClientMode::Implicit, "Open h1:990"},
        {"ftps://h1:2990/", TlsClientMode::Implicit, "Open h1:2990"},
        {"ftp://h1/", TlsClientMode::ExplicitIfAvailable, "Open h1:21"},
        {"FTPS://bob@h1/", TlsClientMode::Implicit, "Open h1:990"},
    };
    // Without the reset, the cleared queue and the idle status, the previous case's session would
    // carry over. Without clearing requests, front() would read the earlier case's open.
    for (const Case& c : cases) {
        s->ResetSession();
        s->g_StepQueue.clear();
        s->SetStatus(engine::gsIdle);
        ftp.requests.clear();
        s->OpenFtpUrl(c.address);
        EXPECT_EQ(ftp.tls, c.mode) << c.address;
        // ASSERT stops the case before front() is read from an empty vector.
        ASSERT_FALSE(ftp.requests.empty()) << c.address;
        EXPECT_EQ(ftp.requests.front(), c.open) << c.address;
    }
}

// A stored Plain choice for h3, port 21 and user bob turns TLS off for a plain ftp address of that
// host, even though the address names no user. Without it, an ftp address gets
// ExplicitIfAvailable, as in the cases above.
TEST_F(EngineSession, StoredSiteChoiceDecidesForAnFtpAddressOfItsHost)
{
    engine::TlsTrust().StoreChoice("h3", 21, "bob", TlsChoice::Plain);
    s->OpenFtpUrl("ftp://h3/");
    EXPECT_EQ(ftp.tls, TlsClientMode::None);
}

// Four quick connects to h2. A named user with no choice gets ExplicitRequired and an empty user
// gets ExplicitIfAvailable. An explicit Implicit choice is used as given, and a later connect with
// tls -1 reuses the choice that connect stored.
TEST_F(EngineSession, QuickConnectDefaultsByUserAndKeepsTheChoiceMade)
{
    engine::QuickConnectFields f;
    f.host = "h2";
    f.user = "bob";
    s->QuickConnect(f);
    EXPECT_EQ(ftp.tls, TlsClientMode::ExplicitRequired) << "a named user is protected by default";

    s->ResetSession();
    s->SetStatus(engine::gsIdle);
    f.user.clear();
    s->QuickConnect(f);
    EXPECT_EQ(ftp.tls, TlsClientMode::ExplicitIfAvailable) << "anonymous: if available";

    s->ResetSession();
    s->SetStatus(engine::gsIdle);
    f.user = "bob";
    // The field holds a TlsChoice as an int, so the -1 below means that no choice was made.
    f.tls = static_cast<int>(TlsChoice::Implicit);
    s->QuickConnect(f);
    EXPECT_EQ(ftp.tls, TlsClientMode::Implicit);
    // Stored for that host, port and user: the next connect without a choice uses it.
    s->ResetSession();
    s->SetStatus(engine::gsIdle);
    f.tls = -1;
    s->QuickConnect(f);
    EXPECT_EQ(ftp.tls, TlsClientMode::Implicit);
    const std::string file = dir.file(engine::TlsTrust::ChoicesFileName);
    // Masking with perms::all drops the type bits and keeps only the mode, so a file left at 0644
    // fails: the choices file must be readable and writable by its owner alone.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(EngineSession, SitesStoredBeforeAndRememberedHosts)
{
    engine::SiteConnection site;
    site.host = "h4";
    site.user = "bob";
    // A site with no stored choice on a host not remembered as TLS gets ExplicitIfAvailable, even
    // with a named user, unlike quick connect's ExplicitRequired.
    s->ConnectToSite(site);
    EXPECT_EQ(ftp.tls, TlsClientMode::ExplicitIfAvailable) << "an older site has no stored choice";

    // A host that completed TLS once is held to it.
    engine::TlsTrust().RememberTls("h4", 21);
    s->ResetSession();
    s->SetStatus(engine::gsIdle);
    s->ConnectToSite(site);
    EXPECT_EQ(ftp.tls, TlsClientMode::ExplicitRequired);
    // ... unless the user chose plain FTP for that site.
    engine::TlsTrust().StoreChoice("h4", 21, "bob", TlsChoice::Plain);
    s->ResetSession();
    s->SetStatus(engine::gsIdle);
    s->ConnectToSite(site);
    EXPECT_EQ(ftp.tls, TlsClientMode::None);
}

// Everything here works on a fresh scratch folder given to the constructor as a path with a
// trailing slash. Host names are matched without case, but ports are kept apart: "Host" and "host"
// on 21 are one entry and 2121 is a second, so two certificates remain.
TEST(TlsTrustFiles, EntriesRoundTripPrivatelyAndCanBeForgotten)
{
    kivtest::ScratchDir dir;
    engine::TlsTrust trust(dir.path() + "/");
    // Nothing is trusted yet, so the lookup returns an empty fingerprint.
    EXPECT_TRUE(trust.TrustedFingerprint("Host", 21).empty());
    ASSERT_TRUE(trust.TrustAlways("Host", 21, "SHA256:aa"));
    ASSERT_TRUE(trust.TrustAlways("host", 21, "SHA256:bb"));  // replaces: names ignore case
    ASSERT_TRUE(trust.TrustAlways("host", 2121, "SHA256:cc"));
    EXPECT_EQ(trust.TrustedFingerprint("HOST", 21), "SHA256:bb");
    EXPECT_EQ(trust.Certificates().size(), 2u);
    EXPECT_TRUE(trust.ForgetCertificate("host", 21));
    EXPECT_TRUE(trust.TrustedFingerprint("host", 21).empty());
    EXPECT_EQ(trust.TrustedFingerprint("host", 2121), "SHA256:cc");

    EXPECT_FALSE(trust.KnownAsTls("host", 21));
    ASSERT_TRUE(trust.RememberTls("host", 21));
    // A second RememberTls for the same host and port still succeeds but adds no entry, so one
    // host is listed.
    ASSERT_TRUE(trust.RememberTls("host", 21));
    EXPECT_EQ(trust.TlsHosts().size(), 1u);
    EXPECT_TRUE(trust.ForgetTlsHost("host", 21));
    EXPECT_FALSE(trust.KnownAsTls("host", 21));

    // Both files written above must be readable and writable by their owner alone.
    for (const char* name : {engine::TlsTrust::CertificatesFileName, engine::TlsTrust::HostsFileName})
        EXPECT_EQ(fs::status(dir.file(name)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
    // A user name holding a tab is refused and the call returns false.
    EXPECT_FALSE(trust.StoreChoice("host", 21, "tab\tuser", TlsChoice::Plain)) << "no field may hold a tab";
}

TEST(TlsTrustFiles, LoopbackHosts)
{
    for (const char* h : {"127.0.0.1", "127.1.2.3", "::1", "localhost", "LocalHost"})
        EXPECT_TRUE(engine::IsLoopbackHost(h)) << h;
    for (const char* h : {"10.0.0.1", "ftp.example.org", "::2", "128.0.0.1"})
        EXPECT_FALSE(engine::IsLoopbackHost(h)) << h;
}

}  // namespace
