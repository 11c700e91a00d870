// The request engine and the command operations against the scripted server
// (replies real servers never send) and pyftpdlib.
#include "FtpTestSupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using namespace kiv;
using namespace ftptest;
using kivtest::ScratchDir;

namespace {

// A script whose greeting and command rules are given as JSON fragments.
std::string Script(const std::string& greeting, const std::string& commands = "[]")
{
    // Builds the script by plain string concatenation, so greeting and commands must already be
    // JSON arrays; Script("[]") gives {"greeting": [], "commands": []}, a server with a greeting
    // but no command rules.
    return "{\"greeting\": " + greeting + ", \"commands\": " + commands + "}";
}

// Asks the OS for an ephemeral loopback port by listening on port 0, then closes the listener, so
// the returned port normally has no listener and a connection to it is refused.
int FreeClosedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    int port = s.serverPort();
    // Closing before returning is what makes the port refuse; the port is still read first because
    // serverPort() is only meaningful while listening.
    s.close();
    return port;
}

}  // namespace

// ---------------------------------------------------------------- Open

TEST(FtpOpen, GreetingsEndOpenOnceWithTheRightOutcome)
{
    // error is the code the single Done record must carry (0 for success); shown holds the exact
    // OnDisplay lines, where received lines carry the "< " prefix.
    struct Case {
        const char* name;
        std::string greeting;
        TFtpOptions options;
        int error;
        std::vector<std::string> shown;  // OnDisplay lines expected
    };
    // The cases cover line framing and greeting outcomes: a reply delivered one byte at a time,
    // LF-only endings with and without ftpAcceptLF, lines without a status code, a line that never
    // ends, an immediate close, and a 000 code that is reported as 500.
    const Case cases[] = {
        {"multi-line 220, sent byte by byte",
         R"([{"bytewise": "220-Welcome\r\n220-to the test\r\n220 Ready.\r\n"}])", ftpAcceptLF, 0,
         {"< 220-Welcome", "< 220-to the test", "< 220 Ready."}},
        {"LF-only lines with ftpAcceptLF", R"([{"send": "220-a\n220 b\n"}])", ftpAcceptLF, 0, {"< 220-a", "< 220 b"}},
        {"LF-only lines without ftpAcceptLF never make a line; the close ends Open",
         R"([{"send": "220 b\n"}, {"sleep": 0.3}, {"close": true}])", 0, 421, {}},
        {"421 greeting", R"([{"send": "421 Too many users.\r\n"}])", ftpAcceptLF, 421, {"< 421 Too many users."}},
        {"garbage, then close", R"([{"send": "HELLO THERE\r\nno digits\r\n"}, {"close": true}])", ftpAcceptLF, 421,
         {"< HELLO THERE", "< no digits"}},
        {"endless line", R"([{"repeat": "x", "count": 200000}])", ftpAcceptLF, 421, {}},
        {"closes at once", R"([{"close": true}])", ftpAcceptLF, 421, {}},
        {"000 greeting is no success", R"([{"send": "000 odd\r\n"}])", ftpAcceptLF, 500, {"< 000 odd"}},
    };
    // Each case gets its own scratch directory and scripted server, so nothing from one greeting
    // carries over into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto server = startScripted(dir, Script(c.greeting));
        ASSERT_TRUE(server->started());
        RecordingClient r;
        r.ftp.Options = c.options;
        r.ftp.HostName = "127.0.0.1";
        // The port is passed as text, so it goes through std::to_string.
        r.ftp.SetPort(std::to_string(server->port()));
        r.call(&TCustomFtpCli::Open);
        ASSERT_TRUE(r.waitDone());
        // Pumping events after the first Done gives a duplicate Done time to arrive, which the
        // size check below would then catch.
        kivtest::pumpEvents(100);
        ASSERT_EQ(r.done.size(), 1u);
        EXPECT_FALSE(r.doneInsideCall);
        EXPECT_EQ(r.done[0].rq, rqOpen);
        EXPECT_EQ(r.done[0].error, c.error);
        EXPECT_EQ(r.display, c.shown);
        // Success or failure, the client must end idle in fsReady once Done has been reported.
        EXPECT_EQ(r.ftp.State(), fsReady);
        if (c.error == 0) {
            EXPECT_TRUE(r.ftp.Connected());
            // On success the connected event must come before done.
            EXPECT_EQ(r.order, (std::vector<std::string>{"connected", "done"}));
        } else {
            EXPECT_FALSE(r.ftp.Connected());
        }
        // Only the 421 greeting case is checked here: the server's own reply text becomes
        // ErrorMessage, and the session is reported closed before done.
        if (c.error == 421 && std::string(c.name) == "421 greeting") {
            EXPECT_EQ(r.ftp.ErrorMessage(), "421 Too many users.");
            EXPECT_EQ(r.order, (std::vector<std::string>{"closed", "done"}));
        }
    }
}

// A name under the reserved .invalid domain never resolves, and FreeClosedPort gives a refused
// connection; in both cases the socket error number is the Done error, and LastResponse wraps that
// error's text and number in a 500 reply.
TEST(FtpOpen, UnreachableServersReportTheSocketError)
{
    struct Case {
        std::string host;
        int port;
        int error;
        std::string lastResponse;
    };
    // FreeClosedPort runs once, when the array is initialised and before the loop starts.
    const Case cases[] = {
        {"no-such-host.invalid", 21, 11001, "500 Host not found (Winsock error #11001)"},
        {"127.0.0.1", FreeClosedPort(), 10061, "500 Connection refused (Winsock error #10061)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        RecordingClient r;
        r.ftp.HostName = c.host;
        r.ftp.SetPort(std::to_string(c.port));
        r.call(&TCustomFtpCli::Open);
        ASSERT_TRUE(r.waitDone());
        kivtest::pumpEvents(100);
        ASSERT_EQ(r.done.size(), 1u);
        EXPECT_FALSE(r.doneInsideCall);
        EXPECT_EQ(r.done[0].error, c.error);
        EXPECT_EQ(r.ftp.LastResponse(), c.lastResponse);
        // The status is 500 whatever the socket error, while the error number itself goes to Done.
        EXPECT_EQ(r.ftp.StatusCode(), 500);
        EXPECT_EQ(r.ftp.State(), fsReady);
        EXPECT_FALSE(r.ftp.Connected());
    }
}

// A fresh client with nothing to abort except a pending name lookup.
TEST(FtpOpen, AbortDuringLookupReports10004)
{
    RecordingClient r;
    r.ftp.HostName = "localhost";
    r.ftp.SetPort("21");
    r.call(&TCustomFtpCli::Open);
    // The call returns while the lookup is still pending; Abort then puts the client back in
    // fsReady at once.
    ASSERT_EQ(r.ftp.State(), fsDnsLookup);
    r.ftp.Abort();
    EXPECT_EQ(r.ftp.State(), fsReady);
    ASSERT_TRUE(r.waitDone());
    // The wait lets any late result from the cancelled lookup show up; it must not add a second
    // Done to the one carrying 10004.
    kivtest::pumpEvents(200);
    ASSERT_EQ(r.done.size(), 1u);
    EXPECT_EQ(r.done[0].error, 10004);
    EXPECT_EQ(r.ftp.LastResponse(), "500 Interrupted system call (Winsock error #10004)");
}

// With no request running, Abort must neither produce a Done nor leave fsReady.
TEST(FtpOpen, AbortWhileIdleReportsNothing)
{
    RecordingClient r;
    r.ftp.Abort();
    kivtest::pumpEvents(200);
    EXPECT_TRUE(r.done.empty());
    EXPECT_EQ(r.ftp.State(), fsReady);
}

// ---------------------------------------------------------------- requests

TEST(FtpRequests, BusyClientRefusesEveryOperationAndKeepsTheRunningOne)
{
    ScratchDir dir;
    // The PWD rule sleeps before replying, so the request stays outstanding while every other
    // operation is tried. The reply doubles its inner quotes: "/a ""b""" must come out of
    // DirResult as /a "b".
    auto server = startScripted(dir, Script(R"([{"send": "220 Hi\r\n"}])", R"([
      {"match": "PWD", "actions": [{"sleep": 0.5}, {"send": "257 \"/a \"\"b\"\"\" is current.\r\n"}]}])"));
    RecordingClient r;
    r.ftp.HostName = "127.0.0.1";
    r.ftp.SetPort(std::to_string(server->port()));
    // Every name property is non-empty, so no call can fail on an empty argument; the busy or
    // connected state is the only reason left for a refusal.
    r.ftp.UserName = r.ftp.PassWord = r.ftp.HostDirName = r.ftp.LocalFileName = "x";
    r.call(&TCustomFtpCli::Open);
    ASSERT_TRUE(r.waitDone());
    r.call(&TCustomFtpCli::Pwd);
    using Op = void (TCustomFtpCli::*)();
    const Op ops[] = {
        &TCustomFtpCli::Open, &TCustomFtpCli::User, &TCustomFtpCli::Pass, &TCustomFtpCli::Connect,
        &TCustomFtpCli::Quit, &TCustomFtpCli::Get, &TCustomFtpCli::RetrCmd, &TCustomFtpCli::Put,
        &TCustomFtpCli::StorCmd, &TCustomFtpCli::AppeCmd, &TCustomFtpCli::ListCmd, &TCustomFtpCli::Dir,
        &TCustomFtpCli::NlstCmd, &TCustomFtpCli::TypeSet, &TCustomFtpCli::Pwd, &TCustomFtpCli::Cwd,
        &TCustomFtpCli::CDup, &TCustomFtpCli::Syst, &TCustomFtpCli::Size, &TCustomFtpCli::Mkd,
        &TCustomFtpCli::Rmd, &TCustomFtpCli::Dele, &TCustomFtpCli::RenFrom, &TCustomFtpCli::RenTo,
        &TCustomFtpCli::Rename, &TCustomFtpCli::Quote, &TCustomFtpCli::Rest, &TCustomFtpCli::RestGet,
        &TCustomFtpCli::RestPut, &TCustomFtpCli::Port, &TCustomFtpCli::Append,
    };
    // Every operation must throw FtpException with one of the two accepted texts; returning
    // normally counts as a failure.
    for (Op op : ops) {
        try {
            r.call(op);
            ADD_FAILURE() << "an operation started while busy";
        } catch (const FtpException& e) {
            const std::string msg = e.what();
            EXPECT_TRUE(msg == "FTP component not ready" || msg == "FTP component already connected") << msg;
        }
    }
    // After all the refusals the first PWD is still waiting, and the transcript shows that none of
    // the refused calls put anything on the wire.
    EXPECT_EQ(r.ftp.State(), fsWaitingResponse);
    ASSERT_TRUE(r.waitDone(2));
    EXPECT_EQ(r.done[1].rq, rqPwd);
    EXPECT_EQ(r.done[1].error, 0);
    EXPECT_EQ(r.ftp.DirResult(), "/a \"b\"");
    EXPECT_EQ(transcript(*server), (std::vector<std::string>{"PWD"}));
}

// The USER reply arrives one byte at a time and includes a line that starts with a space; every
// line reaches responses, but only the closing line is shown.
TEST(FtpRequests, ContinuationLinesAreReportedButNotShown)
{
    ScratchDir dir;
    auto server = startScripted(dir, Script(R"([{"send": "220 Hi\r\n"}])", R"([
      {"match": "USER", "actions": [{"bytewise": "230-Welcome\r\n continued text\r\n230-more\r\n230 Logged in.\r\n"}]},
      {"match": "SYST", "actions": [{"send": "215-a\r\n123 digits and a blank end the reply\r\n215 late\r\n"}]}])"));
    RecordingClient r;
    r.setLogin(server->port(), "bob", "secret");
    r.call(&TCustomFtpCli::Connect);
    ASSERT_TRUE(r.waitDone());
    EXPECT_EQ(r.done[0].rq, rqConnect);
    EXPECT_EQ(r.done[0].error, 0);
    EXPECT_EQ(r.display, (std::vector<std::string>{"< 220 Hi", "> USER bob", "< 230 Logged in."}));
    EXPECT_EQ(r.responses, (std::vector<std::string>{"220 Hi", "230-Welcome", " continued text", "230-more",
                                                     "230 Logged in."}));
    // A 230 to USER: no password is sent.
    EXPECT_EQ(transcript(*server), (std::vector<std::string>{"USER bob"}));

    r.call(&TCustomFtpCli::Syst);
    ASSERT_TRUE(r.waitDone(2));
    // The ending line's code 123 becomes both the Done error and StatusCode.
    EXPECT_EQ(r.done[1].error, 123);
    EXPECT_EQ(r.ftp.StatusCode(), 123);
}

// Each case runs a compound operation that logs in by itself; sent is the exact list of commands
// the server received, so it shows which later steps were skipped.
TEST(FtpRequests, SequencesSkipAndStopAsTheyShould)
{
    struct Case {
        const char* name;
        void (TCustomFtpCli::*op)();
        std::string hostDir;
        std::string rules;
        TFtpRequest rq;
        int error;
        std::vector<std::string> sent;
    };
    // The shared login rules ask for a password and accept it; QUIT answers 221 and then closes
    // the connection.
    const std::string login = R"({"match": "USER", "actions": [{"send": "331 Password.\r\n"}]},
        {"match": "PASS", "actions": [{"send": "230 OK.\r\n"}]},
        {"match": "QUIT", "actions": [{"send": "221 Bye.\r\n"}, {"close": true}]})";
    // The expected outcomes: a 530 on PASS ends the sequence, an empty HostDirName means no CWD, a
    // CWD 550 stops the sequence before DELE, and a 502 reply to the quoted command fails DoQuote.
    const Case cases[] = {
        {"Connect with 331 sends PASS", &TCustomFtpCli::Connect, "", "[" + login + "]", rqConnect, 0,
         {"USER u", "PASS p"}},
        {"wrong password ends the sequence", &TCustomFtpCli::SystemInfo, "",
         R"([{"match": "USER", "actions": [{"send": "331 Password.\r\n"}]},
             {"match": "PASS", "actions": [{"send": "530 Login incorrect.\r\n"}]}])",
         rqSystemInfo, 530, {"USER u", "PASS p"}},
        {"empty HostDirName sends no CWD; QUIT reports the reply before it", &TCustomFtpCli::SystemInfo, "",
         "[" + login + R"(, {"match": "SYST", "actions": [{"send": "215 UNIX Type: L8\r\n"}]}])", rqSystemInfo, 0,
         {"USER u", "PASS p", "SYST", "QUIT"}},
        {"CWD failure stops before DELE", &TCustomFtpCli::Delete, "dir",
         "[" + login + R"(, {"match": "CWD", "actions": [{"send": "550 No such directory.\r\n"}]}])", rqDelete, 550,
         {"USER u", "PASS p", "CWD dir"}},
        {"DoQuote: a 5xx reply fails", &TCustomFtpCli::DoQuote, "",
         "[" + login + R"(, {"match": "SITE", "actions": [{"send": "502 Not here.\r\n"}]}])", rqDoQuote, 502,
         {"USER u", "PASS p", "SITE HELP"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto server = startScripted(dir, Script(R"([{"send": "220 Hi\r\n"}])", c.rules));
        RecordingClient r;
        r.setLogin(server->port(), "u", "p");
        r.ftp.HostDirName = c.hostDir;
        r.ftp.HostFileName = "f";
        // LocalFileName doubles as the raw command text for DoQuote; the other cases do not send
        // it.
        r.ftp.LocalFileName = "SITE HELP";
        r.call(c.op);
        ASSERT_TRUE(r.waitDone());
        kivtest::pumpEvents(100);
        ASSERT_EQ(r.done.size(), 1u);
        EXPECT_FALSE(r.doneInsideCall);
        EXPECT_EQ(r.done[0].rq, c.rq);
        EXPECT_EQ(r.done[0].error, c.error);
        EXPECT_EQ(transcript(*server), c.sent);
        EXPECT_EQ(r.ftp.State(), fsReady);
        // In the SystemInfo case, the SYST reply's status and text survive the QUIT, and the
        // closed event comes just before done.
        if (std::string(c.name).find("QUIT") != std::string::npos) {
            EXPECT_EQ(r.ftp.StatusCode(), 215);
            EXPECT_EQ(r.ftp.LastResponse(), "215 UNIX Type: L8");
            EXPECT_EQ(r.order.back(), "done");
            EXPECT_EQ(r.order[r.order.size() - 2], "closed");
        }
    }
}

TEST(FtpRequests, SingleCommandsOnTheirOwn)
{
    ScratchDir dir;
    // The SIZE reply carries a 12-digit value, above 2^32, so the test can show that SizeResult
    // keeps it without truncation.
    auto server = startScripted(dir, Script(R"([{"send": "220 Hi\r\n"}])", std::string(R"([
      {"match": "RNFR", "actions": [{"send": "550 No such file.\r\n"}]},
      {"match": "SIZE", "actions": [{"send": "213 123456789012\r\n"}]},
      {"match": "NOOP", "actions": [{"send": "200 Fine.\r\n"}]},
      {"match": "XYZ", "actions": [{"send": "502 What?\r\n"}]},
      {"match": "PASV", "actions": [{"send": "500 No passive here.\r\n"}]}])")));
    RecordingClient r;
    r.ftp.HostName = "127.0.0.1";
    r.ftp.SetPort(std::to_string(server->port()));
    r.call(&TCustomFtpCli::Open);
    ASSERT_TRUE(r.waitDone());

    struct Step {
        void (TCustomFtpCli::*op)();
        std::string local;
        TFtpRequest rq;
        int error;
    };
    const Step steps[] = {
        {&TCustomFtpCli::Rename, "new", rqRename, 550},  // no RNTO after a failed RNFR
        {&TCustomFtpCli::Size, "", rqSize, 0},
        {&TCustomFtpCli::Quote, "NOOP", rqQuote, 0},
        {&TCustomFtpCli::Quote, "XYZ", rqQuote, 502},
        {&TCustomFtpCli::Rest, "/nonexistent/file", rqRest, 0},  // nothing to resume: no REST sent
        {&TCustomFtpCli::Get, "out", rqGet, 502},  // PASV refused, then PORT refused: no RETR
    };
    // With passive mode on, Get first tries PASV; once PASV is refused it falls back to PORT.
    r.ftp.SetPassive(true);
    r.ftp.HostFileName = "f";
    // n counts the Done records expected so far; the Open above made the first.
    size_t n = 1;
    for (const auto& s : steps) {
        // File operations get a scratch path as LocalFileName, but Quote takes its raw command
        // text from the same property, so it is overwritten for Quote.
        r.ftp.LocalFileName = dir.file(s.local);
        if (s.op == &TCustomFtpCli::Quote)
            r.ftp.LocalFileName = s.local;
        r.call(s.op);
        // waitDone(++n) waits until the n-th Done record exists, so each step is checked only
        // after it has finished.
        ASSERT_TRUE(r.waitDone(++n));
        EXPECT_EQ(r.done.back().rq, s.rq);
        EXPECT_EQ(r.done.back().error, s.error);
    }
    EXPECT_EQ(r.ftp.SizeResult(), 123456789012);
    EXPECT_FALSE(r.doneInsideCall);
    std::vector<std::string> sent = transcript(*server);
    // Six commands reach the server: five fixed ones plus PORT. PORT carries a local port that
    // varies, so only its prefix is checked before it is popped.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent.back().rfind("PORT 127,0,0,1,", 0), 0u) << "a refused PASV falls back to PORT";
    sent.pop_back();
    EXPECT_EQ(sent, (std::vector<std::string>{"RNFR f", "SIZE f", "NOOP", "XYZ", "PASV"}));
    // The refused PASV is remembered on the client.
    EXPECT_TRUE(r.ftp.PassiveRefused());
}

// The server drops the connection instead of answering USER; the request then ends with 421, and
// the events run connected, closed, done.
TEST(FtpRequests, ServerClosingBeforeItsReplyIsNoSuccess)
{
    ScratchDir dir;
    auto server = startScripted(dir, Script(R"([{"send": "220 Hi\r\n"}])", R"([
      {"match": "USER", "actions": [{"close": true}]}])"));
    RecordingClient r;
    r.setLogin(server->port(), "u", "p");
    r.call(&TCustomFtpCli::Connect);
    ASSERT_TRUE(r.waitDone());
    kivtest::pumpEvents(100);
    ASSERT_EQ(r.done.size(), 1u);
    EXPECT_EQ(r.done[0].rq, rqConnect);
    EXPECT_EQ(r.done[0].error, 421);
    EXPECT_FALSE(r.ftp.Connected());
    EXPECT_EQ(r.order, (std::vector<std::string>{"connected", "closed", "done"}));
}

// Connect goes ahead with an empty UserName. The user step's exception reaches OnBgException
// instead of the caller, and the sequence ends with Done error 426 and the client disconnected.
TEST(FtpRequests, EmptyUserNameInsideASequenceEndsItAsFailed)
{
    ScratchDir dir;
    auto server = startScripted(dir, Script(R"([{"send": "220 Hi\r\n"}])"));
    RecordingClient r;
    std::string bg;
    r.ftp.OnBgException = [&](TCustomFtpCli*, const std::exception& e, bool&) { bg = e.what(); };
    r.ftp.HostName = "127.0.0.1";
    r.ftp.SetPort(std::to_string(server->port()));
    r.call(&TCustomFtpCli::Connect);
    ASSERT_TRUE(r.waitDone());
    kivtest::pumpEvents(100);
    ASSERT_EQ(r.done.size(), 1u);
    EXPECT_EQ(r.done[0].error, 426);
    EXPECT_EQ(bg, "UserName emtpy");
    EXPECT_EQ(r.ftp.State(), fsReady);
    EXPECT_FALSE(r.ftp.Connected());
}

// A fresh, never-connected client: each call raises at once and starts nothing. User, Pass and Cwd
// report their empty argument rather than the missing connection, so the argument check comes
// first for them.
TEST(FtpRequests, UsageErrorsRaiseTheirTexts)
{
    RecordingClient r;
    struct Case {
        void (TCustomFtpCli::*op)();
        const char* text;
    };
    const Case cases[] = {
        {&TCustomFtpCli::User, "UserName emtpy"},
        {&TCustomFtpCli::Pass, "Password emtpy"},
        {&TCustomFtpCli::Cwd, "HostDirName emtpy"},
        {&TCustomFtpCli::Pwd, "FTP component not connected"},
        {&TCustomFtpCli::RetrCmd, "RETR: not connected"},
        {&TCustomFtpCli::ListCmd, "LIST: not connected"},
        {&TCustomFtpCli::StorCmd, "STOR/APPE: not connected"},
    };
    for (const auto& c : cases) {
        try {
            r.call(c.op);
            ADD_FAILURE() << c.text;
        } catch (const FtpException& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // Nothing ran, so the state stays fsReady and no Done appears even after pumping events.
    EXPECT_EQ(r.ftp.State(), fsReady);
    kivtest::pumpEvents(50);
    EXPECT_TRUE(r.done.empty());
}

// ---------------------------------------------------------------- synchronous wait

TEST(FtpSynchronize, QuitAgainstASilentServerTimesOut)
{
    ScratchDir dir;
    // The server never answers QUIT, so the one-unit Timeout must expire.
    auto server = startScripted(dir, Script(R"([{"send": "220 Hi\r\n"}])", R"([
      {"match": "QUIT", "actions": [{"hang": true}]}])"));
    RecordingClient r;
    r.ftp.Timeout = 1;
    r.ftp.HostName = "127.0.0.1";
    r.ftp.SetPort(std::to_string(server->port()));
    r.call(&TCustomFtpCli::Open);
    ASSERT_TRUE(r.waitDone());
    // Synchronize returns false on the timeout; the failure shows as status 426 with the message
    // "426 Timeout", and the connection is dropped.
    EXPECT_FALSE(r.ftp.Synchronize(&TCustomFtpCli::Quit));
    EXPECT_EQ(r.ftp.StatusCode(), 426);
    EXPECT_EQ(r.ftp.ErrorMessage(), "426 Timeout");
    EXPECT_EQ(r.ftp.State(), fsReady);
    EXPECT_FALSE(r.ftp.Connected());
    // The Quit request still gets its own Done record, with a nonzero error.
    ASSERT_TRUE(r.waitDone(2));
    EXPECT_EQ(r.done[1].rq, rqQuit);
    EXPECT_NE(r.done[1].error, 0);
}

// Against a real server, Quit succeeds with 221; a second Quit raises inside Synchronize, which
// reports false instead of passing the exception on; Abort on the idle client reports true.
TEST(FtpSynchronize, QuitAndAbortAgainstPyftpdlib)
{
    ScratchDir dir;
    auto server = kivtest::startPyFtpd(dir.path());
    ASSERT_TRUE(server->started());
    RecordingClient r;
    ASSERT_TRUE(r.login(server->port(), "user", "pass"));
    EXPECT_TRUE(r.ftp.Synchronize(&TCustomFtpCli::Quit));
    EXPECT_EQ(r.ftp.StatusCode(), 221);
    EXPECT_FALSE(r.ftp.Connected());
    // Not connected any more: the operation raises, Synchronize says False.
    EXPECT_FALSE(r.ftp.Synchronize(&TCustomFtpCli::Quit));
    EXPECT_TRUE(r.ftp.Synchronize(&TCustomFtpCli::Abort));
}

// ---------------------------------------------------------------- a real server

TEST(FtpPyftpdlib, CommandsAndTheirResults)
{
    ScratchDir dir;
    // A file of exactly 1234 bytes, so the Size step has a known answer.
    kivtest::writeFile(dir.file("file.bin"), std::string(1234, 'z'));
    auto server = kivtest::startPyFtpd(dir.path());
    ASSERT_TRUE(server->started());
    RecordingClient r;
    ASSERT_TRUE(r.login(server->port(), "user", "pass"));

    struct Step {
        void (TCustomFtpCli::*op)();
        std::string hostFile, local, hostDir;
        TFtpRequest rq;
        int error;
    };
    // Mkd takes its name from HostFileName, but Cwd takes it from HostDirName. The quoted, spaced
    // folder name checks that PWD's reply is unquoted correctly. The second Dele and the Cwd to a
    // missing folder both fail with 550.
    const Step steps[] = {
        {&TCustomFtpCli::Syst, "", "", "", rqSyst, 0},
        {&TCustomFtpCli::TypeBinary, "", "", "", rqTypeSet, 0},
        {&TCustomFtpCli::Mkd, "sub \"q\"", "", "", rqMkd, 0},
        {&TCustomFtpCli::Cwd, "", "", "sub \"q\"", rqCwd, 0},
        {&TCustomFtpCli::Pwd, "", "", "", rqPwd, 0},
        {&TCustomFtpCli::CDup, "", "", "", rqCDup, 0},
        {&TCustomFtpCli::Size, "file.bin", "", "", rqSize, 0},
        {&TCustomFtpCli::Rename, "file.bin", "renamed.bin", "", rqRename, 0},
        {&TCustomFtpCli::Dele, "renamed.bin", "", "", rqDele, 0},
        {&TCustomFtpCli::Dele, "renamed.bin", "", "", rqDele, 550},
        {&TCustomFtpCli::Cwd, "", "", "nowhere", rqCwd, 550},
        {&TCustomFtpCli::Quote, "", "NOOP", "", rqQuote, 0},
    };
    // n starts from the Done records left by the login, however many there were.
    size_t n = r.done.size();
    for (const auto& s : steps) {
        r.ftp.HostFileName = s.hostFile;
        r.ftp.LocalFileName = s.local;
        r.ftp.HostDirName = s.hostDir;
        r.call(s.op);
        ASSERT_TRUE(r.waitDone(++n));
        EXPECT_EQ(r.done.back().rq, s.rq) << r.ftp.LastResponse();
        EXPECT_EQ(r.done.back().error, s.error) << r.ftp.LastResponse();
        if (s.op == &TCustomFtpCli::Pwd) {
            EXPECT_EQ(r.ftp.DirResult(), "/sub \"q\"");
        }
        if (s.op == &TCustomFtpCli::Size) {
            EXPECT_EQ(r.ftp.SizeResult(), 1234);
        }
    }
    EXPECT_FALSE(r.doneInsideCall);
    // The binary type set by TypeBinary is still in effect after all the later commands.
    EXPECT_TRUE(r.ftp.Binary());
}
