// The socket component against real loopback connections: name lookups,
// refused and accepted connections, the send buffer, remote close and reset,
// pausing, and the listening side (Listen / Accept / Dup).
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackPeer.h"
#include "TestSupport.h"
#include "transport/WSocket.h"

using kivtest::pumpEvents;
using kivtest::waitUntil;

namespace {

// A byte pattern that shows both loss and reordering.
std::string pattern(size_t size)
{
    std::string s(size, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

// A client socket connected to a LoopbackPeer, recording its events in order.
class TransportClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.OnSessionConnected = [&](TCustomWSocket*, uint16_t e) {
            events.push_back("connected " + std::to_string(e));
        };
        client.OnSessionClosed = [&](TCustomWSocket*, uint16_t e) {
            events.push_back("closed " + std::to_string(e));
        };
        client.OnDataSent = [&](TCustomWSocket*, uint16_t e) {
            events.push_back("sent " + std::to_string(e));
        };
        client.SetAddr("127.0.0.1");
        client.SetPort(std::to_string(peer.port()));
        client.SetLingerOnOff(wsLingerOff);
        client.Connect();
        ASSERT_EQ(client.State(), wsConnecting);
        ASSERT_TRUE(waitUntil([&] { return peer.tryAccept() && client.State() == wsConnected; }));
        ASSERT_EQ(events, std::vector<std::string>{"connected 0"});
        events.clear();
    }

    int count(const std::string& event) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e == event;
        return n;
    }

    LoopbackPeer peer;
    TWSocket client;
    std::vector<std::string> events;
};

}  // namespace

TEST(TransportDnsTest, UnknownHostAndLocalhost)
{
    TWSocket s;
    std::vector<int> done;
    s.OnDnsLookupDone = [&](TCustomWSocket*, uint16_t e) { done.push_back(e); };

    s.DnsLookup("no-such-host.invalid");
    EXPECT_TRUE(done.empty());  // completion comes from the event loop
    ASSERT_TRUE(waitUntil([&] { return !done.empty(); }));
    EXPECT_EQ(done, std::vector<int>{11001});
    EXPECT_EQ(s.DnsResult(), "");

    done.clear();
    s.DnsLookup("localhost");
    ASSERT_TRUE(waitUntil([&] { return !done.empty(); }));
    EXPECT_EQ(done, std::vector<int>{0});
    EXPECT_EQ(s.DnsResult(), "127.0.0.1");
    ASSERT_FALSE(s.DnsResultList().empty());
    EXPECT_EQ(s.DnsResultList().front(), "127.0.0.1");

    done.clear();
    s.ReverseDnsLookup("127.0.0.1");
    ASSERT_TRUE(waitUntil([&] { return !done.empty(); }));
    ASSERT_EQ(done, std::vector<int>{0});
    EXPECT_FALSE(s.DnsResult().empty());
    EXPECT_EQ(s.DnsResultList(), std::vector<std::string>{s.DnsResult()});
}

// Cancelling reports 10004 at once; the cancelled lookup itself never
// delivers anything, and a new lookup afterwards delivers only its own result.
TEST(TransportDnsTest, CancelledLookupDeliversNothing)
{
    TWSocket s;
    std::vector<int> done;
    s.OnDnsLookupDone = [&](TCustomWSocket*, uint16_t e) { done.push_back(e); };

    s.DnsLookup("no-such-host.invalid");
    s.CancelDnsLookup();
    EXPECT_EQ(done, std::vector<int>{10004});
    pumpEvents(1500);
    EXPECT_EQ(done, std::vector<int>{10004});
    EXPECT_EQ(s.DnsResult(), "");

    s.CancelDnsLookup();  // nothing outstanding: nothing happens
    EXPECT_EQ(done, std::vector<int>{10004});

    // A lookup replaced by another: the first is cancelled (10004), the
    // second completes; the first's answer must not show up.
    s.DnsLookup("no-such-host.invalid");
    s.DnsLookup("localhost");
    ASSERT_TRUE(waitUntil([&] { return done.size() >= 3; }));
    pumpEvents(500);
    EXPECT_EQ(done, (std::vector<int>{10004, 10004, 0}));
    EXPECT_EQ(s.DnsResult(), "127.0.0.1");

    // A socket destroyed with a lookup outstanding is simply gone.
    {
        TWSocket doomed;
        doomed.OnDnsLookupDone = [&](TCustomWSocket*, uint16_t e) { done.push_back(1000 + e); };
        doomed.DnsLookup("localhost");
    }
    pumpEvents(500);
    EXPECT_EQ(done.size(), 3u);
}

TEST(TransportConnectTest, RefusedConnection)
{
    TWSocket s;
    std::vector<std::string> events;
    s.OnSessionConnected = [&](TCustomWSocket*, uint16_t e) {
        events.push_back("connected " + std::to_string(e));
    };
    s.OnSessionClosed = [&](TCustomWSocket*, uint16_t e) {
        events.push_back("closed " + std::to_string(e));
    };
    s.SetAddr("127.0.0.1");
    s.SetPort(std::to_string(LoopbackPeer::unusedPort()));
    s.Connect();
    EXPECT_TRUE(events.empty());  // reported later, by the event loop
    ASSERT_TRUE(waitUntil([&] { return s.State() == wsClosed; }));
    pumpEvents(100);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "connected 10061");
    EXPECT_EQ(std::count(events.begin(), events.end(), "closed 0"), 1);
    EXPECT_EQ(events.size(), 2u);
}

TEST(TransportConnectTest, StateChangesAreReported)
{
    LoopbackPeer peer;
    TWSocket s;
    std::vector<std::pair<TSocketState, TSocketState>> changes;
    s.OnChangeState = [&](TCustomWSocket*, TSocketState o, TSocketState n) { changes.push_back({o, n}); };
    s.SetAddr("127.0.0.1");
    s.SetPort(std::to_string(peer.port()));
    s.Connect();
    ASSERT_TRUE(waitUntil([&] { return s.State() == wsConnected; }));
    s.Close();
    const std::vector<std::pair<TSocketState, TSocketState>> expected = {
        {wsClosed, wsOpened}, {wsOpened, wsConnecting}, {wsConnecting, wsConnected}, {wsConnected, wsClosed}};
    EXPECT_EQ(changes, expected);
}

TEST_F(TransportClientTest, OneDataSentAfterASendTakenAtOnce)
{
    pumpEvents(100);
    EXPECT_EQ(count("sent 0"), 0);  // nothing to report before anything is sent

    EXPECT_EQ(client.SendStr("hello"), 5);
    EXPECT_TRUE(events.empty());  // not from inside Send
    ASSERT_TRUE(waitUntil([&] { peer.readAvailable(); return peer.received() == "hello"; }));
    ASSERT_TRUE(waitUntil([&] { return count("sent 0") == 1; }));
    pumpEvents(200);
    EXPECT_EQ(events, std::vector<std::string>{"sent 0"});
    EXPECT_TRUE(client.AllSent());
    EXPECT_EQ(client.PeerAddr(), "127.0.0.1");
    EXPECT_EQ(client.PeerPort(), std::to_string(peer.port()));
}

TEST_F(TransportClientTest, LargeSendArrivesIntactAndTheBufferDrains)
{
    const std::string data = pattern(6 * 1024 * 1024);
    int64_t reported = 0;
    client.OnSendData = [&](TCustomWSocket*, int n) { reported += n; };
    EXPECT_EQ(client.Send(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    // The peer has not read yet: most of it waits in the component's buffer.
    const int waiting = client.BufferedByteCount();
    EXPECT_GT(waiting, 0);
    EXPECT_FALSE(client.AllSent());

    int lowest = waiting;
    ASSERT_TRUE(waitUntil(
        [&] {
            peer.readAvailable();
            lowest = std::min(lowest, client.BufferedByteCount());
            return peer.received().size() >= data.size() && count("sent 0") == 1;
        },
        30000));
    EXPECT_LT(lowest, waiting);
    EXPECT_EQ(client.BufferedByteCount(), 0);
    EXPECT_TRUE(peer.received() == data) << "data lost or out of order";
    EXPECT_EQ(reported, static_cast<int64_t>(data.size()));
    pumpEvents(200);
    EXPECT_EQ(count("sent 0"), 1);
}

// What is sent while earlier bytes still wait in the buffer goes behind them,
// never straight past them to the system.
TEST_F(TransportClientTest, SendWhileBytesWaitQueuesBehindThem)
{
    const std::string first = pattern(4 * 1024 * 1024);
    const std::string second = "and then this";
    client.Send(first.data(), static_cast<int>(first.size()));
    ASSERT_GT(client.BufferedByteCount(), 0) << "the peer has not read: some of it waits";
    client.SendStr(second);
    ASSERT_TRUE(waitUntil(
        [&] {
            peer.readAvailable();
            return peer.received().size() >= first.size() + second.size() && count("sent 0") >= 1;
        },
        30000));
    EXPECT_TRUE(peer.received() == first + second) << "data out of order";
    EXPECT_TRUE(client.AllSent());
}

// The peer sends and closes before the client has read anything: every byte
// reaches OnDataAvailable before OnSessionClosed, which comes once.
TEST_F(TransportClientTest, RemoteCloseDeliversUnreadDataFirst)
{
    const std::string data = pattern(200000);
    std::string got;
    client.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        char buf[3000];  // smaller than what waits: the handler is called again
        const int n = s->Receive(buf, sizeof buf);
        if (n > 0) {
            got.append(buf, static_cast<size_t>(n));
            events.push_back("data");
        }
    };
    peer.sendAll(data);
    peer.closeGracefully();
    ASSERT_TRUE(waitUntil([&] { return client.State() == wsClosed; }));
    pumpEvents(100);
    EXPECT_TRUE(got == data);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "closed 0");
    EXPECT_EQ(count("closed 0"), 1);
    EXPECT_EQ(client.ReadCount(), 0);  // reset with the other settings at close
}

// A handler that closes the socket when Receive reports the end of the stream
// (as protocol clients do) gets exactly one OnSessionClosed.
TEST_F(TransportClientTest, CloseFromInsideTheHandlerClosesOnce)
{
    std::string got;
    client.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        char buf[100];
        const int n = s->Receive(buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
        else if (n == 0)
            s->Close();
    };
    peer.sendAll("bye\r\n");
    peer.closeGracefully();
    ASSERT_TRUE(waitUntil([&] { return client.State() == wsClosed; }));
    pumpEvents(200);
    EXPECT_EQ(got, "bye\r\n");
    EXPECT_EQ(count("closed 0"), 1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TransportClientTest, PeerResetWhileSendingClosesOnce)
{
    const std::string data = pattern(8 * 1024 * 1024);
    client.Send(data.data(), static_cast<int>(data.size()));
    ASSERT_FALSE(client.AllSent());
    peer.closeWithReset();
    ASSERT_TRUE(waitUntil([&] { return client.State() == wsClosed; }));
    pumpEvents(200);
    EXPECT_EQ(count("closed 10054"), 1) << testing::PrintToString(events);
    EXPECT_EQ(events.size(), 1u) << testing::PrintToString(events);
    EXPECT_EQ(client.HSocket(), INVALID_SOCKET);
}

TEST_F(TransportClientTest, PauseHoldsNotificationsUntilResume)
{
    std::string got;
    client.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) { got += s->ReceiveStr(); };
    client.Pause();
    peer.sendAll("held back");
    pumpEvents(300);
    EXPECT_EQ(got, "");
    EXPECT_EQ(client.RcvdCount(), 9);
    client.Resume();
    ASSERT_TRUE(waitUntil([&] { return got == "held back"; }));
}

TEST_F(TransportClientTest, CloseDelayedClosesAfterReturning)
{
    client.CloseDelayed();
    EXPECT_EQ(client.State(), wsConnected);
    ASSERT_TRUE(waitUntil([&] { return client.State() == wsClosed; }));
    EXPECT_EQ(count("closed 0"), 1);
    ASSERT_TRUE(waitUntil([&] { peer.readAvailable(); return peer.eof(); }));
}

// An exception escaping a handler is caught; OnBgException decides, and by
// default the socket is aborted.
TEST_F(TransportClientTest, ExceptionInAHandlerAbortsTheSocket)
{
    std::string seen;
    client.OnDataAvailable = [&](TCustomWSocket*, uint16_t) { throw std::runtime_error("handler failed"); };
    client.OnBgException = [&](TCustomWSocket*, const std::exception& e, bool& canClose) {
        seen = e.what();
        EXPECT_TRUE(canClose);
    };
    peer.sendAll("x");
    ASSERT_TRUE(waitUntil([&] { return client.State() == wsClosed; }));
    EXPECT_EQ(seen, "handler failed");
}

TEST(TransportListenTest, ListenAcceptDupAndTalk)
{
    TWSocket listener;
    listener.SetAddr("127.0.0.1");
    listener.SetPort("0");
    listener.Listen();
    ASSERT_EQ(listener.State(), wsListening);
    const std::string port = listener.GetXPort();
    ASSERT_NE(port, "error");
    ASSERT_NE(port, "0");

    TWSocket server;
    std::string serverGot;
    server.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) { serverGot += s->ReceiveStr(); };
    int available = 0;
    listener.OnSessionAvailable = [&](TCustomWSocket* l, uint16_t e) {
        EXPECT_EQ(e, 0);
        ++available;
        const TSocket h = l->Accept();
        ASSERT_NE(h, INVALID_SOCKET);
        server.Dup(h);
    };

    TWSocket client;
    std::string clientGot;
    client.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) { clientGot += s->ReceiveStr(); };
    client.SetAddr("127.0.0.1");
    client.SetPort(port);
    client.Connect();
    ASSERT_TRUE(waitUntil([&] { return client.State() == wsConnected && server.State() == wsConnected; }));
    EXPECT_EQ(available, 1);
    EXPECT_EQ(listener.State(), wsListening);  // the listening socket is unchanged

    client.SendStr("USER anonymous\r\n");
    server.SendStr("331 ok\r\n");
    ASSERT_TRUE(waitUntil([&] { return serverGot == "USER anonymous\r\n" && clientGot == "331 ok\r\n"; }));
    EXPECT_EQ(server.PeerAddr(), "127.0.0.1");
    EXPECT_EQ(server.PeerPort(), client.GetXPort());

    // A second client is announced as well.
    TWSocket second;
    second.SetAddr("127.0.0.1");
    second.SetPort(port);
    TWSocket secondServer;
    listener.OnSessionAvailable = [&](TCustomWSocket* l, uint16_t) { secondServer.Dup(l->Accept()); };
    second.Connect();
    ASSERT_TRUE(waitUntil([&] { return secondServer.State() == wsConnected; }));

    listener.Close();
    EXPECT_EQ(listener.State(), wsClosed);
    EXPECT_EQ(server.State(), wsConnected);
}

// A notification posted for a connection that has since been closed must not
// reach the next connection, even when it gets the same handle number.
TEST_F(TransportClientTest, NotificationForAnOldConnectionIsIgnored)
{
    LoopbackPeer other;
    client.SendStr("x");  // posts the write notification that reports OnDataSent
    const TSocket oldHandle = client.HSocket();
    client.Close();
    events.clear();
    client.SetAddr("127.0.0.1");
    client.SetPort(std::to_string(other.port()));
    client.SetLingerOnOff(wsLingerOff);
    client.Connect();
    EXPECT_EQ(client.HSocket(), oldHandle);  // the number is reused at once here
    ASSERT_TRUE(waitUntil([&] { return other.tryAccept() && client.State() == wsConnected; }));
    pumpEvents(200);
    EXPECT_EQ(events, std::vector<std::string>{"connected 0"});
}

TEST(TransportListenTest, FlushAndWaitForClose)
{
    TWSocket listener;
    listener.SetAddr("127.0.0.1");
    listener.SetPort("0");
    listener.Listen();
    const std::string data = pattern(12 * 1024 * 1024);

    TWSocket server;
    std::string serverGot;
    server.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        serverGot += s->ReceiveStr();
        if (serverGot.size() == data.size()) {
            s->SetLingerOnOff(wsLingerOff);
            s->CloseDelayed();
        }
    };
    listener.OnSessionAvailable = [&](TCustomWSocket* l, uint16_t) { server.Dup(l->Accept()); };

    TWSocket client;
    client.SetAddr("127.0.0.1");
    client.SetPort(listener.GetXPort());
    client.SetLingerOnOff(wsLingerOff);
    client.Connect();
    ASSERT_TRUE(waitUntil([&] { return client.State() == wsConnected && server.State() == wsConnected; }));

    client.Send(data.data(), static_cast<int>(data.size()));
    EXPECT_FALSE(client.AllSent());
    client.Flush();  // runs the event loop until the buffer is empty
    EXPECT_TRUE(client.AllSent());
    EXPECT_EQ(client.BufferedByteCount(), 0);

    bool closed = false;
    client.OnSessionClosed = [&](TCustomWSocket*, uint16_t) { closed = true; };
    client.WaitForClose();  // until the server, having read everything, closes
    EXPECT_TRUE(closed);
    EXPECT_EQ(client.State(), wsClosed);
    EXPECT_TRUE(serverGot == data);
}

TEST(TransportListenTest, DatagramsBothWays)
{
    TWSocket receiver;
    receiver.SetProto("udp");
    receiver.SetAddr("127.0.0.1");
    receiver.SetPort("0");
    int connected = -1;
    receiver.OnSessionConnected = [&](TCustomWSocket*, uint16_t e) { connected = e; };
    std::vector<std::string> got;
    receiver.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        char buf[1500];
        sockaddr_in from{};
        int fromLen = sizeof from;
        const int n = s->ReceiveFrom(buf, sizeof buf, from, fromLen);
        if (n >= 0)
            got.emplace_back(buf, static_cast<size_t>(n));
    };
    receiver.Listen();
    EXPECT_EQ(receiver.State(), wsConnected);
    EXPECT_EQ(connected, 0);

    TWSocket sender;
    sender.SetProto("udp");
    sender.SetAddr("127.0.0.1");
    sender.SetPort(receiver.GetXPort());
    sender.Connect();
    EXPECT_EQ(sender.State(), wsConnected);
    sender.SendStr("ping");
    sender.SendStr("pong");
    ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got, (std::vector<std::string>{"ping", "pong"}));
}

namespace {
class ReleaseProbe : public TWSocket {
public:
    explicit ReleaseProbe(bool& destroyed) : destroyed_(destroyed) {}
    ~ReleaseProbe() override { destroyed_ = true; }

private:
    bool& destroyed_;
};
}  // namespace

TEST(TransportLifeTest, ReleaseDestroysLaterAndSyncWaitTimesOut)
{
    bool destroyed = false;
    auto* probe = new ReleaseProbe(destroyed);
    probe->Release();
    EXPECT_FALSE(destroyed);
    ASSERT_TRUE(waitUntil([&] { return destroyed; }));

    TWSocket s;
    bool done = false;
    QTimer::singleShot(50, [&] { done = true; });
    EXPECT_EQ(s.WaitUntilReady(done), 0);
    s.SetTimeout(100);
    bool never = false;
    EXPECT_EQ(s.Synchronize([] {}, never), 12001);
}

// An empty send on a fresh connection still counts as "everything sent":
// one OnDataSent, and Flush returns instead of waiting for ever.
TEST_F(TransportClientTest, EmptySendOnAFreshConnection)
{
    EXPECT_EQ(client.Send("", 0), 0);
    EXPECT_TRUE(client.AllSent());
    client.Flush();
    ASSERT_TRUE(waitUntil([&] { return count("sent 0") == 1; }));
    pumpEvents(100);
    EXPECT_EQ(events, std::vector<std::string>{"sent 0"});
}

// A handler that does not receive is not called over and over: the next
// notice comes once the socket has been read again.
TEST_F(TransportClientTest, HandlerThatDoesNotReadIsNotCalledInALoop)
{
    int calls = 0;
    client.OnDataAvailable = [&](TCustomWSocket*, uint16_t) { ++calls; };
    peer.sendAll("abc");
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    pumpEvents(300);
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(client.ReceiveStr(), "abc");  // reading re-arms the notice
    std::string got;
    client.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) { got += s->ReceiveStr(); };
    peer.sendAll("def");
    ASSERT_TRUE(waitUntil([&] { return got == "def"; }));
}

// With wsoNoReceiveLoop a partial reader gets one call per notification; the
// rest still arrives through the following ones.
TEST_F(TransportClientTest, NoReceiveLoopStillDeliversEverything)
{
    client.SetComponentOptions({wsoNoReceiveLoop});
    std::string got;
    client.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        char buf[4];
        const int n = s->Receive(buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
    };
    peer.sendAll("0123456789");
    ASSERT_TRUE(waitUntil([&] { return got == "0123456789"; }));
}
