// Data connections: listings, downloads, uploads and resumes against
// pyftpdlib and vsftpd in active and passive mode, and the replies only the
// scripted server sends.
#include "FtpTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace kiv;
using namespace ftptest;
using kivtest::ScratchDir;

namespace {

// Gives the same bytes for the same seed, so a failure can be repeated. Each byte is the low 8
// bits of one mt19937 draw, so NUL, CR and LF all turn up, which tests binary transfers.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(gen() & 0xff);
    return s;
}

// Compares file contents without printing megabytes on a mismatch.
testing::AssertionResult Same(const std::string& got, const std::string& want)
{
    if (got == want)
        return testing::AssertionSuccess();
    // i stops at the first index that differs, or at the shorter length. Example: "abcX" against
    // "abcY" reports sizes 4 / 4 and the first difference at 3. A cut-off download reports its own
    // length as the difference.
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    return testing::AssertionFailure() << "sizes " << got.size() << " / " << want.size() << ", first difference at "
                                       << i;
}

enum class Server { Pyftpdlib, Vsftpd };

struct Setup {
    Server server;
    bool passive;
};

std::string Name(const testing::TestParamInfo<Setup>& info)
{
    // Builds the test name suffix from the parameter: server name plus "_active" or "_passive",
    // joined with underscores so gtest accepts the name.
    return std::string(info.param.server == Server::Pyftpdlib ? "pyftpdlib" : "vsftpd") +
           (info.param.passive ? "_passive" : "_active");
}

}  // namespace

// One server with a root folder, and a logged-in recording client.
class FtpTransfer : public testing::TestWithParam<Setup> {
protected:
    // The three files are written into the served root before the server starts. The two servers
    // need different accounts and upload places: the first logs in as user/pass, the second logs
    // in anonymously and takes uploads under "upload/". Every upload path in the tests is
    // therefore prefixed with uploadDir. If the server or the login fails, the ASSERTs stop the
    // test before its body runs.
    void SetUp() override
    {
        kivtest::writeFile(root.file("big.bin"), content);
        kivtest::writeFile(root.file("empty.bin"), "");
        kivtest::writeFile(root.file("notes.txt"), "one\r\ntwo\r\n");
        if (GetParam().server == Server::Pyftpdlib) {
            server = kivtest::startPyFtpd(root.path());
            ASSERT_TRUE(server->started());
            ASSERT_TRUE(r.login(server->port(), "user", "pass"));
            uploadDir = "";
        } else {
            server = startVsftpd(root.path());
            ASSERT_TRUE(server->started()) << server->output();
            ASSERT_TRUE(r.login(server->port(), "anonymous", "guest@"));
            uploadDir = "upload/";
        }
        r.ftp.SetPassive(GetParam().passive);
        // Binary type is set before any transfer, because the contents hold CR and LF bytes that
        // text-mode line-end conversion could change.
        ASSERT_EQ(Run(&TCustomFtpCli::TypeBinary), 0);
    }

    // Runs a request and waits for its completion; returns its error.
    int Run(void (TCustomFtpCli::*op)())
    {
        // Counting from before lets Run be called many times on the same client. Each call waits
        // for exactly one more completion.
        const size_t before = r.done.size();
        r.call(op);
        // On timeout, the client's display trace and the server's output are dumped for diagnosis,
        // and the test keeps going.
        if (!r.waitDone(before + 1, 30000)) {
            std::string trace;
            for (const auto& line : r.display)
                trace += line + "\n";
            ADD_FAILURE() << "no completion; client trace:\n" << trace << "server:\n" << server->output();
        }
        // Pumping a little longer after the completion lets a late extra event arrive. The size
        // check then catches a request that was reported twice.
        kivtest::pumpEvents(50);
        EXPECT_EQ(r.done.size(), before + 1);
        // Returns -1 when nothing has ever completed, so a caller comparing with 0 fails instead
        // of reading an empty vector.
        return r.done.empty() ? -1 : r.done.back().error;
    }

    std::string Served(const std::string& name) { return kivtest::readFile(root.file(name)); }

    ScratchDir root, local;
    // 700 KiB plus 13 bytes spans many blocks and leaves a short last block. With 20480-byte
    // blocks that is 35 full blocks and one block of 13 bytes.
    std::string content = RandomBytes(700 * 1024 + 13, 7);
    std::unique_ptr<kivtest::ServerProcess> server;
    RecordingClient r;
    std::string uploadDir;
};

TEST_P(FtpTransfer, ListingGoesToOnDisplayFileLineByLine)
{
    // With DisplayFileFlag set, the listing goes to OnDisplayFile. The loop below checks that no
    // piece still holds a CR or LF.
    r.ftp.DisplayFileFlag = true;
    r.ftp.HostFileName = "";
    EXPECT_EQ(Run(&TCustomFtpCli::Dir), 0) << r.ftp.LastResponse();
    EXPECT_EQ(r.done.back().rq, rqDir);
    int names = 0;
    for (const auto& p : r.pieces) {
        EXPECT_EQ(p.find_first_of("\r\n"), std::string::npos);
        // Counts the pieces that name big.bin or notes.txt. A total of 2 means each name appeared
        // in exactly one piece; empty.bin is not counted.
        names += p.find("big.bin") != std::string::npos || p.find("notes.txt") != std::string::npos;
    }
    EXPECT_EQ(names, 2);
    EXPECT_EQ(r.ftp.StatusCode(), 226);

    r.pieces.clear();
    EXPECT_EQ(Run(&TCustomFtpCli::Ls), 0);
    EXPECT_EQ(r.done.back().rq, rqLs);
    // binary_search needs a sorted range, so the server's name order does not matter.
    std::sort(r.pieces.begin(), r.pieces.end());
    EXPECT_TRUE(std::binary_search(r.pieces.begin(), r.pieces.end(), "notes.txt"));
}

TEST_P(FtpTransfer, DownloadUploadAppendAndResumeAreByteIdentical)
{
    // Download.
    r.ftp.HostFileName = "big.bin";
    r.ftp.LocalFileName = local.file("big.bin");
    std::vector<std::int64_t> counts;
    r.ftp.OnProgress = [&](TCustomFtpCli*, std::int64_t c, bool&) { counts.push_back(c); };
    EXPECT_EQ(Run(&TCustomFtpCli::Get), 0) << r.ftp.LastResponse();
    EXPECT_EQ(r.done.back().rq, rqGet);
    EXPECT_TRUE(Same(kivtest::readFile(local.file("big.bin")), content));
    EXPECT_EQ(r.ftp.ByteCount(), static_cast<std::int64_t>(content.size()));
    // Progress counts must never go down during the download.
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(r.ftp.ResumeAt, 0);
    // rfind(..., 0) == 0 tests for a prefix. The last display line must begin with the full size,
    // e.g. "! 716813 bytes received/sent in ".
    EXPECT_EQ(r.display.back().rfind("! " + std::to_string(content.size()) + " bytes received/sent in ", 0), 0u);

    // Resume a partial download: REST with the local size, the rest appended.
    kivtest::writeFile(local.file("part.bin"), content.substr(0, 1000));
    r.ftp.LocalFileName = local.file("part.bin");
    const size_t shownBefore = r.display.size();
    // RestGet takes its offset from the local file's current size: 1000 bytes already present give
    // "REST 1000". ByteCount then counts only the 716813 - 1000 bytes fetched after that point.
    EXPECT_EQ(Run(&TCustomFtpCli::RestGet), 0) << r.ftp.LastResponse();
    EXPECT_EQ(r.done.back().rq, rqRestGet);
    EXPECT_TRUE(Same(kivtest::readFile(local.file("part.bin")), content));
    EXPECT_EQ(r.ftp.ByteCount(), static_cast<std::int64_t>(content.size() - 1000));
    // Only the display lines added by this request are searched, starting at shownBefore.
    EXPECT_NE(std::find(r.display.begin() + shownBefore, r.display.end(), "> REST 1000"), r.display.end());

    // Upload, then upload the same again resumed from the middle.
    r.ftp.LocalFileName = local.file("big.bin");
    r.ftp.HostFileName = uploadDir + "up.bin";
    EXPECT_EQ(Run(&TCustomFtpCli::Put), 0) << r.ftp.LastResponse();
    EXPECT_EQ(r.done.back().rq, rqPut);
    EXPECT_TRUE(Same(Served(uploadDir + "up.bin"), content));

    kivtest::writeFile(local.file("half.bin"), content.substr(0, 5000));
    r.ftp.LocalFileName = local.file("half.bin");
    r.ftp.HostFileName = uploadDir + "resumed.bin";
    EXPECT_EQ(Run(&TCustomFtpCli::Put), 0);
    r.ftp.LocalFileName = local.file("big.bin");
    // For RestPut the caller supplies the offset, here the 5000 bytes the previous Put left on the
    // server. The byte-identical check proves that the rest of big.bin was sent from that
    // position.
    r.ftp.ResumeAt = 5000;  // the caller's offset: the size on the server
    EXPECT_EQ(Run(&TCustomFtpCli::RestPut), 0) << r.ftp.LastResponse();
    EXPECT_EQ(r.done.back().rq, rqPut);  // the upload step reports its own code
    EXPECT_TRUE(Same(Served(uploadDir + "resumed.bin"), content));
    // ResumeAt is back at 0 after the resumed upload, so the next transfer starts from the
    // beginning unless the offset is set again.
    EXPECT_EQ(r.ftp.ResumeAt, 0);

    // Append.
    kivtest::writeFile(local.file("tail.bin"), "TAIL");
    r.ftp.LocalFileName = local.file("tail.bin");
    r.ftp.HostFileName = uploadDir + "up.bin";
    EXPECT_EQ(Run(&TCustomFtpCli::Append), 0) << r.ftp.LastResponse();
    EXPECT_EQ(r.done.back().rq, rqAppend);
    // Append adds to the existing up.bin: the full content followed by the 4 bytes "TAIL".
    EXPECT_TRUE(Same(Served(uploadDir + "up.bin"), content + "TAIL"));
}

// Each block read from the local file is announced by one progress event, so
// the block size decides how many a file costs; the largest block keeps an
// upload to a few events per megabyte.
TEST_P(FtpTransfer, UploadBlocksOfEverySizeRaiseOneProgressEachAndArriveIntact)
{
    r.ftp.LocalFileName = local.file("up.bin");
    kivtest::writeFile(r.ftp.LocalFileName, content);
    const int largest = TCustomFtpCli::kMaxBlockSize;
    struct Case {
        int asked, used;
    } cases[] = {{1514, 1514}, {20480, 20480}, {largest, largest}, {largest + 5, largest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        r.ftp.SetBlockSize(c.asked);
        EXPECT_EQ(r.ftp.BlockSize(), c.used);
        const std::string name = uploadDir + "block" + std::to_string(c.asked) + ".bin";
        r.ftp.HostFileName = name;
        std::vector<std::int64_t> counts;
        r.ftp.OnProgress = [&](TCustomFtpCli*, std::int64_t n, bool&) { counts.push_back(n); };
        EXPECT_EQ(Run(&TCustomFtpCli::Put), 0) << r.ftp.LastResponse();
        EXPECT_TRUE(Same(Served(name), content));
        // One before every block, and one more that finds the end of the file.
        std::vector<std::int64_t> expected;
        // Expected offsets for 20480-byte blocks: 0, 20480, ..., 716800 (36 values), then 716813.
        for (std::int64_t at = 0; at < static_cast<std::int64_t>(content.size()); at += c.used)
            expected.push_back(at);
        expected.push_back(static_cast<std::int64_t>(content.size()));
        EXPECT_EQ(counts, expected);
    }
}

TEST_P(FtpTransfer, EmptyFilesBothWays)
{
    r.ftp.HostFileName = "empty.bin";
    r.ftp.LocalFileName = local.file("empty.bin");
    // The local file already holds data, so the checks below prove that a zero-byte download
    // empties it instead of leaving the old content.
    kivtest::writeFile(local.file("empty.bin"), "old content");
    EXPECT_EQ(Run(&TCustomFtpCli::Get), 0) << r.ftp.LastResponse();
    EXPECT_TRUE(std::filesystem::exists(local.file("empty.bin")));
    EXPECT_EQ(kivtest::readFile(local.file("empty.bin")), "");

    // LocalFileName still names the now-empty local file, so this uploads zero bytes.
    r.ftp.HostFileName = uploadDir + "empty-up.bin";
    EXPECT_EQ(Run(&TCustomFtpCli::Put), 0) << r.ftp.LastResponse();
    EXPECT_TRUE(std::filesystem::exists(root.file(uploadDir + "empty-up.bin")));
    EXPECT_EQ(Served(uploadDir + "empty-up.bin"), "");
    EXPECT_EQ(r.ftp.ByteCount(), 0);
}

TEST_P(FtpTransfer, LocalFileProblemsAreReported)
{
    // A download whose local file cannot be created.
    const std::string bad = local.file("no/such/folder/x.bin");
    r.ftp.HostFileName = "big.bin";
    r.ftp.LocalFileName = bad;
    // The folder chain does not exist, so the local open fails. The request ends with 550, and the
    // LastResponse text carries the OS error.
    EXPECT_EQ(Run(&TCustomFtpCli::Get), 550);
    EXPECT_EQ(r.ftp.LastResponse(), "Unable to open local file " + bad + ": No such file or directory");
    EXPECT_EQ(r.ftp.StatusCode(), 550);

    // An upload of a missing local file.
    r.ftp.HostFileName = uploadDir + "never.bin";
    // LocalFileName still names the missing path, so here the upload fails. The upload reports
    // 426, not 550. ErrorMessage holds the text with the code in front, and the display line adds
    // "! " in front of that.
    EXPECT_EQ(Run(&TCustomFtpCli::Put), 426);
    EXPECT_EQ(r.done.back().rq, rqPut);
    EXPECT_EQ(r.ftp.ErrorMessage(), "426 Unable to open local file " + bad + ": No such file or directory");
    EXPECT_EQ(r.display.back(), "! 426 Unable to open local file " + bad + ": No such file or directory");

    // An upload cancelled by the application.
    kivtest::writeFile(local.file("c.bin"), "c");
    r.ftp.LocalFileName = local.file("c.bin");
    // Setting cancel in OnReadyToTransmit stops the upload, which is reported as 426.
    r.ftp.OnReadyToTransmit = [](TCustomFtpCli*, bool& cancel) { cancel = true; };
    EXPECT_EQ(Run(&TCustomFtpCli::Put), 426);
    EXPECT_EQ(r.display.back(), "! 426 Transmit cancelled by application");

    // The connection is still usable.
    r.ftp.OnReadyToTransmit = nullptr;
    EXPECT_EQ(Run(&TCustomFtpCli::Pwd), 0);
    EXPECT_TRUE(r.ftp.Connected());
}

TEST_P(FtpTransfer, AbortThroughOnProgressClosesOnlyTheDataConnection)
{
    // 64 MiB keeps the transfer running long enough for the third progress event to ask for the
    // abort.
    const std::string huge = RandomBytes(64 * 1024 * 1024, 3);
    kivtest::writeFile(root.file("huge.bin"), huge);
    r.ftp.HostFileName = "huge.bin";
    r.ftp.LocalFileName = local.file("huge.bin");
    int calls = 0;
    // abort turns true on the third event and stays true after that.
    r.ftp.OnProgress = [&](TCustomFtpCli*, std::int64_t, bool& abort) { abort = ++calls >= 3; };
    const int error = Run(&TCustomFtpCli::Get);
    EXPECT_NE(std::find(r.display.begin(), r.display.end(), "! Abort requested"), r.display.end());
    EXPECT_LT(r.ftp.ByteCount(), static_cast<std::int64_t>(huge.size()));
    // The server's reply ended the request: a failure code with the notice, or 226.
    if (error != 0) {
        // When the request fails, its error is the server's status code.
        EXPECT_EQ(error, r.ftp.StatusCode());
        EXPECT_NE(std::find(r.display.begin(), r.display.end(), "! RETR/LIST/NLST Failed"), r.display.end());
    }
    // Only the data connection closed: the control connection is still up, and a later PWD
    // succeeds.
    EXPECT_TRUE(r.ftp.Connected());
    r.ftp.OnProgress = nullptr;
    EXPECT_EQ(Run(&TCustomFtpCli::Pwd), 0);
}

// Every FtpTransfer test runs four times: each server in active and in passive mode.
INSTANTIATE_TEST_SUITE_P(Servers, FtpTransfer,
                         testing::Values(Setup{Server::Pyftpdlib, false}, Setup{Server::Pyftpdlib, true},
                                         Setup{Server::Vsftpd, false}, Setup{Server::Vsftpd, true}),
                         Name);

// Receive on a client that was never connected. It opens the session itself, fetches the file, and
// raises one completion after the close. The status then still holds the 226 transfer reply, and
// the event order is connected, closed, done.
TEST(FtpTransferSequence, ReceiveReportsTheTransferReplyAfterTheClose)
{
    ScratchDir root, local;
    kivtest::writeFile(root.file("f.txt"), "hello");
    auto server = kivtest::startPyFtpd(root.path());
    RecordingClient r;
    r.setLogin(server->port(), "user", "pass");
    r.ftp.HostFileName = "f.txt";
    r.ftp.LocalFileName = local.file("f.txt");
    r.ftp.SetPassive(true);
    r.call(&TCustomFtpCli::Receive);
    ASSERT_TRUE(r.waitDone());
    EXPECT_EQ(r.done[0].rq, rqReceive);
    EXPECT_EQ(r.done[0].error, 0);
    EXPECT_EQ(r.ftp.StatusCode(), 226);
    EXPECT_EQ(r.ftp.LastResponse().substr(0, 3), "226");
    EXPECT_EQ(r.order, (std::vector<std::string>{"connected", "closed", "done"}));
    EXPECT_EQ(kivtest::readFile(local.file("f.txt")), "hello");
}

// ---------------------------------------------------------------- scripted server

namespace {

// A scripted server plus a client that is already past the greeting. Members are destroyed in
// reverse order: the client, then the server, then the scratch dir that holds the script.
struct ScriptedRun {
    ScratchDir dir;
    std::unique_ptr<kivtest::ServerProcess> server;
    RecordingClient r;

    explicit ScriptedRun(const std::string& rules, bool passive)
    {
        // The rules are placed after a fixed 220 greeting. Callers pass a JSON array of
        // match/actions rules.
        server = startScripted(dir, "{\"greeting\": [{\"send\": \"220 Hi\\r\\n\"}], \"commands\": " + rules + "}");
        r.ftp.HostName = "127.0.0.1";
        r.ftp.SetPort(std::to_string(server->port()));
        // Only Open is issued, with no USER, so a transcript holds just the commands the test
        // itself causes.
        r.call(&TCustomFtpCli::Open);
        r.waitDone();
        r.ftp.SetPassive(passive);
    }
    int Run(void (TCustomFtpCli::*op)())
    {
        const size_t before = r.done.size();
        r.call(op);
        EXPECT_TRUE(r.waitDone(before + 1));
        // Scripted actions include sleeps, so the pump is longer than in the fixture. Late events
        // must show up before the size check.
        kivtest::pumpEvents(300);
        EXPECT_EQ(r.done.size(), before + 1);
        return r.done.back().error;
    }
};

// The address in this reply is not used by the client (see PassiveRepliesDecideOnlyThePort); only
// the port fields matter.
const char* kPasv = R"({"match": "PASV", "actions": [{"pasv": "227 Entering Passive Mode (10,0,0,5,{p1},{p2}).\r\n"}]})";
const char* kPort = R"({"match": "PORT", "actions": [{"send": "200 PORT ok.\r\n"}]})";

}  // namespace

TEST(FtpScriptedTransfer, EndNeedsBothTheFinalReplyAndTheDataClose)
{
    struct Case {
        const char* name;
        const char* list;
    };
    // The 226 reply and the data close come in both orders. In the first case "b" is sent 0.4 s
    // after the 226, so a request that ended on the reply alone would lose it.
    const Case cases[] = {
        {"226 before the data close",
         R"([{"send": "150 Here.\r\n"}, {"data_open": true}, {"data_send": "a\r\n"}, {"send": "226 Done.\r\n"},
             {"sleep": 0.4}, {"data_send": "b\r\n"}, {"data_close": true}])"},
        {"226 after the data close",
         R"([{"send": "150 Here.\r\n"}, {"data_open": true}, {"data_send": "a\r\n"}, {"sleep": 0.2},
             {"data_send": "b\r\n"}, {"data_close": true}, {"sleep": 0.4}, {"send": "226 Done.\r\n"}])"},
    };
    for (bool passive : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (passive ? " passive" : " active"));
            // The script has both a PASV and a PORT rule, so the same script serves either mode.
            ScriptedRun s(std::string("[") + kPasv + "," + kPort + R"(, {"match": "LIST", "actions": )" + c.list +
                              "}]",
                          passive);
            s.r.ftp.DisplayFileFlag = true;
            EXPECT_EQ(s.Run(&TCustomFtpCli::Dir), 0) << s.r.ftp.LastResponse();
            EXPECT_EQ(s.r.pieces, (std::vector<std::string>{"a", "b"}));
            EXPECT_EQ(s.r.ftp.StatusCode(), 226);
        }
    }
}

TEST(FtpScriptedTransfer, ListingPiecesFollowTheChunks)
{
    ScriptedRun s(std::string("[") + kPasv + R"(, {"match": "LIST", "actions": [
        {"send": "150 Here.\r\n"}, {"data_open": true},
        {"data_send": "first\r\n\r\n\r\nsecond li"}, {"sleep": 0.3},
        {"data_send": "ne\r\nthird"}, {"sleep": 0.3},
        {"data_send": "\r\nfourth\n"}, {"data_close": true}, {"send": "226 Done.\r\n"}]}])",
                  true);
    s.r.ftp.DisplayFileFlag = true;
    EXPECT_EQ(s.Run(&TCustomFtpCli::Dir), 0);
    // The chunk's unfinished tail comes out as a piece of its own ("second li", "third"). The two
    // empty lines inside the first chunk give no piece. The line end that opens the third chunk
    // gives "". A lone LF ends "fourth".
    EXPECT_EQ(s.r.pieces, (std::vector<std::string>{"first", "second li", "ne", "third", "", "fourth"}));
}

TEST(FtpScriptedTransfer, PassiveRepliesDecideOnlyThePort)
{
    // The address in the 227 reply (10.0.0.5) is not used: the data connection
    // goes to the server we talk to, on the port of the reply.
    ScriptedRun s(std::string("[") + kPasv + R"(, {"match": "RETR", "actions": [
        {"send": "150 Here.\r\n"}, {"data_open": true}, {"data_send": "payload"}, {"data_close": true},
        {"send": "226 Done.\r\n"}]}])",
                  true);
    s.r.ftp.HostFileName = "x";
    s.r.ftp.LocalFileName = s.dir.file("x");
    EXPECT_EQ(s.Run(&TCustomFtpCli::Get), 0) << s.r.ftp.LastResponse();
    EXPECT_EQ(kivtest::readFile(s.dir.file("x")), "payload");
}

TEST(FtpScriptedTransfer, MalformedPassiveRepliesEndTheRequest)
{
    // The bad replies: five numbers, letters instead of numbers, a port byte above 255, and no
    // number list at all.
    const char* replies[] = {
        "227 Entering Passive Mode (1,2,3,4,5).\r\n",
        "227 Entering Passive Mode (a,b,c,d,e,f).\r\n",
        "227 Entering Passive Mode (127,0,0,1,999,1).\r\n",
        "227 whatever\r\n",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        std::string esc = reply;
        // Turns the trailing CR LF into JSON escapes so the reply can sit inside the script
        // string.
        esc.replace(esc.find("\r\n"), 2, "\\r\\n");
        ScriptedRun s(R"([{"match": "PASV", "actions": [{"send": ")" + esc + R"("}]}])", true);
        s.r.ftp.HostFileName = "x";
        s.r.ftp.LocalFileName = s.dir.file("x");
        EXPECT_EQ(s.Run(&TCustomFtpCli::Get), 550);
        EXPECT_EQ(s.r.ftp.LastResponse().rfind("Unable to establish data connection", 0), 0u);
        EXPECT_EQ(s.r.ftp.State(), fsReady);
        // The script has only a PASV rule, and the transcript shows that no RETR was sent after
        // the bad reply. The request ends with 550 and the client is back at fsReady.
        EXPECT_EQ(transcript(*s.server), (std::vector<std::string>{"PASV"}));
    }
}

TEST(FtpScriptedTransfer, ActivePortCommandAndUploadStartInEitherOrder)
{
    // Either the 150 comes first and then the data connect, or the data connect comes first and
    // then the 150. The upload must work both ways.
    const char* orders[] = {
        R"([{"send": "150 Go.\r\n"}, {"sleep": 0.3}, {"data_open": true}, {"data_recv": true}, {"send": "226 Got it.\r\n"}])",
        R"([{"data_open": true}, {"sleep": 0.3}, {"send": "150 Go.\r\n"}, {"data_recv": true}, {"send": "226 Got it.\r\n"}])",
    };
    const std::string data = RandomBytes(10000, 5);
    std::string printable;
    for (char c : data)
        printable += c;
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        ScriptedRun s(std::string("[") + kPort + R"(, {"match": "STOR", "actions": )" + order + "}]", false);
        // Printable bytes keep the transcript line intact.
        std::string text(10000, 'a');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + (data[i] & 15));
        kivtest::writeFile(s.dir.file("up"), text);
        s.r.ftp.LocalFileName = s.dir.file("up");
        s.r.ftp.HostFileName = "up";
        // 1000-byte blocks over 10000 bytes make ten blocks.
        s.r.ftp.SetBlockSize(1000);
        std::vector<std::int64_t> counts;
        s.r.ftp.OnProgress = [&](TCustomFtpCli*, std::int64_t c, bool&) { counts.push_back(c); };
        EXPECT_EQ(s.Run(&TCustomFtpCli::Put), 0) << s.r.ftp.LastResponse();
        const std::string out = s.server->output();
        EXPECT_NE(out.find("DATA " + text + "\n"), std::string::npos);
        // One progress event per 1000-byte block, the first block once, and
        // one more that finds the end of the file.
        std::vector<std::int64_t> expected;
        for (std::int64_t c = 0; c <= 10000; c += 1000)
            expected.push_back(c);
        EXPECT_EQ(counts, expected);
        const auto cmds = transcript(*s.server);
        ASSERT_EQ(cmds.size(), 2u);
        // PORT announces the loopback address followed by the listener's port numbers.
        EXPECT_EQ(cmds[0].rfind("PORT 127,0,0,1,", 0), 0u);
        EXPECT_EQ(cmds[1], "STOR up");
    }
}

TEST(FtpScriptedTransfer, PortOnItsOwnThenTheDataCommand)
{
    // Port twice (the second replaces the first listener), then LIST alone.
    ScriptedRun s(std::string("[") + kPort + R"(, {"match": "LIST", "actions": [
        {"send": "150 Here.\r\n"}, {"data_open": true}, {"data_send": "x\r\n"}, {"data_close": true},
        {"send": "226 Done.\r\n"}]}, {"match": "STOR", "actions": [{"send": "552 Disk full.\r\n"}]}])",
                  false);
    // Port on its own is a complete request, reported as rqPort.
    EXPECT_EQ(s.Run(&TCustomFtpCli::Port), 0);
    EXPECT_EQ(s.r.done.back().rq, rqPort);
    EXPECT_EQ(s.Run(&TCustomFtpCli::Port), 0);
    s.r.ftp.DisplayFileFlag = true;
    EXPECT_EQ(s.Run(&TCustomFtpCli::ListCmd), 0) << s.r.ftp.LastResponse();
    EXPECT_EQ(s.r.done.back().rq, rqDir);
    EXPECT_EQ(s.r.pieces, std::vector<std::string>{"x"});
    const auto cmds = transcript(*s.server);
    // Three commands, PORT, PORT and LIST, so ListCmd used the last listener without sending a new
    // PORT.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_NE(cmds[0], cmds[1]);  // a new listening port each time

    // An upload the server refuses ends with its code; the local file is closed.
    kivtest::writeFile(s.dir.file("up"), "data");
    s.r.ftp.LocalFileName = s.dir.file("up");
    s.r.ftp.HostFileName = "up";
    // The 552 refusal becomes the request's error and its ErrorMessage.
    EXPECT_EQ(s.Run(&TCustomFtpCli::Put), 552);
    EXPECT_EQ(s.r.done.back().rq, rqPut);
    EXPECT_EQ(s.r.ftp.ErrorMessage(), "552 Disk full.");
    EXPECT_EQ(s.r.ftp.ResumeAt, 0);
}

TEST(FtpScriptedTransfer, ControlConnectionLostMidTransfer)
{
    // The server drops the control connection partway through the data. In both modes the request
    // ends with 421, the client is disconnected and back at fsReady, and ResumeAt is 0.
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        ScriptedRun s(std::string("[") + kPasv + "," + kPort + R"(, {"match": "RETR", "actions": [
            {"send": "150 Here.\r\n"}, {"data_open": true}, {"data_send": "partial"}, {"sleep": 0.2},
            {"close": true}]}])",
                      passive);
        s.r.ftp.HostFileName = "x";
        s.r.ftp.LocalFileName = s.dir.file("x");
        EXPECT_EQ(s.Run(&TCustomFtpCli::Get), 421);
        EXPECT_FALSE(s.r.ftp.Connected());
        EXPECT_EQ(s.r.ftp.State(), fsReady);
        EXPECT_EQ(s.r.ftp.ResumeAt, 0);
    }
}

TEST(FtpScriptedTransfer, RestRefusedWithA200RewritesFromTheStart)
{
    ScriptedRun s(std::string("[") + kPasv + R"(, {"match": "REST", "actions": [{"send": "200 Whatever.\r\n"}]},
        {"match": "RETR", "actions": [{"send": "150 Here.\r\n"}, {"data_open": true}, {"data_send": "whole file"},
        {"data_close": true}, {"send": "226 Done.\r\n"}]}])",
                  true);
    // The local file is 39 bytes, so RestGet sends "REST 39". Because the reply is 200 rather than
    // 350, the download rewrites the file from the start instead of appending.
    kivtest::writeFile(s.dir.file("x"), "old local content, longer than the file");
    s.r.ftp.HostFileName = "x";
    s.r.ftp.LocalFileName = s.dir.file("x");
    EXPECT_EQ(s.Run(&TCustomFtpCli::RestGet), 0) << s.r.ftp.LastResponse();
    EXPECT_EQ(s.r.done.back().rq, rqRestGet);
    EXPECT_EQ(kivtest::readFile(s.dir.file("x")), "whole file");
    const auto cmds = transcript(*s.server);
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[1], "REST 39");
}

TEST(FtpScriptedTransfer, ProxyConnectionNamesTheHostInUser)
{
    ScratchDir dir;
    auto server = startScripted(dir, R"({"greeting": [{"send": "220 Proxy.\r\n"}], "commands": [
        {"match": "USER", "actions": [{"send": "230 Through.\r\n"}]}]})");
    RecordingClient r;
    r.ftp.SetConnectionType(ftpProxy);
    EXPECT_TRUE(r.ftp.Passive());
    r.ftp.SetPassive(false);  // not for a proxy
    // SetPassive(false) leaves a proxy connection passive.
    EXPECT_TRUE(r.ftp.Passive());
    r.ftp.ProxyServer = "127.0.0.1";
    r.ftp.HostName = "ftp.example.invalid";
    r.ftp.SetPort(std::to_string(server->port()));
    r.ftp.UserName = "bob";
    r.ftp.PassWord = "pw";
    r.call(&TCustomFtpCli::Connect);
    ASSERT_TRUE(r.waitDone());
    EXPECT_EQ(r.done[0].error, 0);
    // The client connects to ProxyServer on the given port, and USER carries user@host. The script
    // answers 230, so no PASS follows and the transcript holds only USER.
    EXPECT_EQ(transcript(*server), std::vector<std::string>{"USER bob@ftp.example.invalid"});
}
