// The socket's SOCKS 4, 4A and 5 negotiation. A LoopbackPeer plays the proxy
// byte by byte for replies that real proxies never send (errors of every
// kind, replies cut into single bytes, garbage); Debian's microsocks is the
// real SOCKS5 server, with and without user/password.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackPeer.h"
#include "ServerProcess.h"
#include "TestSupport.h"
#include "transport/WSocket.h"

using kivtest::pumpEvents;
using kivtest::waitUntil;

namespace {

// Each int is narrowed to one char, so values up to 0xFF give the byte of the same value in
// protocol strings.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

// Whole hands a reply to the socket in a single write; ByteByByte writes each byte on its own and
// pumps events in between.
enum class Delivery { Whole, ByteByByte };

// A socket aimed at a destination through the LoopbackPeer `proxy`, with
// every event of it recorded in order.
class SocksClient {
public:
    SocksClient(LoopbackPeer& proxy, const std::string& level, const std::string& dest = "files.example.test",
                const std::string& destPort = "2121")
        : proxy_(proxy)
    {
        socket.OnSessionConnected = [this](TCustomWSocket*, uint16_t e) { events.push_back("connected " + std::to_string(e)); };
        socket.OnSessionClosed = [this](TCustomWSocket*, uint16_t e) { events.push_back("closed " + std::to_string(e)); };
        socket.OnSocksConnected = [this](TCustomWSocket*, uint16_t e) { events.push_back("proxy " + std::to_string(e)); };
        socket.OnSocksError = [this](TCustomWSocket*, int e, const std::string& m) {
            events.push_back("socks error " + std::to_string(e) + " " + m);
        };
        socket.OnSocksAuthState = [this](TCustomWSocket*, TSocksAuthState s) { events.push_back("auth " + std::to_string(s)); };
        // Bytes the socket hands to the user after negotiation land in data, up to 4096 per
        // notification.
        socket.OnDataAvailable = [this](TCustomWSocket* s, uint16_t) {
            char buf[4096];
            const int n = s->Receive(buf, sizeof buf);
            if (n > 0)
                data.append(buf, static_cast<size_t>(n));
        };
        socket.SetAddr(dest);
        socket.SetPort(destPort);
        socket.SetSocksServer("127.0.0.1");
        socket.SetSocksPort(std::to_string(proxy.port()));
        socket.SetSocksLevel(level);
    }

    // Connects and waits until the proxy has the connection.
    bool connect()
    {
        socket.Connect();
        // Success needs both sides: the peer has accepted, and the socket reports wsConnected.
        return waitUntil([&] { return proxy_.tryAccept() && socket.State() == wsConnected; });
    }

    // Waits until the proxy has received `n` bytes in all; returns the new ones.
    std::string expectFromClient(size_t n)
    {
        // seen_ marks what earlier calls already returned. On timeout the wait gives up quietly
        // and returns whatever did arrive, so the caller's comparison shows the shortfall.
        waitUntil([&] {
            proxy_.readAvailable();
            return proxy_.received().size() >= seen_ + n;
        }, 5000);
        // Returns all new bytes, which may be more than n.
        const std::string got = proxy_.received().substr(seen_);
        seen_ = proxy_.received().size();
        return got;
    }

    void reply(const std::string& bytes, Delivery how = Delivery::Whole)
    {
        if (how == Delivery::Whole) {
            proxy_.sendAll(bytes);
            // The pause gives the socket time to read and act on the reply before the test checks
            // events.
            pumpEvents(30);
            return;
        }
        for (char c : bytes) {
            proxy_.sendAll(std::string(1, c));
            pumpEvents(5);  // each byte its own notification
        }
        // A final pause lets the socket act on the last byte.
        pumpEvents(20);
    }

    bool has(const std::string& event) const
    {
        for (const auto& e : events)
            if (e == event)
                return true;
        return false;
    }

    TWSocket socket;
    std::vector<std::string> events;
    std::string data;

private:
    LoopbackPeer& proxy_;
    size_t seen_ = 0;
};

// 127.0.0.1:2121 as the SOCKS5 request ends.
const std::string kPort2121 = bytes({0x08, 0x49});

// Five header bytes ending in the name length, then the name, then the two port bytes; for
// "files.example.test" that is 5 + 18 + 2 = 25 bytes, the count the tests wait for.
std::string socks5Request(const std::string& name)
{
    return bytes({5, 1, 0, 3, static_cast<int>(name.size())}) + name + kPort2121;
}

}  // namespace

// The whole SOCKS5 exchange, once in one piece per message and once with
// every reply cut into single bytes; the bytes the destination sends right
// behind the reply reach the user's first Receive.
TEST(SocksTest, Socks5NegotiationWholeAndByteByByte)
{
    // The same exchange runs twice, with a fresh proxy and socket each time, and differs only in
    // how replies are cut.
    for (Delivery how : {Delivery::Whole, Delivery::ByteByByte}) {
        SCOPED_TRACE(how == Delivery::Whole ? "whole" : "byte by byte");
        LoopbackPeer proxy;
        SocksClient c(proxy, "5");
        ASSERT_TRUE(c.connect());
        EXPECT_EQ(c.expectFromClient(3), bytes({5, 1, 0}));
        c.reply(bytes({5, 0}), how);
        // 7 + 18: the request's fixed bytes plus the 18-character destination name.
        EXPECT_EQ(c.expectFromClient(7 + 18), socks5Request("files.example.test"));
        // Only the proxy leg has been reported so far; OnSessionConnected waits for the proxy's
        // connect reply.
        EXPECT_TRUE(c.events == std::vector<std::string>{"proxy 0"}) << testing::PrintToString(c.events);
        c.reply(bytes({5, 0, 0, 1, 10, 0, 0, 7, 0x1F, 0x90}) + "220 hello\r\n", how);
        // data must be exactly the line: the reply bytes are used up by the negotiation and never
        // reach Receive.
        ASSERT_TRUE(waitUntil([&] { return c.data == "220 hello\r\n"; }, 3000)) << c.data;
        EXPECT_EQ(c.events, (std::vector<std::string>{"proxy 0", "connected 0"}));
        EXPECT_EQ(c.socket.BoundAddr(), "10.0.0.7");
        EXPECT_EQ(c.socket.BoundPort(), "8080");
        // Plain data from now on, both ways.
        c.socket.SendStr("USER x\r\n");
        // After negotiation the socket sends user data unchanged, 8 bytes here.
        EXPECT_EQ(c.expectFromClient(8), "USER x\r\n");
        proxy.sendAll("331 more\r\n");
        EXPECT_TRUE(waitUntil([&] { return c.data == "220 hello\r\n331 more\r\n"; }, 3000));
    }
}

// User/password authentication, its reply arriving in two pieces; and a
// server that waives it.
TEST(SocksTest, Socks5UserPassword)
{
    {
        LoopbackPeer proxy;
        SocksClient c(proxy, "5");
        c.socket.SetSocksAuthentication(socksAuthenticateUsercode);
        c.socket.SetSocksUsercode("alice");
        c.socket.SetSocksPassword("s3cret");
        ASSERT_TRUE(c.connect());
        // With user/password authentication set, the greeting offers method 2.
        EXPECT_EQ(c.expectFromClient(3), bytes({5, 1, 2}));
        c.reply(bytes({5, 2}));
        // 14 bytes: a version byte, the usercode length 5, "alice", the password length 6, then
        // "s3cret".
        EXPECT_EQ(c.expectFromClient(14), bytes({1, 5}) + "alice" + bytes({6}) + "s3cret");
        c.reply(bytes({1}));
        // One byte of the two-byte status reply must not yet produce an auth event.
        EXPECT_FALSE(c.has("auth 1"));  // half a reply is no answer
        c.reply(bytes({0}));
        EXPECT_EQ(c.expectFromClient(25), socks5Request("files.example.test"));
        c.reply(bytes({5, 0, 0, 1, 1, 2, 3, 4, 0, 21}));
        // The authentication states appear between the proxy leg and the final connection, in this
        // order.
        EXPECT_EQ(c.events, (std::vector<std::string>{"proxy 0", "auth 0", "auth 1", "connected 0"}));
        // Port bytes 0, 21 give 21.
        EXPECT_EQ(c.socket.BoundPort(), "21");
    }
    {
        LoopbackPeer proxy;
        SocksClient c(proxy, "5");
        c.socket.SetSocksAuthentication(socksAuthenticateUsercode);
        c.socket.SetSocksUsercode("alice");
        ASSERT_TRUE(c.connect());
        EXPECT_EQ(c.expectFromClient(3), bytes({5, 1, 2}));
        // The server picks method 0 although authentication was offered. No credentials are sent,
        // the request follows at once, and the socket reports auth 3.
        c.reply(bytes({5, 0}));
        EXPECT_EQ(c.expectFromClient(25), socks5Request("files.example.test"));
        c.reply(bytes({5, 0, 0, 1, 1, 2, 3, 4, 0, 21}));
        EXPECT_EQ(c.events, (std::vector<std::string>{"proxy 0", "auth 3", "connected 0"}));
    }
}

// Every way a SOCKS5 negotiation can fail: the user hears the SOCKS error,
// then OnSessionConnected and OnSessionClosed with its number.
TEST(SocksTest, Socks5Failures)
{
    struct Case {
        const char* what;
        std::string methodReply;  // empty: the connect reply below decides
        std::string connectReply;
        int error;
        const char* text;
    };
    // Each case fails either at the method reply or at the connect reply, and each expects one
    // SOCKS error number with its text.
    const std::vector<Case> cases = {
        {"method refused", bytes({5, 0xFF}), "", 20003, "authentification method not acceptable"},
        {"method reply of another version", bytes({4, 0}), "", 20002, "socks version error"},
        {"method reply with garbage behind", bytes({5, 0}) + std::string(600, 'x'), "", 20001,
         "too much data availaible"},
        {"reply code 1", "", bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0}), 20004, "general SOCKS server failure"},
        {"reply code 2", "", bytes({5, 2, 0, 1, 0, 0, 0, 0, 0, 0}), 20005, "connection not allowed by ruleset"},
        {"reply code 3", "", bytes({5, 3, 0, 1, 0, 0, 0, 0, 0, 0}), 20006, "network unreachable"},
        {"reply code 4", "", bytes({5, 4, 0, 1, 0, 0, 0, 0, 0, 0}), 20007, "host unreachable"},
        {"reply code 5", "", bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}), 20008, "connection refused"},
        {"reply code 6", "", bytes({5, 6, 0, 1, 0, 0, 0, 0, 0, 0}), 20009, "time to live expired"},
        {"reply code 7", "", bytes({5, 7, 0, 1, 0, 0, 0, 0, 0, 0}), 20010, "command not supported"},
        {"reply code 8", "", bytes({5, 8, 0, 1, 0, 0, 0, 0, 0, 0}), 20011, "address type not supported"},
        {"reply code 9", "", bytes({5, 9, 0, 1, 0, 0, 0, 0, 0, 0}), 20012, "unassigned error #9"},
        {"unknown address type", "", bytes({5, 0, 0, 7, 0, 0, 0, 0, 0, 0}), 20011, "address type not supported"},
        {"connect reply of another version", "", bytes({1, 0, 0, 1, 0, 0, 0, 0, 0, 0}), 20002, "socks version error"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LoopbackPeer proxy;
        SocksClient c(proxy, "5");
        ASSERT_TRUE(c.connect());
        c.expectFromClient(3);
        // A non-empty methodReply ends the negotiation at the method stage. Otherwise method 0 is
        // accepted, and the case's connect reply follows the 25-byte request.
        if (!k.methodReply.empty()) {
            c.reply(k.methodReply);
        } else {
            c.reply(bytes({5, 0}));
            c.expectFromClient(25);
            c.reply(k.connectReply);
        }
        const std::string e = std::to_string(k.error);
        // The close event is the last of the sequence, so once it has arrived the full sequence is
        // in place.
        ASSERT_TRUE(waitUntil([&] { return c.has("closed " + e); }, 3000)) << testing::PrintToString(c.events);
        // The same error number reaches OnSocksError, OnSessionConnected and OnSessionClosed, in
        // that order.
        EXPECT_EQ(c.events,
                  (std::vector<std::string>{"proxy 0", "socks error " + e + " " + k.text, "connected " + e, "closed " + e}));
        EXPECT_EQ(c.socket.State(), wsClosed);
        // Nothing from a failed negotiation is handed to the user as data.
        EXPECT_EQ(c.data, "");
        // The proxy sees the connection end.
        EXPECT_TRUE(waitUntil([&] { return !proxy.readAvailable(); }, 3000));
    }
}

TEST(SocksTest, AuthenticationRefusedOrCutShort)
{
    struct Case {
        const char* what;
        std::string authReply;  // empty: the proxy hangs up instead
        std::vector<std::string> events;
    };
    // A hang-up differs from the refused replies: it adds auth 2 before the error and reports
    // 10054 instead of a SOCKS number.
    const std::vector<Case> cases = {
        {"status 1", bytes({1, 1}),
         {"proxy 0", "auth 0", "socks error 20015 socks authentication failed", "connected 20015", "closed 20015"}},
        {"wrong version", bytes({5, 0}),
         {"proxy 0", "auth 0", "socks error 20002 socks version error", "connected 20002", "closed 20002"}},
        {"too long", bytes({1, 0, 0}),
         {"proxy 0", "auth 0", "socks error 20001 too much data availaible", "connected 20001", "closed 20001"}},
        {"hang-up", "",
         {"proxy 0", "auth 0", "auth 2", "socks error 10054 connection closed by the socks server", "connected 10054",
          "closed 10054"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LoopbackPeer proxy;
        SocksClient c(proxy, "5");
        c.socket.SetSocksAuthentication(socksAuthenticateUsercode);
        c.socket.SetSocksUsercode("u");
        c.socket.SetSocksPassword("p");
        ASSERT_TRUE(c.connect());
        c.expectFromClient(3);
        c.reply(bytes({5, 2}));
        // 5 bytes: version, length 1, "u", length 1, "p".
        c.expectFromClient(5);
        if (k.authReply.empty())
            proxy.closeGracefully();
        else
            c.reply(k.authReply);
        // The test waits for the expected count and then pumps a little longer, so any extra event
        // shows up in the comparison below.
        ASSERT_TRUE(waitUntil([&] { return c.events.size() >= k.events.size(); }, 3000));
        pumpEvents(30);
        EXPECT_EQ(c.events, k.events);
        EXPECT_EQ(c.socket.State(), wsClosed);
    }
}

// A proxy that hangs up before it even chose a method.
TEST(SocksTest, CloseDuringGreeting)
{
    LoopbackPeer proxy;
    SocksClient c(proxy, "5");
    ASSERT_TRUE(c.connect());
    c.expectFromClient(3);
    // Only the first of the two method-reply bytes arrives before the hang-up, and that still
    // counts as the SOCKS server closing.
    c.reply(bytes({5}));
    proxy.closeGracefully();
    ASSERT_TRUE(waitUntil([&] { return c.has("closed 10054"); }, 3000)) << testing::PrintToString(c.events);
    EXPECT_EQ(c.events, (std::vector<std::string>{"proxy 0", "socks error 10054 connection closed by the socks server",
                                                  "connected 10054", "closed 10054"}));
}

// SOCKS 4 and 4A: the request bytes, and every reply code.
TEST(SocksTest, Socks4AndSocks4AReplies)
{
    struct Case {
        const char* level;
        int code;
        int error;  // 0: connected
        const char* text;
    };
    const std::vector<Case> cases = {
        {"4", 90, 0, ""},
        {"4", 91, 20016, "request rejected or failed"},
        {"4", 92, 20008, "connection refused"},
        {"4", 93, 20015, "authentification failed"},
        {"4", 94, 20012, "unassigned error #94"},
        {"4A", 90, 0, ""},
        {"4a", 91, 20016, "request rejected or failed"},
        {"4A", 93, 20015, "authentification failed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.level) + " code " + std::to_string(k.code));
        LoopbackPeer proxy;
        // Any level other than "4" is treated as 4A here, so the lower-case "4a" case also checks
        // that the socket accepts that spelling.
        const bool is4a = std::string(k.level) != "4";
        // SOCKS 4 gets a numeric destination, 4A gets a name.
        SocksClient c(proxy, k.level, is4a ? "files.example.test" : "127.0.0.1");
        c.socket.SetSocksUsercode("bob");
        ASSERT_TRUE(c.connect());
        if (is4a)
            EXPECT_EQ(c.expectFromClient(31), bytes({4, 1, 0x08, 0x49, 0, 0, 0, 1}) + "bob" + bytes({0}) +
                                                  "files.example.test" + bytes({0}));
        else
            EXPECT_EQ(c.expectFromClient(12), bytes({4, 1, 0x08, 0x49, 127, 0, 0, 1}) + "bob" + bytes({0}));
        // The reply and the destination's first bytes in one piece.
        c.reply(bytes({0, k.code, 0, 0, 0, 0, 0, 0}) + "hi");
        // On success "hi" must arrive as data, which shows the 8 reply bytes in front of it were
        // used up by the negotiation.
        if (k.error == 0) {
            ASSERT_TRUE(waitUntil([&] { return c.data == "hi"; }, 3000));
            EXPECT_EQ(c.events, (std::vector<std::string>{"proxy 0", "connected 0"}));
            continue;
        }
        const std::string e = std::to_string(k.error);
        ASSERT_TRUE(waitUntil([&] { return c.has("closed " + e); }, 3000)) << testing::PrintToString(c.events);
        EXPECT_EQ(c.events,
                  (std::vector<std::string>{"proxy 0", "socks error " + e + " " + k.text, "connected " + e, "closed " + e}));
        EXPECT_EQ(c.data, "");
    }
    // A SOCKS4 reply must start with 0.
    LoopbackPeer proxy;
    SocksClient c(proxy, "4", "127.0.0.1");
    ASSERT_TRUE(c.connect());
    // No usercode is set on this socket, so the request is the 8 fixed bytes plus the terminating
    // zero, 9 in all.
    c.expectFromClient(9);
    // A first reply byte of 4 instead of 0 is refused as a version error, even when fed one byte
    // at a time.
    c.reply(bytes({4, 90, 0, 0, 0, 0, 0, 0}), Delivery::ByteByByte);
    EXPECT_TRUE(c.has("socks error 20002 socks version error")) << testing::PrintToString(c.events);
}

// The longest legal reply (a 255-byte bound name) with destination data
// behind it in the same piece, an IPv6 bound address, and a reply cut
// inside its address.
TEST(SocksTest, Socks5BoundAddressForms)
{
    // 255 is the longest name a one-byte length can announce.
    const std::string longName(255, 'n');
    std::string payload;
    for (int i = 0; i < 3000; ++i)
        payload += static_cast<char>('a' + i % 26);
    {
        LoopbackPeer proxy;
        SocksClient c(proxy, "5");
        ASSERT_TRUE(c.connect());
        c.expectFromClient(3);
        c.reply(bytes({5, 0}));
        c.expectFromClient(25);
        // Port bytes 0x04, 0x00 give 4 × 256 = 1024; the 3000-byte payload follows in the same
        // write.
        c.reply(bytes({5, 0, 0, 3, 255}) + longName + bytes({0x04, 0x00}) + payload);
        ASSERT_TRUE(waitUntil([&] { return c.data.size() >= payload.size(); }, 3000));
        // data equals the payload exactly, so none of the 255-byte name leaked into it.
        EXPECT_EQ(c.data, payload);
        EXPECT_EQ(c.socket.BoundAddr(), longName);
        EXPECT_EQ(c.socket.BoundPort(), "1024");
    }
    {
        LoopbackPeer proxy;
        SocksClient c(proxy, "5");
        ASSERT_TRUE(c.connect());
        c.expectFromClient(3);
        c.reply(bytes({5, 0}));
        c.expectFromClient(25);
        // Address type 4 with 16 address bytes but no port yet.
        c.reply(bytes({5, 0, 0, 4, 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
        EXPECT_FALSE(c.has("connected 0"));  // the port is still missing
        // The two port bytes 0, 80 complete the reply, and the "x" behind them is the first data.
        c.reply(bytes({0, 80}) + "x");
        ASSERT_TRUE(waitUntil([&] { return c.data == "x"; }, 3000));
        // The 16 bytes are reported in compressed IPv6 text form.
        EXPECT_EQ(c.socket.BoundAddr(), "2001:db8::1");
        EXPECT_EQ(c.socket.BoundPort(), "80");
    }
}

// The settings are forgotten at every close; the next connection goes
// straight to its address. Wrong settings are refused before anything is sent.
TEST(SocksTest, SettingsAndTheirRules)
{
    LoopbackPeer proxy;
    SocksClient c(proxy, "4A");
    // A refused level leaves the previous level in place.
    EXPECT_THROW(c.socket.SetSocksLevel("6"), ESocketException);
    EXPECT_EQ(c.socket.SocksLevel(), "4A");
    ASSERT_TRUE(c.connect());
    // While connected, every SOCKS setting refuses to change.
    EXPECT_THROW(c.socket.SetSocksServer("other"), ESocketException);
    EXPECT_THROW(c.socket.SetSocksPort("1"), ESocketException);
    EXPECT_THROW(c.socket.SetSocksLevel("5"), ESocketException);
    // Close clears the server and port and puts the level back to "5".
    c.socket.Close();
    EXPECT_EQ(c.socket.SocksServer(), "");
    EXPECT_EQ(c.socket.SocksPort(), "");
    EXPECT_EQ(c.socket.SocksLevel(), "5");

    LoopbackPeer direct;
    c.socket.SetAddr("127.0.0.1");
    c.socket.SetPort(std::to_string(direct.port()));
    c.events.clear();
    c.socket.Connect();
    ASSERT_TRUE(waitUntil([&] { return direct.tryAccept() && c.has("connected 0"); }));
    // With no SOCKS server set, the connection goes direct and no proxy event fires.
    EXPECT_EQ(c.events, std::vector<std::string>{"connected 0"});  // no proxy in between
    c.socket.Close();

    // A fresh socket checks its settings when Listen or Connect is called, and throws before
    // anything is sent.
    TWSocket s;
    s.SetSocksServer("127.0.0.1");
    s.SetSocksPort("1080");
    s.SetAddr("127.0.0.1");
    s.SetPort("21");
    // Listening is refused while a SOCKS server is set.
    EXPECT_THROW(s.Listen(), ESocketException);
    s.SetProto("udp");
    EXPECT_THROW(s.Connect(), ESocketException);
    s.SetProto("tcp");
    // A 256-character destination name is refused.
    s.SetAddr(std::string(256, 'h'));
    EXPECT_THROW(s.Connect(), ESocketException);
    s.SetAddr("127.0.0.1");
    // So is a 256-character usercode.
    s.SetSocksUsercode(std::string(256, 'u'));
    EXPECT_THROW(s.Connect(), ESocketException);
    // None of the refused calls left the socket open.
    EXPECT_EQ(s.State(), wsClosed);
}

// A proxy that is not there: OnSocksConnected and OnSessionConnected carry
// the refusal.
TEST(SocksTest, ProxyRefusesTheConnection)
{
    LoopbackPeer unused;
    TWSocket s;
    std::vector<std::string> events;
    s.OnSocksConnected = [&](TCustomWSocket*, uint16_t e) { events.push_back("proxy " + std::to_string(e)); };
    s.OnSessionConnected = [&](TCustomWSocket*, uint16_t e) { events.push_back("connected " + std::to_string(e)); };
    s.OnSessionClosed = [&](TCustomWSocket*, uint16_t e) { events.push_back("closed " + std::to_string(e)); };
    s.SetAddr("127.0.0.1");
    s.SetPort("21");
    s.SetSocksServer("127.0.0.1");
    // Nobody listens on this port, so the TCP connect to the proxy fails.
    s.SetSocksPort(std::to_string(LoopbackPeer::unusedPort()));
    s.Connect();
    ASSERT_TRUE(waitUntil([&] { return events.size() >= 3; }, 5000)) << testing::PrintToString(events);
    // The refusal number reaches both connect events, but the close that follows carries 0.
    EXPECT_EQ(events, (std::vector<std::string>{"proxy 10061", "connected 10061", "closed 0"}));
}

// ---- against a real SOCKS5 server ----

namespace {

// Events and user data seen in one run through the real proxy.
struct RealProxyRun {
    std::vector<std::string> events;
    std::string received;
};

// Connects through `socks` to a LoopbackPeer, sends a line each way.
RealProxyRun throughRealProxy(kivtest::ServerProcess& socks, const std::string& user, const std::string& password)
{
    // The destination listener lives only for this call; its port becomes the socket's target,
    // while localhost names the SOCKS server.
    RealProxyRun run;
    LoopbackPeer destination;
    TWSocket s;
    s.OnSessionConnected = [&](TCustomWSocket*, uint16_t e) { run.events.push_back("connected " + std::to_string(e)); };
    s.OnSessionClosed = [&](TCustomWSocket*, uint16_t e) { run.events.push_back("closed " + std::to_string(e)); };
    s.OnSocksError = [&](TCustomWSocket*, int e, const std::string&) { run.events.push_back("socks error " + std::to_string(e)); };
    s.OnDataAvailable = [&](TCustomWSocket* sock, uint16_t) { run.received += sock->ReceiveStr(); };
    s.SetAddr("127.0.0.1");
    s.SetPort(std::to_string(destination.port()));
    s.SetSocksServer("localhost");
    s.SetSocksPort(std::to_string(socks.port()));
    s.SetSocksLevel("5");
    if (!user.empty()) {
        s.SetSocksAuthentication(socksAuthenticateUsercode);
        s.SetSocksUsercode(user);
        s.SetSocksPassword(password);
    }
    s.Connect();
    waitUntil([&] { return !run.events.empty(); }, 5000);
    // A first event other than a clean connection means the proxy refused; the run ends once the
    // socket has closed, with no data exchanged.
    if (run.events.front() != "connected 0") {
        waitUntil([&] { return s.State() == wsClosed; }, 3000);
        return run;
    }
    // The real proxy opens its own connection to the destination, which must be accepted before
    // data can flow.
    EXPECT_TRUE(waitUntil([&] { return destination.tryAccept(); }, 3000));
    destination.sendAll("hello through the proxy\r\n");
    s.SendStr("and back\r\n");
    // Both directions must complete: the destination reads the client's line, and the client
    // receives the destination's.
    waitUntil([&] {
        destination.readAvailable();
        return destination.received() == "and back\r\n" && run.received == "hello through the proxy\r\n";
    }, 5000);
    EXPECT_EQ(destination.received(), "and back\r\n");
    // Closing here produces the "closed 0" event the caller expects.
    s.Close();
    return run;
}

}  // namespace

TEST(SocksRealServerTest, Microsocks)
{
    // No user is given, so the server runs without authentication.
    auto open = kivtest::startSocksServer();
    ASSERT_TRUE(open->started()) << open->output();
    RealProxyRun plain = throughRealProxy(*open, "", "");
    EXPECT_EQ(plain.received, "hello through the proxy\r\n");
    EXPECT_EQ(plain.events, (std::vector<std::string>{"connected 0", "closed 0"}));
    // The server prints one ": connected to " line per relayed connection, so one run gives a
    // count of one.
    EXPECT_EQ(kivtest::socksConnectionsCarried(*open), 1);

    auto guarded = kivtest::startSocksServer("proxyuser", "proxypass");
    ASSERT_TRUE(guarded->started()) << guarded->output();
    RealProxyRun good = throughRealProxy(*guarded, "proxyuser", "proxypass");
    EXPECT_EQ(good.received, "hello through the proxy\r\n");
    // Only OnSocksError and the two session events are hooked here, so the refused run shows the
    // error and both session events carrying 20015.
    RealProxyRun bad = throughRealProxy(*guarded, "proxyuser", "wrong");
    EXPECT_EQ(bad.events, (std::vector<std::string>{"socks error 20015", "connected 20015", "closed 20015"}));
    // Only the run with the right password reached the destination, so the guarded server carried
    // one connection.
    EXPECT_EQ(kivtest::socksConnectionsCarried(*guarded), 1);
}
