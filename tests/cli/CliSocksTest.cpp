// kivftp-cli through a SOCKS5 proxy (Debian's microsocks) to pyftpdlib: the
// listing, a download and an upload, every connection counted at the proxy;
// a refused proxy password; and the option's own checks.
#include "CliRunner.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using kivtest::CliRun;

struct CliSocks : ::testing::Test {
    kivtest::ScratchDir appDir, root, local;
    std::unique_ptr<kivtest::ServerProcess> ftpd;
    std::unique_ptr<kivtest::ServerProcess> socks;

    void SetUp() override
    {
        kivtest::writeFile(root.file("a.txt"), "hello through a proxy");
        ftpd = kivtest::startPyFtpd(root.path());
        ASSERT_TRUE(ftpd->started());
        socks = kivtest::startSocksServer("proxyuser", "proxypass");
        ASSERT_TRUE(socks->started()) << socks->output();
    }

    std::string address(const std::string& path) const
    {
        return "ftp://user:pass@127.0.0.1:" + std::to_string(ftpd->port()) + path;
    }

    QString proxy(const std::string& password) const
    {
        return QString::fromStdString("proxyuser:" + password + "@127.0.0.1:" + std::to_string(socks->port()));
    }

    CliRun run(const QStringList& args) { return kivtest::runCli(appDir.path(), args, local.path()); }
};

}  // namespace

TEST_F(CliSocks, ListingDownloadAndUploadGoThroughTheProxy)
{
    CliRun listed = run({"--socks5", proxy("proxypass"), "--ls", QString::fromStdString(address("/"))});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("a.txt"), std::string::npos) << listed.out;
    EXPECT_EQ(kivtest::socksConnectionsCarried(*socks), 2);  // control and the listing's data
    EXPECT_EQ(listed.err.find("proxypass"), std::string::npos);

    CliRun got = run({"--socks5", proxy("proxypass"), "--overwrite", QString::fromStdString(address("/a.txt"))});
    ASSERT_EQ(got.exitCode, 0) << got.err;
    EXPECT_EQ(kivtest::readFile(local.file("a.txt")), "hello through a proxy");

    kivtest::writeFile(local.file("up.txt"), "going up");
    CliRun put = run({"--socks5", proxy("proxypass"), "--put", QString::fromStdString(local.file("up.txt")),
                      QString::fromStdString(address("/"))});
    ASSERT_EQ(put.exitCode, 0) << put.err;
    EXPECT_EQ(kivtest::readFile(root.file("up.txt")), "going up");
    // Not one connection went around the proxy: every session's control
    // connection and each of its data connections are counted there.
    const int carried = kivtest::socksConnectionsCarried(*socks);
    EXPECT_GE(carried, 2 + 2 + 2) << socks->output();
    const std::string log = listed.err + got.err + put.err;
    int dataConnections = 0;
    for (std::size_t at = log.find("227 Entering"); at != std::string::npos; at = log.find("227 Entering", at + 1))
        ++dataConnections;
    EXPECT_EQ(carried, 3 + dataConnections) << log;
}

TEST_F(CliSocks, RefusedProxyPasswordFailsTheConnection)
{
    CliRun r = run({"--socks5", proxy("wrongpass"), "--retries", "0", "--ls",
                    QString::fromStdString(address("/"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("socks authentication failed"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wrongpass"), std::string::npos) << r.err;
    const std::string sessionLog = kivtest::readFile(appDir.file("session.log"));
    EXPECT_NE(sessionLog.find("socks authentication failed"), std::string::npos);
    EXPECT_EQ(sessionLog.find("wrongpass"), std::string::npos);
    EXPECT_EQ(kivtest::socksConnectionsCarried(*socks), 0);
}

TEST(CliSocksOption, MalformedValuesAreRefused)
{
    kivtest::ScratchDir appDir;
    for (const char* bad : {"", "host:0", "host:99999", "host:port", "[::1", "user@:1080"}) {
        SCOPED_TRACE(bad);
        CliRun r = kivtest::runCli(appDir.path(), {"--socks5", bad, "ftp://127.0.0.1/"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("--socks5 needs"), std::string::npos) << r.err;
    }
}

// An IPv6 server through the proxy: the data connections use EPSV, which
// carries no IPv4 address; the proxy may itself have an IPv6 address, written
// in brackets.
TEST_F(CliSocks, IPv6ServerAndIPv6ProxyUseEPSV)
{
    auto ftpd6 = kivtest::startPyFtpd(root.path(), {"--ipv6"});
    ASSERT_TRUE(ftpd6->started()) << ftpd6->output();
    kivtest::ServerProcess socks6(QStringLiteral("/usr/bin/python3"),
                                  QStringList{QString::fromStdString(kivtest::testsPath("servers/socks_server.py")),
                                              "--listen", "::1"});
    ASSERT_TRUE(socks6.started()) << socks6.output();
    const QString target = QString::fromStdString("ftp://user:pass@[::1]:" + std::to_string(ftpd6->port()) + "/a.txt");
    const struct {
        const char* what;
        QString proxy;
    } cases[] = {
        {"an IPv4 proxy", QString::fromStdString("proxyuser:proxypass@127.0.0.1:" + std::to_string(socks->port()))},
        {"a bracketed IPv6 proxy", QString::fromStdString("[::1]:" + std::to_string(socks6.port()))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(local.file("a.txt")));
        const CliRun r = run({"--socks5", c.proxy, target});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("Command : EPSV"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Command : PASV"), std::string::npos) << r.err;
        EXPECT_EQ(kivtest::readFile(local.file("a.txt")), "hello through a proxy");
    }
    EXPECT_GE(kivtest::socksConnectionsCarried(socks6), 2) << socks6.output();
}

// A connection that fails at or behind the proxy says which: the proxy that
// refused, the proxy that hung up during its handshake, or a SOCKS4 proxy
// asked for an IPv6 address, which its request cannot carry.
TEST_F(CliSocks, FailuresNameTheProxyOrWhatItCouldNotReach)
{
    const std::string script = appDir.file("hangup.json");
    kivtest::writeFile(script, R"({"greeting": [{"close": true}], "commands": []})");
    kivtest::ServerProcess hangup(QStringLiteral("/usr/bin/python3"),
                                  QStringList{QString::fromStdString(kivtest::testsPath("servers/scripted_server.py")),
                                              "--script", QString::fromStdString(script)});
    ASSERT_TRUE(hangup.started());
    int unused = 0;
    {
        kivtest::ServerProcess probe(QStringLiteral("/usr/bin/python3"),
                                     QStringList{QString::fromStdString(kivtest::testsPath("servers/scripted_server.py")),
                                                 "--script", QString::fromStdString(script)});
        ASSERT_TRUE(probe.started());
        unused = probe.port();
    }  // stopped: nothing listens there any more
    const std::string ftp6 = "ftp://user:pass@[::1]:" + std::to_string(ftpd->port()) + "/";
    const struct {
        const char* what;
        QStringList args;
        std::string said;
    } cases[] = {
        {"the proxy refuses", {"--socks5", QString::fromStdString("127.0.0.1:" + std::to_string(unused)),
                               QString::fromStdString(address("/"))},
         "kivftp-cli: could not connect to the SOCKS proxy 127.0.0.1:" + std::to_string(unused) +
             ": connection refused\n"},
        {"the proxy hangs up", {"--socks5", QString::fromStdString("127.0.0.1:" + std::to_string(hangup.port())),
                                QString::fromStdString(address("/"))},
         "kivftp-cli: could not reach 127.0.0.1:" + std::to_string(ftpd->port()) + " through the SOCKS proxy 127.0.0.1:" +
             std::to_string(hangup.port()) + ": connection closed by the socks server\n"},
        {"SOCKS4 and IPv6", {"--socks4", QString::fromStdString("127.0.0.1:" + std::to_string(socks->port())),
                             QString::fromStdString(ftp6)},
         "SOCKS4 cannot reach IPv6 addresses (use SOCKS5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = run(QStringList{"-q", "--retries", "0"} + c.args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Winsock error #20017"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("roken pipe"), std::string::npos) << r.err;
    }
}
