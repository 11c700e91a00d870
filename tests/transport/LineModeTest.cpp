// Line mode of the socket against a real loopback peer: lines cut at every
// position between two reads, one- and multi-byte line ends, echo and
// editing, switching the mode with bytes waiting, the bound on a line that
// never ends, and the last partial line of a closed session.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackPeer.h"
#include "TestSupport.h"
#include "transport/WSocket.h"

using kivtest::pumpEvents;
using kivtest::waitUntil;

namespace {

// A line-mode socket connected to a LoopbackPeer; every OnDataAvailable
// takes what Receive gives (at most `readSize` bytes) as one record.
class LineClient {
public:
    explicit LineClient(const std::string& lineEnd, int readSize = 65536) : readSize_(readSize)
    {
        socket.SetLineEnd(lineEnd);
        socket.SetLineMode(true);
        socket.OnDataAvailable = [this](TCustomWSocket* s, uint16_t) {
            ++calls;
            std::string buf(static_cast<size_t>(readSize_), '\0');
            const int n = s->Receive(buf.data(), readSize_);
            if (n > 0)
                records.push_back(buf.substr(0, static_cast<size_t>(n)));
            if (onRecord)
                onRecord();
        };
        socket.OnSessionClosed = [this](TCustomWSocket*, uint16_t) { records.push_back("<closed>"); };
        socket.SetAddr("127.0.0.1");
        socket.SetPort(std::to_string(peer.port()));
        socket.Connect();
        connected = waitUntil([&] { return peer.tryAccept() && socket.State() == wsConnected; });
    }

    void send(const std::string& bytes, int settleMs = 15)
    {
        peer.sendAll(bytes);
        pumpEvents(settleMs);
    }

    // Closes the peer and waits for the socket to notice.
    void finish()
    {
        peer.closeGracefully();
        waitUntil([&] { return !records.empty() && records.back() == "<closed>"; }, 3000);
    }

    LoopbackPeer peer;
    TWSocket socket;
    bool connected = false;
    int calls = 0;
    std::vector<std::string> records;
    std::function<void()> onRecord;

private:
    int readSize_;
};

}  // namespace

// Every stream is cut once at every position; the lines come out the same.
TEST(LineModeTest, LinesCutAtEveryPosition)
{
    struct Case {
        std::string lineEnd;
        std::string stream;
        std::vector<std::string> lines;  // the last one without an end, given at close
    };
    const std::vector<Case> cases = {
        {"\r\n", "ab\r\ncd\r\n\r\nlast", {"ab\r\n", "cd\r\n", "\r\n", "last"}},
        {"\n", "one\ntwo\n\nx", {"one\n", "two\n", "\n", "x"}},
        {"END", "aEbENDcdENENDENDtail", {"aEbEND", "cdENEND", "END", "tail"}},
        {"\r\n", "no end at all", {"no end at all"}},
    };
    for (const Case& k : cases) {
        for (size_t cut = 1; cut < k.stream.size(); ++cut) {
            SCOPED_TRACE("end \"" + k.lineEnd + "\" cut at " + std::to_string(cut));
            LineClient c(k.lineEnd);
            ASSERT_TRUE(c.connected);
            c.send(k.stream.substr(0, cut));
            c.send(k.stream.substr(cut));
            c.finish();
            std::vector<std::string> expected = k.lines;
            expected.push_back("<closed>");
            EXPECT_EQ(c.records, expected);
        }
    }
}

// A handler reading two bytes at a time is called again at once for the
// rest of its line; nothing of the next line leaks into the last piece.
TEST(LineModeTest, PartialReadsOfALine)
{
    LineClient c("\r\n", 2);
    ASSERT_TRUE(c.connected);
    c.send("abc\r\nde\r\n");
    EXPECT_EQ(c.records, (std::vector<std::string>{"ab", "c\r", "\n", "de", "\r\n"}));
    EXPECT_EQ(c.calls, 5);
}

TEST(LineModeTest, EchoAndEditing)
{
    struct Case {
        const char* what;
        bool edit;
        std::vector<std::string> pieces;  // sent one after the other
        std::vector<std::string> lines;
        std::string echo;
    };
    const std::vector<Case> cases = {
        {"plain echo", false, {"abc\r", "\n"}, {"abc\r\n"}, "abc\r\n"},
        {"backspace", true, {"ab\bc\r\n"}, {"ac\r\n"}, "ab\b \bc\r\n"},
        {"backspace across reads", true, {"ab", "\b\bc\r\n"}, {"c\r\n"}, "ab\b \b\b \bc\r\n"},
        {"backspace at the line start is dropped", true, {"\bx\r\n"}, {"x\r\n"}, "x\r\n"},
        {"backspace never eats the previous line", true, {"x\r\n\by\r\n"}, {"x\r\n", "y\r\n"}, "x\r\ny\r\n"},
        {"backspace that completes a line end", true, {"a\r", "z\b\n"}, {"a\r\n"}, "a\rz\b \b\n"},
        {"tab to the next multiple of eight", true, {"a\tb\t\r\n"}, {"a       b       \r\n"},
         "a       b       \r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LineClient c("\r\n");
        ASSERT_TRUE(c.connected);
        c.socket.SetLineEcho(true);
        c.socket.SetLineEdit(k.edit);
        for (const auto& p : k.pieces)
            c.send(p, 30);
        EXPECT_EQ(c.records, k.lines);
        waitUntil([&] {
            c.peer.readAvailable();
            return c.peer.received().size() >= k.echo.size();
        }, 2000);
        EXPECT_EQ(c.peer.received(), k.echo);
    }
}

// Switching the mode with bytes waiting delivers them in the new mode once
// the current event has returned.
TEST(LineModeTest, SwitchingModeWithDataWaiting)
{
    {
        LineClient c("\r\n");
        ASSERT_TRUE(c.connected);
        c.onRecord = [&] {
            if (c.records.size() == 1)
                c.socket.SetLineMode(false);
            EXPECT_EQ(c.calls, static_cast<int>(c.records.size()));  // never re-entered
        };
        c.send("one\r\ntwo\r\nthree", 40);
        EXPECT_EQ(c.records, (std::vector<std::string>{"one\r\n", "two\r\nthree"}));
    }
    {
        LineClient c("\r\n");
        ASSERT_TRUE(c.connected);
        c.send("partial", 30);
        EXPECT_TRUE(c.records.empty());
        c.socket.SetLineMode(false);
        EXPECT_TRUE(c.records.empty());  // not from inside the call
        pumpEvents(30);
        EXPECT_EQ(c.records, std::vector<std::string>{"partial"});
        // Back to lines: what comes now is split again.
        c.socket.SetLineMode(true);
        c.send("a\r\nb\r\n", 30);
        EXPECT_EQ(c.records, (std::vector<std::string>{"partial", "a\r\n", "b\r\n"}));
    }
    {
        // On again while a line waits unread: it is found and delivered.
        LineClient c("\r\n");
        ASSERT_TRUE(c.connected);
        c.socket.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
            if (!s->RcvdCount())
                return;
            std::string buf(5, '\0');
            const int n = s->Receive(buf.data(), 5);  // "one\r\n" exactly
            c.records.push_back(buf.substr(0, static_cast<size_t>(std::max(n, 0))));
            c.socket.SetLineMode(false);
            c.socket.SetLineMode(true);
        };
        c.send("one\r\ntwo\r\n", 40);
        EXPECT_EQ(c.records, (std::vector<std::string>{"one\r\n", "two\r\n"}));
    }
}

// A peer that never ends its line: the bytes so far become one line at the
// bound, and memory stays at the bound.
TEST(LineModeTest, LineWithoutEndIsCutAtTheBound)
{
    {
        LineClient c("\r\n");
        ASSERT_TRUE(c.connected);
        c.socket.SetLineLimit(16);
        c.send(std::string(40, 'z') + "\r\nok\r\n", 40);
        EXPECT_EQ(c.records, (std::vector<std::string>{std::string(16, 'z'), std::string(16, 'z'),
                                                        std::string(8, 'z') + "\r\n", "ok\r\n"}));
    }
    {
        const int mib = TCustomLineWSocket::kDefaultLineLimit;
        LineClient c("\r\n", 2 * mib);
        ASSERT_TRUE(c.connected);
        EXPECT_EQ(c.socket.LineLimit(), 1024 * 1024);
        // In pieces, so that the socket (same thread) reads while we send.
        const std::string piece(65536, 'q');
        for (int i = 0; i < 3 * 16; ++i)
            c.send(piece, 1);
        c.send(std::string(10, 'q'), 1);
        ASSERT_TRUE(waitUntil([&] { return c.records.size() == 3; }, 10000));
        for (const auto& r : c.records)
            EXPECT_EQ(r.size(), static_cast<size_t>(mib));
        c.finish();
        ASSERT_EQ(c.records.size(), 5u);
        EXPECT_EQ(c.records[3], std::string(10, 'q'));
    }
}

// With line mode off nothing changes: bytes come as the system has them.
TEST(LineModeTest, OffIsTransparent)
{
    LineClient c("\r\n");
    ASSERT_TRUE(c.connected);
    c.socket.SetLineMode(false);
    c.send("a\r\nb", 30);
    EXPECT_EQ(c.records, std::vector<std::string>{"a\r\nb"});
}
