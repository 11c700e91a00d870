// The socket component's pieces that need no peer: the send-buffer chunk, the
// error texts and numbers, name/port/protocol resolution, and the rules the
// setters and operations enforce (with their exact messages).
#include <arpa/inet.h>
#include <netdb.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/SocketErrors.h"
#include "transport/WSocket.h"

namespace {

// Runs `action`, expects an ESocketException and returns its message.
std::string messageOf(const std::function<void()>& action)
{
    // Only ESocketException is caught, so any other exception type leaves the helper and fails the
    // test as an uncaught exception. The placeholder text is returned only when the action
    // finishes normally, so a failed EXPECT_EQ prints it.
    try {
        action();
    } catch (const ESocketException& e) {
        return e.what();
    }
    return "<no exception>";
}

}  // namespace

TEST(TBufferTest, FillsPeeksRemovesAndStartsOver)
{
    // A size of 0 does not give an empty chunk: the capacity falls back to 1514, as the
    // expectation shows.
    TBuffer zero(0);
    EXPECT_EQ(zero.BufSize(), 1514);

    TBuffer b(8);
    // Write copies no more than the free space after the write count. Here 10 bytes are offered to
    // 8 free slots, so it returns 8 and drops "ij". On a full chunk Write returns 0 instead of
    // failing.
    EXPECT_EQ(b.Write("abcdefghij", 10), 8);  // only what fits
    EXPECT_EQ(b.Write("x", 1), 0);            // full
    int len = -1;
    const char* p = b.Peek(len);
    ASSERT_EQ(len, 8);
    EXPECT_EQ(std::string(p, 8), "abcdefgh");

    // Remove only advances the read count. Peek then starts 3 bytes further in and reports 8 - 3 =
    // 5 unread bytes.
    EXPECT_EQ(b.Remove(3), 3);
    p = b.Peek(len);
    ASSERT_EQ(len, 5);
    EXPECT_EQ(std::string(p, 5), "defgh");
    // Bytes freed at the front by Remove are not reused while unread data remains. The write count
    // is still 8 of 8, so nothing more fits.
    EXPECT_EQ(b.Write("x", 1), 0);  // still no room behind the write count

    // A Remove larger than the unread part is clipped to the 5 bytes left. Once everything has
    // been read, the empty state shows as a nullptr from Peek with len 0.
    EXPECT_EQ(b.Remove(100), 5);  // only what is unread
    EXPECT_EQ(b.WrCount(), 0);    // both counts went back to 0 ...
    EXPECT_EQ(b.RdCount(), 0);
    EXPECT_EQ(b.Peek(len), nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(b.Write("12345678", 8), 8);  // ... so the chunk is reusable
}

TEST(TBufferTest, ResizeKeepsUnreadBytes)
{
    TBuffer b(4);
    b.Write("wxyz", 4);
    b.Remove(1);
    // Growing the chunk from 4 to 16 keeps the 3 unread bytes. Peek then returns them followed by
    // the 12 new ones as one contiguous run of 15 bytes.
    b.SetBufSize(16);
    int len = 0;
    const char* p = b.Peek(len);
    ASSERT_EQ(len, 3);
    EXPECT_EQ(std::string(p, 3), "xyz");
    EXPECT_EQ(b.Write("0123456789ab", 12), 12);
    p = b.Peek(len);
    EXPECT_EQ(std::string(p, static_cast<size_t>(len)), "xyz0123456789ab");
}

TEST(WSocketErrorDescTest, TableRows)
{
    // Unknown numbers all map to the same fallback text. This covers gaps between known entries
    // (10072), values below and above the table, and negative numbers.
    const std::vector<std::pair<int, std::string>> rows = {
        {0, "No Error"},
        {10004, "Interrupted system call"},
        {10035, "Operation would block"},
        {10047, "Address family not supported by protocol family"},
        {10054, "Connection reset by peer"},
        {10057, "Socket is not connected"},
        {10059, "Too many references: can't splice"},
        {10061, "Connection refused"},
        {10071, "Too many levels of remote in path"},
        {10093, "WinSock not initialized"},
        {11001, "Host not found"},
        {11004, "No Data"},
        // numbers the table does not know
        {10000, "Not a WinSock error"},
        {10072, "Not a WinSock error"},
        {11005, "Not a WinSock error"},
        {-1, "Not a WinSock error"},
        {12001, "Not a WinSock error"},
    };
    // The code is streamed into the failure message, so a failing row names its number.
    for (const auto& [code, text] : rows)
        EXPECT_EQ(WSocketErrorDesc(code), text) << code;
}

TEST(SocketErrorsTest, PlatformErrorsBecomeWindowsSocketsNumbers)
{
    // Several errno values collapse onto one number. EWOULDBLOCK, EAGAIN and EINPROGRESS all give
    // 10035, and ECONNRESET and EPIPE both give 10054; errno 0 stays 0.
    const std::vector<std::pair<int, int>> errnoRows = {
        {0, 0},
        {ECONNREFUSED, 10061},
        {EWOULDBLOCK, 10035},
        {EAGAIN, 10035},
        {EINPROGRESS, 10035},
        {ECONNRESET, 10054},
        {EPIPE, 10054},
        {ENOTCONN, 10057},
        {ETIMEDOUT, 10060},
        {EADDRINUSE, 10048},
        {EHOSTUNREACH, 10065},
        {EINVAL, 10022},
    };
    for (const auto& [err, wsa] : errnoRows)
        EXPECT_EQ(platform::socketErrorFromErrno(err), wsa) << err;

    // Resolver failures are mapped from the getaddrinfo code. For EAI_SYSTEM the second argument,
    // an errno, is translated instead, so ECONNREFUSED gives 10061 just as in the errno table.
    EXPECT_EQ(platform::socketErrorFromResolver(EAI_NONAME, 0), 11001);
    EXPECT_EQ(platform::socketErrorFromResolver(EAI_AGAIN, 0), 11002);
    EXPECT_EQ(platform::socketErrorFromResolver(EAI_FAIL, 0), 11003);
    EXPECT_EQ(platform::socketErrorFromResolver(EAI_SYSTEM, ECONNREFUSED), 10061);
}

TEST(WSocketResolveTest, Ports)
{
    EXPECT_EQ(WSocketResolvePort("21", "tcp"), 21);
    EXPECT_EQ(WSocketResolvePort("8080abc", "tcp"), 8080);  // the leading digits
    EXPECT_EQ(WSocketResolvePort("  123", "tcp"), 123);     // after leading blanks
    // Text that is not numeric is looked up as a service name for the given protocol; "ftp" over
    // "tcp" gives 21.
    EXPECT_EQ(WSocketResolvePort("ftp", "tcp"), 21);
    EXPECT_EQ(WSocketResolvePort("0", "tcp"), 0);

    // Empty text and 32-character text are refused with "Invalid Port.". An unknown service name
    // instead reports lookup failure 11004, which the table words as "No Data".
    EXPECT_EQ(messageOf([] { WSocketResolvePort("", "tcp"); }), "WSocketResolvePort: Invalid Port.");
    EXPECT_EQ(messageOf([] { WSocketResolvePort(std::string(32, 'a'), "tcp"); }),
              "WSocketResolvePort: Invalid Port.");
    EXPECT_EQ(messageOf([] { WSocketResolvePort("nosuchservice", "tcp"); }),
              "WSocketResolvePort: Cannot convert port 'nosuchservice', Error #11004");
}

TEST(WSocketResolveTest, Protocols)
{
    // Names resolve through the protocol database (tcp 6, udp 17), and a numeric string is taken
    // as the protocol number itself.
    EXPECT_EQ(WSocketResolveProto("tcp"), 6);
    EXPECT_EQ(WSocketResolveProto("udp"), 17);
    EXPECT_EQ(WSocketResolveProto("17"), 17);
    // The same pattern as ports: empty or 40-character input gives "Invalid Protocol.", while an
    // unknown name gives 11004.
    EXPECT_EQ(messageOf([] { WSocketResolveProto(""); }), "WSocketResolveProto: Invalid Protocol.");
    EXPECT_EQ(messageOf([] { WSocketResolveProto(std::string(40, 'p')); }),
              "WSocketResolveProto: Invalid Protocol.");
    EXPECT_EQ(messageOf([] { WSocketResolveProto("bogusproto"); }),
              "WSocketResolveProto: Cannot convert protocol 'bogusproto', Error #11004");
}

TEST(WSocketResolveTest, Hosts)
{
    EXPECT_EQ(WSocketResolveHost("127.0.0.1"), htonl(0x7F000001));
    EXPECT_EQ(WSocketResolveHost("  10.1.2.3 "), htonl(0x0A010203));
    EXPECT_EQ(WSocketResolveHost("255.255.255.255"), 0xFFFFFFFFu);
    // A name rather than a dotted address goes through host lookup; localhost comes back as
    // loopback.
    EXPECT_EQ(WSocketResolveHost("localhost"), htonl(0x7F000001));

    // Empty names and 257-character names are refused with the name quoted between the
    // apostrophes. An unresolvable name reports 11001, which the table calls "Host not found".
    EXPECT_EQ(messageOf([] { WSocketResolveHost(""); }), "WSocketResolveHost: '' Invalid Hostname.");
    const std::string longName(257, 'h');
    EXPECT_EQ(messageOf([&] { WSocketResolveHost(longName); }),
              "WSocketResolveHost: '" + longName + "' Invalid Hostname.");
    // "1..2.3" is reported as an invalid IP address, not as a failed name lookup.
    EXPECT_EQ(messageOf([] { WSocketResolveHost("1..2.3"); }),
              "WSocketResolveHost: '1..2.3' Invalid IP address.");
    EXPECT_EQ(messageOf([] { WSocketResolveHost("no-such-host.invalid"); }),
              "WSocketResolveHost: Cannot convert host address 'no-such-host.invalid', Error #11001");

    // Blanks around the address are trimmed. A leading dot, a part of 256, only three parts, or
    // letters all make it not dotted.
    EXPECT_TRUE(WSocketIsDottedIP(" 192.168.0.1 "));
    EXPECT_FALSE(WSocketIsDottedIP(".1.2.3"));
    EXPECT_FALSE(WSocketIsDottedIP("1.2.3.256"));
    EXPECT_FALSE(WSocketIsDottedIP("1.2.3"));
    EXPECT_FALSE(WSocketIsDottedIP("host.example"));
}

TEST(WinsockInfoTest, DescribesThisPlatform)
{
    // Whatever platform runs the test, the reported version must be 0x0101 and the description
    // must not be empty.
    const TWSAData info = WinsockInfo();
    EXPECT_FALSE(info.szDescription.empty());
    EXPECT_EQ(info.wVersion, 0x0101);
}

// A socket that is not closed (listening on loopback) refuses changes of its
// connection parameters, each with its own message; setting the current value
// again is accepted silently.
TEST(TWSocketSetterTest, ChangesNeedAClosedSocket)
{
    TWSocket s;
    s.SetAddr("127.0.0.1");
    // Port "0" lets the system pick a free port, so Listen succeeds without any peer and the
    // socket leaves the closed state.
    s.SetPort("0");
    s.Listen();
    ASSERT_EQ(s.State(), wsListening);

    // Each Row pairs a setter call with the exact text it must throw.
    struct Row {
        std::function<void()> change;
        std::string message;
    };
    // The three socks setters word their refusal differently ("Can't change socks ...") from the
    // rest, and every text is compared exactly.
    const std::vector<Row> rows = {
        {[&] { s.SetAddr("10.0.0.1"); }, "Cannot change Addr if not closed"},
        {[&] { s.SetPort("21"); }, "Cannot change Port if not closed"},
        {[&] { s.SetProto("udp"); }, "Cannot change Proto if not closed"},
        {[&] { s.SetLocalPort("2000"); }, "Cannot change LocalPort if not closed"},
        {[&] { s.SetLocalAddr("127.0.0.1"); }, "Cannot change LocalAddr if not closed"},
        {[&] { s.SetSocksServer("proxy"); }, "Can't change socks server if not closed"},
        {[&] { s.SetSocksPort("1080"); }, "Can't change socks port if not closed"},
        {[&] { s.SetSocksLevel("4"); }, "Can't change socks level if not closed"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(messageOf(row.change), row.message);

    // Same value as now: no effect, no complaint (blanks are trimmed first).
    EXPECT_NO_THROW(s.SetPort(" 0 "));
    // These match the stored values, so no refusal occurs. Because "tcp" is accepted here without
    // ever being set, it must already be the protocol.
    EXPECT_NO_THROW(s.SetAddr("127.0.0.1"));
    EXPECT_NO_THROW(s.SetProto("tcp"));

    // With an OnError handler the operation reports there and returns.
    int errors = 0;
    // Once OnError is set, a refused change is reported to the handler and SetPort returns
    // normally. The handler runs once and the port keeps its old value "0".
    s.OnError = [&](TCustomWSocket*) { ++errors; };
    EXPECT_NO_THROW(s.SetPort("21"));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(s.Port(), "0");
    s.Close();
}

TEST(TWSocketSetterTest, ValuesThatAreRefused)
{
    TWSocket s;
    // A local address must be dotted; a host name is refused. An empty value is accepted and reads
    // back as 0.0.0.0.
    EXPECT_EQ(messageOf([&] { s.SetLocalAddr("not-an-address"); }), "SetLocalAddr(): Invalid IP address");
    EXPECT_NO_THROW(s.SetLocalAddr(""));
    EXPECT_EQ(s.LocalAddr(), "0.0.0.0");
    // 7 is not an accepted send-flag value and is refused, while wsSendUrgent is stored and read
    // back unchanged.
    EXPECT_EQ(messageOf([&] { s.SetSendFlags(static_cast<TSocketSendFlags>(7)); }), "Invalid SendFlags");
    s.SetSendFlags(wsSendUrgent);
    EXPECT_EQ(s.SendFlags(), wsSendUrgent);
    // The socks level accepts 4, 4A or 5. Lowercase "4a" is stored upper-cased as "4A".
    EXPECT_EQ(messageOf([&] { s.SetSocksLevel("6"); }), "Invalid socks level. Must be 4, 4A or 5.");
    s.SetSocksLevel("4a");
    EXPECT_EQ(s.SocksLevel(), "4A");
}

TEST(TWSocketRulesTest, SendOnASocketThatIsNotConnected)
{
    TWSocket s;
    // A send on a never-connected socket fails with 10057. The message joins the number, the
    // function name and the table text with CR LF, and LastError keeps the number.
    EXPECT_EQ(messageOf([&] { s.SendStr("hello"); }),
              "Error 10057 in function Send\r\nSocket is not connected");
    EXPECT_EQ(s.LastError(), 10057);

    int errors = 0;
    s.OnError = [&](TCustomWSocket*) { ++errors; };
    // With OnError set, SendStr returns -1 instead of throwing, calls the handler once and leaves
    // the socket closed.
    EXPECT_EQ(s.SendStr("hello"), -1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(s.State(), wsClosed);
}

TEST(TWSocketRulesTest, OperationsCheckTheirPreconditions)
{
    TWSocket s;
    // Connect checks the port, then the address, then the protocol. Each message only appears once
    // the earlier values are set.
    EXPECT_EQ(messageOf([&] { s.Connect(); }), "Connect: No Port Specified");
    s.SetPort("21");
    EXPECT_EQ(messageOf([&] { s.Connect(); }), "Connect: No IP Address Specified");
    // The protocol is cleared here because by default one is already present and would pass the
    // third check.
    s.SetProto("");
    s.SetAddr("127.0.0.1");
    EXPECT_EQ(messageOf([&] { s.Connect(); }), "Connect: No Protocol Specified");

    TWSocket l;
    // A socket with no port fails Listen with 10022 (Invalid argument). Accept on a socket that is
    // not listening, and Dup of INVALID_SOCKET, give the same number with their own function text.
    EXPECT_EQ(messageOf([&] { l.Listen(); }),
              "Error 10022 in function listen: port not assigned\r\nInvalid argument");
    EXPECT_EQ(messageOf([&] { l.Accept(); }),
              "Error 10022 in function not a listening socket\r\nInvalid argument");
    EXPECT_EQ(messageOf([&] { l.Dup(INVALID_SOCKET); }), "Error 10022 in function Dup\r\nInvalid argument");
    // A host that cannot be resolved makes Connect throw exactly the resolver's own message.
    EXPECT_EQ(messageOf([&] { l.SetPort("21"); l.SetAddr("no-such-host.invalid"); l.Connect(); }),
              "WSocketResolveHost: Cannot convert host address 'no-such-host.invalid', Error #11001");
}

// After every close the connection parameters count as unassigned again.
TEST(TWSocketRulesTest, CloseForgetsTheConnectionParameters)
{
    TWSocket s;
    s.SetAddr("127.0.0.1");
    s.SetPort("0");
    // Linger is switched off before listening so that the test can see Close switch it back on.
    s.SetLingerOnOff(wsLingerOff);
    s.Listen();
    ASSERT_EQ(s.State(), wsListening);
    s.Close();
    EXPECT_EQ(s.State(), wsClosed);
    // Close puts linger back on, whatever it was set to before.
    EXPECT_EQ(s.LingerOnOff(), wsLingerOn);
    EXPECT_EQ(s.Addr(), "127.0.0.1");  // the text stays ...
    EXPECT_EQ(messageOf([&] { s.Connect(); }), "Connect: No Port Specified");  // ... but is unassigned
}

TEST(TWSocketDnsTest, DottedAddressAndEmptyName)
{
    TWSocket s;
    std::vector<int> done;
    // The handler records every completion code in order; 0 is a successful lookup.
    s.OnDnsLookupDone = [&](TCustomWSocket*, uint16_t e) { done.push_back(e); };
    // A dotted address comes back normalised: blanks are trimmed and leading zeros dropped (001
    // becomes 1), and the result list stays empty.
    s.DnsLookup(" 10.001.2.3 ");
    ASSERT_EQ(done, std::vector<int>{0});  // before DnsLookup returned
    EXPECT_EQ(s.DnsResult(), "10.1.2.3");
    EXPECT_TRUE(s.DnsResultList().empty());

    // An empty name throws when there is no handler. With OnError set, the lookup instead
    // completes through OnDnsLookupDone with 10022.
    EXPECT_EQ(messageOf([&] { s.DnsLookup(""); }), "DNS lookup: invalid host name.");
    s.OnError = [](TCustomWSocket*) {};
    s.DnsLookup("");
    EXPECT_EQ(done, (std::vector<int>{0, 10022}));
}
