// Framing of control-connection replies, fed whole and split at every byte.
#include "ftpclient/FtpReplyReader.h"
#include "ftpclient/FtpTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kiv;

namespace {

// Feeds `bytes` to a reader in pieces cut at `cuts` and collects the lines.
std::vector<std::string> Cut(const std::string& bytes, bool acceptLF, const std::vector<size_t>& cuts)
{
    // Copies each piece straight into the reader's free space, then drains every complete line
    // after each commit, so a line is collected as soon as its end arrives.
    FtpReplyReader reader;
    std::vector<std::string> lines;
    size_t pos = 0;
    auto feed = [&](size_t end) {
        std::memcpy(reader.freeSpace(), bytes.data() + pos, end - pos);
        reader.commit(end - pos);
        pos = end;
        std::string line;
        while (reader.nextLine(line, acceptLF))
            lines.push_back(line);
    };
    for (size_t c : cuts)
        feed(c);
    // Each cut is an end offset, and this last feed covers the rest. With no cuts, the whole input
    // goes in at once.
    feed(bytes.size());
    return lines;
}

}  // namespace

TEST(FtpReplyReader, LinesAreTheSameWhereverTheBytesAreSplit)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool acceptLF;
        std::vector<std::string> lines;
    };
    // The cases show that LF alone ends a line only with acceptLF. An LF inside a CR LF line stays
    // in the text, and an unfinished tail is never returned.
    const Case cases[] = {
        {"crlf", "220-Hi\r\n220 Ready\r\n", true, {"220-Hi", "220 Ready"}},
        {"lf only, accepted", "230-a\n230 b\n", true, {"230-a", "230 b"}},
        {"lf only, refused: nothing complete", "230-a\n230 b\n", false, {}},
        {"lf inside crlf line without acceptLF", "200 a\nb\r\n", false, {"200 a\nb"}},
        {"trailing CRs stripped", "200 x\r\r\n", true, {"200 x"}},
        {"empty line", "\r\n200 ok\r\n", false, {"", "200 ok"}},
        {"incomplete tail kept", "200 ok\r\n331 pa", true, {"200 ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cut(c.bytes, c.acceptLF, {}), c.lines);
        // Every single split point is tried, then one byte per commit; all must give the same
        // lines.
        for (size_t split = 1; split < c.bytes.size(); ++split)
            EXPECT_EQ(Cut(c.bytes, c.acceptLF, {split}), c.lines) << "split at " << split;
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < c.bytes.size(); ++i)
            everyByte.push_back(i);
        EXPECT_EQ(Cut(c.bytes, c.acceptLF, everyByte), c.lines);
    }
}

TEST(FtpReplyReader, BufferFillsUpWithoutALineEnd)
{
    FtpReplyReader reader;
    std::string garbage(FtpReplyReader::kBufferSize, 'x');
    size_t taken = 0;
    // Fills the buffer in steps of at most 1000 bytes. The reader accepts one byte less than
    // kBufferSize, and a full buffer with no line end gives no line.
    while (!reader.full()) {
        size_t n = std::min(reader.freeCount(), size_t{1000});
        std::memcpy(reader.freeSpace(), garbage.data() + taken, n);
        reader.commit(n);
        taken += n;
    }
    EXPECT_EQ(taken, FtpReplyReader::kBufferSize - 1);
    std::string line;
    EXPECT_FALSE(reader.nextLine(line, true));
}

TEST(FtpReplyReader, ReplyNumberRule)
{
    struct Case {
        const char* line;
        bool startsWithDigit;
        int code;
        bool continued;
    };
    // The leading digits decide. continued is true only when '-' follows them. A leading space or
    // sign gives a code but startsWithDigit false. A number that is too long is capped at
    // 999999999.
    const Case cases[] = {
        {"220 Ready", true, 220, false},
        {"220-Welcome", true, 220, true},
        {"220", true, 220, false},
        {" 220 indented continuation", false, 220, false},
        {"Welcome text", false, 0, false},
        {"", false, 0, false},
        {"123 inside a multi-line reply ends it", true, 123, false},
        {"99999999999999999999 huge", true, 999999999, false},
        {"-5 signed", false, -5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto n = ReadReplyNumber(c.line);
        EXPECT_EQ(n.startsWithDigit, c.startsWithDigit);
        EXPECT_EQ(n.code, c.code);
        EXPECT_EQ(n.continued, c.continued);
    }
}

TEST(FtpTables, AcceptedCodes)
{
    EXPECT_TRUE(CodeAccepted(FindStepInfo(FtpStep::User)->codes, 230));
    EXPECT_TRUE(CodeAccepted(FindStepInfo(FtpStep::User)->codes, 331));
    EXPECT_FALSE(CodeAccepted(FindStepInfo(FtpStep::User)->codes, 200));
    EXPECT_TRUE(CodeAccepted(FindStepInfo(FtpStep::Quote)->codes, 499));
    EXPECT_FALSE(CodeAccepted(FindStepInfo(FtpStep::Quote)->codes, 502));
    EXPECT_EQ(SequenceInfo(FtpSequence::AppendFile).request, rqTransmit);
    EXPECT_FALSE(SequenceInfo(FtpSequence::Directory).steps & StepBit(FtpStep::Ls));
}
