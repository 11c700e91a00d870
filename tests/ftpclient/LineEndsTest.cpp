// Text-mode line ends: every input is converted whole, then cut at every
// position into two reads, and fed one byte per read; the result must not
// depend on where the reads end.
#include "ftpclient/LineEnds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::string network;  // as the bytes travel
    std::string local;    // as the file holds them
    const char* why;
};

// Downloads: the network's CR LF becomes LF; nothing else changes.
const std::vector<Case> kDownloads = {
    {"", "", "nothing"},
    {"caf\xc3\xa9\r\n", "caf\xc3\xa9\n", "one line"},
    {"a\r\nb\r\n\r\n", "a\nb\n\n", "an empty line"},
    {"a\rb", "a\rb", "a lone CR is data"},
    {"a\r\r\nb", "a\r\nb", "CR CR LF: the first CR is data"},
    {"a\nb", "a\nb", "a lone LF stays"},
    {"end\r", "end\r", "a CR at the very end is written at the close"},
    {"\r\n\r\n", "\n\n", "line ends only"},
    {std::string("nul\0\r\n", 6), std::string("nul\0\n", 5), "NUL passes"},
};

// Uploads: a lone LF becomes CR LF; a CR LF stays one line end.
const std::vector<Case> kUploads = {
    {"", "", "nothing"},
    {"caf\xc3\xa9\r\n", "caf\xc3\xa9\n", "one line"},
    {"a\r\nb\r\n", "a\r\nb\r\n", "CR LF already there stays one line end"},
    {"a\r\n\r\nb", "a\n\nb", "two lone LFs"},
    {"a\rb\r\n", "a\rb\n", "a lone CR is data"},
    {"\r", "\r", "a lone CR is sent as it is"},
    {"x\r\r\n", "x\r\r\n", "CR, then CR LF: unchanged"},
};

std::string download(const std::vector<std::string>& reads)
{
    kiv::CrLfToLf conv;
    std::string out;
    for (const std::string& r : reads)
        conv.Convert(r.data(), r.size(), out);
    conv.Finish(out);
    return out;
}

std::string upload(const std::vector<std::string>& blocks)
{
    kiv::LfToCrLf conv;
    std::string out;
    for (const std::string& b : blocks)
        conv.Convert(b.data(), b.size(), out);
    return out;
}

std::vector<std::vector<std::string>> everyCut(const std::string& data)
{
    std::vector<std::vector<std::string>> ways;
    for (std::size_t cut = 0; cut <= data.size(); ++cut)
        ways.push_back({data.substr(0, cut), data.substr(cut)});
    std::vector<std::string> bytes;
    for (char c : data)
        bytes.emplace_back(1, c);
    ways.push_back(bytes);
    return ways;
}

}  // namespace

TEST(LineEnds, DownloadsTurnCrLfIntoLfWhereverTheReadsEnd)
{
    for (const Case& c : kDownloads)
        for (const auto& reads : everyCut(c.network))
            EXPECT_EQ(download(reads), c.local) << c.why << ", " << reads.size() << " reads";
}

TEST(LineEnds, UploadsTurnLoneLfIntoCrLfWhereverTheBlocksEnd)
{
    for (const Case& c : kUploads)
        for (const auto& blocks : everyCut(c.local))
            EXPECT_EQ(upload(blocks), c.network) << c.why << ", " << blocks.size() << " blocks";
}

TEST(LineEnds, ATextFileSurvivesTheRoundTrip)
{
    const std::string file = "line one\nline two\r\n\nlast\rline\n";
    const std::string network = upload({file.substr(0, 9), file.substr(9)});
    EXPECT_EQ(network, "line one\r\nline two\r\n\r\nlast\rline\r\n");
    EXPECT_EQ(download({network}), "line one\nline two\n\nlast\rline\n");
}
