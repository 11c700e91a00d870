// The FTP client through a real SOCKS5 server (Debian's microsocks) to
// pyftpdlib: a listing and 50 MiB each way, byte-identical, every data
// connection through the proxy; and a proxy that refuses the password.
#include "FtpTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

using namespace kiv;
using namespace ftptest;
using kivtest::ScratchDir;

namespace {

// Fills whole 4-byte words from a seeded mt19937, so the same seed always gives the same content;
// if n is not a multiple of 4, the trailing bytes stay zero, and the 50 MiB used here is a
// multiple of 4.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const std::uint32_t v = gen();
        std::memcpy(&s[i], &v, 4);
    }
    return s;
}

// On a mismatch, reports both sizes and the first differing index instead of printing megabytes of
// data; for got "abcX" and want "abcd" the difference is at 3.
testing::AssertionResult Same(const std::string& got, const std::string& want)
{
    if (got == want)
        return testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    return testing::AssertionFailure() << "sizes " << got.size() << " / " << want.size() << ", first difference at "
                                       << i;
}

// Returns the new Done record's error, or -1 if none arrives within ms; the 120-second default
// leaves room for the 50 MiB transfers.
int RunRequest(RecordingClient& r, void (TCustomFtpCli::*op)(), int ms = 120000)
{
    const size_t before = r.done.size();
    r.call(op);
    if (!r.waitDone(before + 1, ms))
        return -1;
    return r.done.back().error;
}

// Empty user and password strings are used for the proxy that asks for no login.
void AimAtProxy(RecordingClient& r, int socksPort, const std::string& user, const std::string& password)
{
    r.ftp.SetConnectionType(ftpSocks5);
    r.ftp.SetSocksServer("127.0.0.1");
    r.ftp.SetSocksPort(std::to_string(socksPort));
    r.ftp.SetSocksUserCode(user);
    r.ftp.SetSocksPassword(password);
}

}  // namespace

// With and without the proxy's user/password authentication.
class FtpSocksTransfer : public testing::TestWithParam<bool> {};

TEST_P(FtpSocksTransfer, ListingAndBigTransfersThroughTheProxy)
{
    // true makes the proxy demand a user name and password; false runs it without authentication.
    const bool login = GetParam();
    ScratchDir root, local;
    const std::string content = RandomBytes(50u * 1024 * 1024, 11);
    kivtest::writeFile(root.file("big.bin"), content);
    auto ftpd = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(ftpd->started());
    auto socks = login ? kivtest::startSocksServer("proxyuser", "proxypass") : kivtest::startSocksServer();
    ASSERT_TRUE(socks->started()) << socks->output();

    RecordingClient r;
    AimAtProxy(r, socks->port(), login ? "proxyuser" : "", login ? "proxypass" : "");
    // SetPassive(false) does not take effect while a SOCKS proxy is set; Passive() still reports
    // true.
    r.ftp.SetPassive(false);
    EXPECT_TRUE(r.ftp.Passive());  // a proxy carries passive data connections only
    ASSERT_TRUE(r.login(ftpd->port(), "user", "pass")) << r.ftp.LastResponse();
    // Right after login, the proxy has carried one connection: the control connection.
    EXPECT_EQ(kivtest::socksConnectionsCarried(*socks), 1);
    ASSERT_EQ(RunRequest(r, &TCustomFtpCli::TypeBinary), 0);

    // With DisplayFileFlag on, the listing is checked through r.pieces for the file name.
    r.ftp.DisplayFileFlag = true;
    r.ftp.HostFileName = "";
    ASSERT_EQ(RunRequest(r, &TCustomFtpCli::Dir), 0) << r.ftp.LastResponse();
    bool listed = false;
    for (const auto& p : r.pieces)
        listed |= p.find("big.bin") != std::string::npos;
    EXPECT_TRUE(listed);
    r.ftp.DisplayFileFlag = false;

    r.ftp.HostFileName = "big.bin";
    r.ftp.LocalFileName = local.file("big.bin");
    ASSERT_EQ(RunRequest(r, &TCustomFtpCli::Get), 0) << r.ftp.LastResponse();
    EXPECT_TRUE(Same(kivtest::readFile(local.file("big.bin")), content));

    r.ftp.HostFileName = "up.bin";
    // Put sends the local file left by Get, so the upload must match the original content too.
    ASSERT_EQ(RunRequest(r, &TCustomFtpCli::Put), 0) << r.ftp.LastResponse();
    EXPECT_TRUE(Same(kivtest::readFile(root.file("up.bin")), content));

    // The control connection and each of the three data connections.
    EXPECT_EQ(kivtest::socksConnectionsCarried(*socks), 4) << socks->output();

    // The sockets forgot the proxy when they closed; the client did not.
    ASSERT_EQ(RunRequest(r, &TCustomFtpCli::Quit, 10000), 0);
    // A second login goes through the proxy again: one control connection plus the Dir data
    // connection raise the count from 4 to 6.
    ASSERT_TRUE(r.login(ftpd->port(), "user", "pass")) << r.ftp.LastResponse();
    r.ftp.DisplayFileFlag = true;
    r.ftp.HostFileName = "";
    ASSERT_EQ(RunRequest(r, &TCustomFtpCli::Dir), 0);
    EXPECT_EQ(kivtest::socksConnectionsCarried(*socks), 6);
    EXPECT_EQ(r.ftp.SocksServer(), "127.0.0.1");
}

// The instances are named after the parameter: UserPassword for true, NoLogin for false.
INSTANTIATE_TEST_SUITE_P(Proxy, FtpSocksTransfer, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "UserPassword" : "NoLogin"; });

// Each SOCKS connection type speaks its own version to the proxy; a proxy
// that hangs up at once ends the open with an error.
TEST(FtpSocks, ConnectionTypeChoosesTheVersion)
{
    // firstBytes is the exact prefix the client must send to the proxy for each connection type.
    struct Case {
        TFtpConnectionType type;
        std::string firstBytes;
    };
    const Case cases[] = {
        {ftpSocks4, std::string("\x04\x01\x00\x15\x7f\x00\x00\x01sam\0", 12)},
        {ftpSocks4A, std::string("\x04\x01\x00\x15\x00\x00\x00\x01sam\0", 12)},
        {ftpSocks5, std::string("\x05\x01\x02", 3)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.type));
        // A bare listener stands in for the proxy, so the test can read the raw bytes the client
        // sends and then hang up.
        QTcpServer proxy;
        ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
        RecordingClient r;
        r.ftp.SetConnectionType(k.type);
        r.ftp.SetSocksServer("127.0.0.1");
        r.ftp.SetSocksPort(std::to_string(proxy.serverPort()));
        r.ftp.SetSocksUserCode("sam");
        // Port 21 is the FTP target handed to the proxy; no connection to it is ever made.
        r.setLogin(21, "user", "pass");
        r.call(&TCustomFtpCli::Open);
        ASSERT_TRUE(kivtest::waitUntil([&] { return proxy.hasPendingConnections(); }, 5000));
        std::unique_ptr<QTcpSocket> peer(proxy.nextPendingConnection());
        std::string got;
        // Reads until at least as many bytes as expected have arrived, or five seconds pass; only
        // that prefix is compared.
        kivtest::waitUntil([&] {
            got += peer->readAll().toStdString();
            return got.size() >= k.firstBytes.size();
        }, 5000);
        EXPECT_EQ(got.substr(0, k.firstBytes.size()), k.firstBytes);
        // Hanging up before the proxy answers must end the Open with an error and leave the client
        // idle and disconnected.
        peer->close();
        ASSERT_TRUE(r.waitDone());
        EXPECT_NE(r.done[0].error, 0);
        EXPECT_FALSE(r.ftp.Connected());
        EXPECT_EQ(r.ftp.State(), fsReady);
    }
}

// Proxy authentication fails: Done carries SOCKS error 20015, the refusal is shown without the
// wrong password, and the proxy carries no connection.
TEST(FtpSocks, ProxyRefusesThePassword)
{
    ScratchDir root;
    auto ftpd = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(ftpd->started());
    auto socks = kivtest::startSocksServer("proxyuser", "proxypass");
    ASSERT_TRUE(socks->started()) << socks->output();

    RecordingClient r;
    AimAtProxy(r, socks->port(), "proxyuser", "wrong");
    r.setLogin(ftpd->port(), "user", "pass");
    r.call(&TCustomFtpCli::Connect);
    ASSERT_TRUE(r.waitDone());
    EXPECT_EQ(r.done[0].error, 20015);
    EXPECT_EQ(r.ftp.LastResponse(), "500 socks authentication failed (SOCKS error #20015)");
    EXPECT_FALSE(r.ftp.Connected());
    EXPECT_EQ(r.ftp.State(), fsReady);
    bool shown = false;
    for (const auto& line : r.display) {
        shown |= line.find("socks authentication failed") != std::string::npos;
        EXPECT_EQ(line.find("wrong"), std::string::npos) << line;  // the proxy password never shows
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(kivtest::socksConnectionsCarried(*socks), 0);

    // Direct again: the proxy is out of the way at once.
    r.ftp.SetConnectionType(ftpDirect);
    ASSERT_TRUE(r.login(ftpd->port(), "user", "pass")) << r.ftp.LastResponse();
    EXPECT_EQ(kivtest::socksConnectionsCarried(*socks), 0);
}
