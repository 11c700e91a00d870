// kivftp-cli over TLS against real servers with certificates made at test
// time: vsftpd (TLS 1.3 as it comes and pinned to TLS 1.2, data connections
// that must resume the control session, implicit TLS, active mode),
// pyftpdlib's TLS handler (each encryption choice against a server that
// requires, offers or lacks TLS; a data connection cut without close_notify;
// SOCKS 5 through microsocks), certificates the trust store does not know,
// and a host remembered as TLS that now refuses AUTH TLS.
#include "CliRunner.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kivtest::CliRun;
namespace fs = std::filesystem;

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A test CA and a server certificate signed by it (see make_cert.py).
struct Certificate {
    kivtest::ScratchDir dir;
    std::string fingerprint;

    explicit Certificate(const QStringList& options = {})
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QString::fromStdString(kivtest::testsPath("servers/make_cert.py")), "--out",
                            QString::fromStdString(dir.path())} +
                    options);
        p.waitForFinished(30000);
        fingerprint = p.readAllStandardOutput().trimmed().toStdString();
    }
    QString ca() const { return QString::fromStdString(dir.file("ca.pem")); }
    QString cert() const { return QString::fromStdString(dir.file("cert.pem")); }
    QString key() const { return QString::fromStdString(dir.file("key.pem")); }
    QStringList serverOptions() const { return {"--tls-cert", cert(), "--tls-key", key()}; }
};

bool vsftpdUsable() { return geteuid() == 0 && QFile::exists("/usr/sbin/vsftpd"); }

struct CliTls : ::testing::Test {
    kivtest::ScratchDir appDir, root, local;
    Certificate certificate;

    void SetUp() override
    {
        ASSERT_EQ(certificate.fingerprint.rfind("SHA256:", 0), 0u) << certificate.fingerprint;
        kivtest::writeFile(root.file("a.txt"), "hello over TLS");
    }

    CliRun run(const QStringList& args, const kivtest::CliExtras& extras = {})
    {
        return kivtest::runCli(appDir.path(), args, local.path(), extras);
    }

    std::unique_ptr<kivtest::ServerProcess> startVsftpd(const QStringList& extra)
    {
        fs::permissions(appDir.path(), fs::perms::all);
        return std::make_unique<kivtest::ServerProcess>(
            QStringLiteral("/usr/bin/python3"),
            QStringList{QString::fromStdString(kivtest::testsPath("servers/vsftpd_server.py")), "--root",
                        QString::fromStdString(root.path())} +
                certificate.serverOptions() + extra);
    }

    std::unique_ptr<kivtest::ServerProcess> startTlsPyFtpd(const QStringList& extra = {})
    {
        return kivtest::startPyFtpd(root.path(), certificate.serverOptions() + extra);
    }
};

// ---------------------------------------------------------------- vsftpd

struct VsftpdTls : CliTls, ::testing::WithParamInterface<const char*> {};

// One session with 50 uploads (and the listings between them): vsftpd
// refuses every data connection that does not resume the control
// connection's session, and each must have resumed it.
TEST_P(VsftpdTls, FiftyDataConnectionsOfOneSessionAllResume)
{
    if (!vsftpdUsable())
        GTEST_SKIP() << "vsftpd needs root and /usr/sbin/vsftpd";
    const bool tls12 = std::string(GetParam()) == "TLSv1.2";
    auto server = startVsftpd(tls12 ? QStringList{"--tls-required", "--tls12"} : QStringList{"--tls-required"});
    ASSERT_TRUE(server->started()) << server->output();
    QStringList puts;
    for (int i = 0; i < 50; ++i) {
        const std::string name = local.file("f" + std::to_string(i) + ".bin");
        kivtest::writeFile(name, std::string(1000 + i * 997, static_cast<char>('a' + i % 26)));
        puts << QString::fromStdString(name);
    }
    const QString url = QString("ftp://127.0.0.1:%1/upload/").arg(server->port());
    const CliRun r = run(QStringList{"--ftps", "--ca-file", certificate.ca(), "--put"} + puts + QStringList{url});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("AUTH TLS"), std::string::npos);
    EXPECT_NE(r.err.find(std::string("Encrypted connection: ") + GetParam()), std::string::npos) << r.err;
    const int connections = count(r.err, "TLS data connection: ");
    EXPECT_GE(connections, 50);
    EXPECT_EQ(count(r.err, "session resumed"), connections);
    EXPECT_EQ(count(r.err, "NOT resumed"), 0);
    EXPECT_EQ(r.err.find("CCC"), std::string::npos);
    for (int i = 0; i < 50; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        EXPECT_EQ(kivtest::readFile(root.file("upload/" + name)), kivtest::readFile(local.file(name))) << name;
    }
    // The session file keeps the same account, line by line.
    const std::string log = kivtest::readFile(appDir.file("session.log"));
    EXPECT_EQ(count(log, "session resumed"), connections);

    // Downloads and a resumed download, passive and active.
    for (const char* mode : {"--passive", "--active"}) {
        fs::remove(local.file("f7.bin"));
        const CliRun got = run({mode, "--ftps", "--ca-file", certificate.ca(),
                                QString("ftp://127.0.0.1:%1/upload/f7.bin").arg(server->port())});
        ASSERT_EQ(got.exitCode, 0) << mode << got.err;
        EXPECT_EQ(kivtest::readFile(local.file("f7.bin")), kivtest::readFile(root.file("upload/f7.bin")));
        EXPECT_EQ(count(got.err, "NOT resumed"), 0) << got.err;
    }
    kivtest::writeFile(local.file("f9.bin"), kivtest::readFile(root.file("upload/f9.bin")).substr(0, 3000));
    const CliRun resumed = run({"--resume", "--ftps", "--ca-file", certificate.ca(),
                                QString("ftp://127.0.0.1:%1/upload/f9.bin").arg(server->port())});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("REST 3000"), std::string::npos) << resumed.err;
    EXPECT_EQ(kivtest::readFile(local.file("f9.bin")), kivtest::readFile(root.file("upload/f9.bin")));
}

INSTANTIATE_TEST_SUITE_P(Versions, VsftpdTls, ::testing::Values("TLSv1.3", "TLSv1.2"));

TEST_F(CliTls, ActiveUploadAndListingOverTls)
{
    if (!vsftpdUsable())
        GTEST_SKIP() << "vsftpd needs root and /usr/sbin/vsftpd";
    auto server = startVsftpd({"--tls-required"});
    ASSERT_TRUE(server->started()) << server->output();
    kivtest::writeFile(local.file("up.bin"), std::string(300000, 'u'));
    const CliRun r = run({"--active", "--ftps", "--ca-file", certificate.ca(), "--put",
                          QString::fromStdString(local.file("up.bin")),
                          QString("ftp://127.0.0.1:%1/upload/").arg(server->port())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("PORT 127,0,0,1"), std::string::npos) << r.err;
    EXPECT_EQ(kivtest::readFile(root.file("upload/up.bin")), std::string(300000, 'u'));
    EXPECT_GE(count(r.err, "session resumed"), 1);
}

TEST_F(CliTls, ImplicitTlsFromTheFirstByte)
{
    if (!vsftpdUsable())
        GTEST_SKIP() << "vsftpd needs root and /usr/sbin/vsftpd";
    auto server = startVsftpd({"--tls-required", "--implicit"});
    ASSERT_TRUE(server->started()) << server->output();
    for (const QString& how : {QString("--ftps-implicit"), QString()}) {
        const QString scheme = how.isEmpty() ? "ftps" : "ftp";
        QStringList args{"--ca-file", certificate.ca(), "--ls",
                         QString("%1://127.0.0.1:%2/").arg(scheme).arg(server->port())};
        if (!how.isEmpty())
            args.prepend(how);
        const CliRun r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("AUTH TLS"), std::string::npos);
        EXPECT_NE(r.err.find("Encrypted connection: TLSv1.3"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("a.txt"), std::string::npos);
    }
}

// ---------------------------------------------------------------- choices × servers

struct ChoiceCase {
    const char* option;
    const char* server;  // "requires", "offers", "lacks"
    int exitCode;
    bool encrypted;
};

struct TlsChoices : CliTls, ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(TlsChoices, EachChoiceAgainstEachKindOfServer)
{
    const ChoiceCase c = GetParam();
    const std::string server(c.server);
    QStringList extra;
    std::unique_ptr<kivtest::ServerProcess> ftpd =
        server == "lacks" ? kivtest::startPyFtpd(root.path())
                          : startTlsPyFtpd(server == "requires" ? QStringList{"--tls-required"} : QStringList{});
    ASSERT_TRUE(ftpd->started()) << ftpd->output();
    const CliRun r = run({c.option, "--ca-file", certificate.ca(), "--retries", "0", "--timeout", "10", "--ls",
                          QString("ftp://user:pass@127.0.0.1:%1/").arg(ftpd->port())});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.err.find("Encrypted connection: TLSv1.3") != std::string::npos, c.encrypted) << r.err;
    if (c.exitCode == 0)
        EXPECT_NE(r.out.find("a.txt"), std::string::npos);
    const std::string option(c.option);
    if (option == "--ftps" || option == "--ftps-implicit") {
        // A password never goes out in clear to a site that asked for TLS.
        if (!c.encrypted)
            EXPECT_EQ(r.err.find("Command : USER"), std::string::npos) << r.err;
    }
    if (option == "--no-tls")
        EXPECT_EQ(r.err.find("AUTH TLS"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, TlsChoices,
    ::testing::Values(ChoiceCase{"--ftps", "requires", 0, true}, ChoiceCase{"--ftps", "offers", 0, true},
                      ChoiceCase{"--ftps", "lacks", 1, false},
                      ChoiceCase{"--tls-if-available", "requires", 0, true},
                      ChoiceCase{"--tls-if-available", "offers", 0, true},
                      ChoiceCase{"--tls-if-available", "lacks", 0, false},
                      ChoiceCase{"--no-tls", "requires", 1, false}, ChoiceCase{"--no-tls", "offers", 0, false},
                      ChoiceCase{"--no-tls", "lacks", 0, false},
                      ChoiceCase{"--ftps-implicit", "requires", 1, false},
                      ChoiceCase{"--ftps-implicit", "offers", 1, false},
                      ChoiceCase{"--ftps-implicit", "lacks", 1, false}),
    [](const auto& info) {
        std::string n = std::string(info.param.option + 2) + "_" + info.param.server;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

// ---------------------------------------------------------------- pyftpdlib

TEST_F(CliTls, PyftpdlibListingDownloadAndUpload)
{
    auto ftpd = startTlsPyFtpd({"--tls-required"});
    ASSERT_TRUE(ftpd->started()) << ftpd->output();
    const QString base = QString("ftp://user:pass@127.0.0.1:%1/").arg(ftpd->port());
    const CliRun got = run({"--ftps", "--ca-file", certificate.ca(), base + "a.txt"});
    ASSERT_EQ(got.exitCode, 0) << got.err;
    EXPECT_EQ(kivtest::readFile(local.file("a.txt")), "hello over TLS");
    EXPECT_NE(got.err.find("Command : PBSZ 0"), std::string::npos);
    EXPECT_NE(got.err.find("Command : PROT P"), std::string::npos);
    kivtest::writeFile(local.file("up.txt"), "up over TLS");
    const CliRun put =
        run({"--ftps", "--ca-file", certificate.ca(), "--put", QString::fromStdString(local.file("up.txt")), base});
    ASSERT_EQ(put.exitCode, 0) << put.err;
    EXPECT_EQ(kivtest::readFile(root.file("up.txt")), "up over TLS");
}

// The server sends every byte and then drops the connection without its
// close_notify: nobody can tell that from a cut, so it is no success.
TEST_F(CliTls, DataConnectionCutWithoutCloseNotifyFails)
{
    kivtest::writeFile(root.file("cut.bin"), std::string(100000, 'c'));
    auto ftpd = startTlsPyFtpd({"--tls-cut-data", "cut.bin"});
    ASSERT_TRUE(ftpd->started()) << ftpd->output();
    const CliRun r = run({"--ftps", "--ca-file", certificate.ca(), "--retry-pause", "10",
                          QString("ftp://user:pass@127.0.0.1:%1/cut.bin").arg(ftpd->port())});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("ended without TLS close_notify"), std::string::npos) << r.err;
    // The same server's other files end properly.
    const CliRun fine =
        run({"--ftps", "--ca-file", certificate.ca(), QString("ftp://user:pass@127.0.0.1:%1/a.txt").arg(ftpd->port())});
    EXPECT_EQ(fine.exitCode, 0) << fine.err;
    EXPECT_EQ(fine.err.find("close_notify"), std::string::npos) << fine.err;
}

TEST_F(CliTls, Socks5CarriesTheEncryptedConnections)
{
    auto ftpd = startTlsPyFtpd({"--tls-required"});
    ASSERT_TRUE(ftpd->started()) << ftpd->output();
    auto socks = kivtest::startSocksServer();
    ASSERT_TRUE(socks->started()) << socks->output();
    const QString proxy = QString("127.0.0.1:%1").arg(socks->port());
    const CliRun r = run({"--socks5", proxy, "--ftps", "--ca-file", certificate.ca(), "--ls",
                          QString("ftp://user:pass@127.0.0.1:%1/").arg(ftpd->port())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("a.txt"), std::string::npos);
    EXPECT_NE(r.err.find("Encrypted connection: TLSv1.3"), std::string::npos);
    EXPECT_EQ(kivtest::socksConnectionsCarried(*socks), 2);
    EXPECT_EQ(count(r.err, "session resumed"), 1) << r.err;
}

// ---------------------------------------------------------------- certificates

struct CertificateCase {
    const char* what;
    QStringList makeOptions;
    bool withCa;     // the test CA is trusted (--ca-file)
    const char* reason;
};

struct UnknownCertificates : ::testing::TestWithParam<CertificateCase> {};

// Without a terminal the console refuses, names the fingerprint and the
// option to pass, and never falls back to plain; with --trust it connects.
TEST_P(UnknownCertificates, RefusedWithoutTerminalAcceptedWithTrust)
{
    const CertificateCase c = GetParam();
    kivtest::ScratchDir appDir, root, local;
    kivtest::writeFile(root.file("a.txt"), "x");
    Certificate certificate(c.makeOptions);
    auto ftpd = kivtest::startPyFtpd(root.path(), certificate.serverOptions());
    ASSERT_TRUE(ftpd->started()) << ftpd->output();
    QStringList args{"--retries", "2", "--ls", QString("ftp://127.0.0.1:%1/").arg(ftpd->port())};
    if (c.withCa)
        args = QStringList{"--ca-file", certificate.ca()} + args;
    const CliRun refused = kivtest::runCli(appDir.path(), args, local.path());
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find(c.reason), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--trust " + certificate.fingerprint), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("USER"), std::string::npos) << "nothing goes out in plain: " << refused.err;
    EXPECT_EQ(count(refused.err, "SHA-256 fingerprint"), 1) << "asked once, not at every retry";

    const CliRun trusted = kivtest::runCli(
        appDir.path(), QStringList{"--trust", QString::fromStdString(certificate.fingerprint)} + args, local.path());
    EXPECT_EQ(trusted.exitCode, 0) << trusted.err;
    EXPECT_NE(trusted.out.find("a.txt"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnknownCertificates,
    ::testing::Values(CertificateCase{"unknown", {}, false, "unable to get local issuer certificate"},
                      CertificateCase{"other name", {"--name", "other.example"}, true, "address mismatch"},
                      CertificateCase{"expired", {"--expired"}, true, "certificate has expired"}),
    [](const auto& info) {
        std::string n = info.param.what;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// Trusted always at the terminal: stored privately for that host and port,
// used without asking the next time, and a changed certificate afterwards is
// refused loudly with both fingerprints.
TEST_F(CliTls, TrustAlwaysThenTheCertificateChanges)
{
    auto ftpd = startTlsPyFtpd();
    ASSERT_TRUE(ftpd->started()) << ftpd->output();
    const QString url = QString("ftp://127.0.0.1:%1/").arg(ftpd->port());
    const QString helper = QString::fromStdString(kivtest::testsPath("cli/in_terminal.py"));
    const CliRun asked = run({"--ls", url}, {.wrapper = {"/usr/bin/python3", helper, "a", "[N]o? ", "--"}});
    ASSERT_EQ(asked.exitCode, 0) << asked.out << asked.err;
    EXPECT_NE(asked.out.find("SHA-256 fingerprint: " + certificate.fingerprint), std::string::npos) << asked.out;
    const std::string store = appDir.file("tls-certificates.txt");
    ASSERT_TRUE(fs::exists(store));
    EXPECT_EQ(fs::status(store).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(kivtest::readFile(store).find(certificate.fingerprint), std::string::npos);

    const CliRun again = run({"--ls", url});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err.find("SHA-256 fingerprint"), std::string::npos) << "not asked again";

    // A host and port trusted with one certificate now show another (a
    // server on a fresh port; the store says what was trusted there).
    ftpd.reset();
    Certificate other;
    auto changed = startTlsPyFtpd();
    ASSERT_TRUE(changed->started());
    const std::string port = std::to_string(changed->port());
    kivtest::writeFile(store, "127.0.0.1\t" + port + "\t" + other.fingerprint + "\n");
    const CliRun refused = run({"--retries", "2", "--ls", QString::fromStdString("ftp://127.0.0.1:" + port + "/")});
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find("CHANGED"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(other.fingerprint), std::string::npos);
    EXPECT_NE(refused.err.find(certificate.fingerprint), std::string::npos);
    EXPECT_EQ(refused.err.find("USER"), std::string::npos);
}

// ---------------------------------------------------------------- downgrade

TEST_F(CliTls, HostRememberedAsTlsThatRefusesAuthTlsIsRefused)
{
    auto tls = startTlsPyFtpd();
    ASSERT_TRUE(tls->started());
    const CliRun first = run({"--ca-file", certificate.ca(), "--ls", QString("ftp://127.0.0.1:%1/").arg(tls->port())});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string hosts = appDir.file("tls-hosts.txt");
    ASSERT_TRUE(fs::exists(hosts));
    EXPECT_EQ(fs::status(hosts).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(kivtest::readFile(hosts).find("127.0.0.1\t" + std::to_string(tls->port())), std::string::npos);

    // A plain server (AUTH TLS answered with 500) where the TLS one was.
    auto plain = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(plain->started());
    kivtest::writeFile(hosts, "127.0.0.1\t" + std::to_string(plain->port()) + "\n");
    const QString url = QString("ftp://user:pass@127.0.0.1:%1/").arg(plain->port());
    const CliRun refused = run({"--retries", "2", "--ls", url});
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find("completed TLS before"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("Command : USER"), std::string::npos) << refused.err;
    EXPECT_EQ(count(refused.err, "Command : AUTH TLS"), 1) << "no retry: " << refused.err;

    const CliRun plainChosen = run({"--no-tls", "--ls", url});
    EXPECT_EQ(plainChosen.exitCode, 0) << plainChosen.err;
    EXPECT_NE(plainChosen.out.find("a.txt"), std::string::npos);
}

}  // namespace
