// kivftp-cli: the session engine behind a console. Connects to the address
// given, logs in, disconnects and reports the outcome in the exit code.
#include "cli/ConsoleUi.h"
#include "cli/Login.h"
#include "cli/RemoteListing.h"
#include "cli/Transfers.h"
#include "engine/EnginePrefs.h"
#include "engine/FtpUrl.h"
#include "engine/Session.h"
#include "engine/TFtpClientLink.h"
#include "ftpclient/FtpCli.h"
#include "language/Language.h"
#include "platform/AppFolder.h"
#include "platform/SafeText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "usage: kivftp-cli [options] ftp[s]://[user[:password]@]host[:port][/path]\n"
    "\n"
    "Connects, logs in and disconnects, showing the session log on stderr.\n"
    "\n"
    "  -q, --quiet            no log lines, only the final message on failure\n"
    "      --yes, --no        answer every question with yes or no (default no)\n"
    "      --retries N        connection attempts after the first (default 3)\n"
    "      --anonymous-id ID  password of anonymous logins\n"
    "      --ls               after login list the folder of the address on stdout:\n"
    "                         one entry per line, name, size, date, rights and kind\n"
    "                         separated by tabs, in the order the remote pane shows;\n"
    "                         control characters, bytes outside UTF-8 and bidi controls\n"
    "                         in what the server sent print as escapes (\\x1b, \\t, \\\\)\n"
    "      --system STYLE     read listings as unix or windows, whatever SYST says\n"
    "      --dir D            download the file of an address that does not end in \"/\"\n"
    "                         into the folder D (default: the current folder)\n"
    "      --put FILE...      upload the files into the folder of the address\n"
    "      --block N          bytes read from the local file per upload block\n"
    "                         (1 to 262144, default 262144)\n"
    "      --resume, --overwrite, --skip\n"
    "                         what to do with a file that exists at the target\n"
    "                         (default: skip it and say so)\n"
    "      --timeout S        give up when nothing has happened for S seconds: no reply,\n"
    "                         no step, no transferred byte (default 60; 0 waits for ever);\n"
    "                         retries that move nothing do not count as something, nor\n"
    "                         do the lines of a reply that does not end\n"
    "      --passive, --active\n"
    "                         data connections made by us (PASV, the default) or by\n"
    "                         the server (PORT)\n"
    "      --retry-pause MS   pause before retrying a transfer whose last attempt moved\n"
    "                         nothing; it doubles with each further one (default 1000)\n"
    "      --password-stdin   read the password from the first line of standard input\n"
    "      --socks5 [USER:PASSWORD@]HOST[:PORT]\n"
    "      --socks4 [USER@]HOST[:PORT], --socks4a [USER@]HOST[:PORT]\n"
    "                         every connection, data connections included, goes\n"
    "                         through this SOCKS proxy (port 1080 when none is given)\n"
    "      --tls-if-available encrypt with TLS (AUTH TLS) when the server offers it;\n"
    "                         the default, except towards a host that used TLS before,\n"
    "                         which must use it again\n"
    "      --ftps             require TLS (AUTH TLS); nothing is sent in clear\n"
    "      --ftps-implicit    TLS from the first byte (port 990 unless given);\n"
    "                         an ftps:// address means the same\n"
    "      --no-tls           plain FTP, unencrypted (also to a host that used TLS before)\n"
    "      --trust SHA256:HEX accept this one certificate that the trust store does not know\n"
    "      --ca-file FILE     trust the certificates in FILE (PEM) besides the system's\n"
    "  -h, --help             this text\n"
    "\n"
    "An address whose path does not end in \"/\" names a file, which is downloaded.\n"
    "\n"
    "The password is taken from the address, else from --password-stdin, else from\n"
    "~/.netrc (machine, login, password; the file must be readable by you alone),\n"
    "else asked for on the terminal when the address names a user.\n"
    "\n"
    "Exit status: 0 logged in and out (and every transfer done or skipped on purpose),\n"
    "1 connection, login or a transfer failed, 2 bad usage or a local file or folder\n"
    "that cannot be used (found before connecting).\n";

struct Options {
    bool quiet = false;
    cli::Answer answer = cli::Answer::AskNo;
    int retries = 3;
    std::optional<std::string> anonymousId;
    int timeoutSeconds = 60;
    bool list = false;
    std::optional<int> systemType;
    std::string address;
    // ---- transfers ----
    std::string dir;
    std::vector<std::string> puts;
    // Resume, overwrite or skip; efAsk skips and says so.
    engine::ExistingFileAction existing = engine::efAsk;
    int blockSize = kiv::TCustomFtpCli::kMaxBlockSize;
    bool passive = true;
    int retryPauseMs = 1000;
    bool passwordStdin = false;
    // ---- proxy ----
    engine::SocksProxy socks;
    // ---- TLS ----
    std::optional<engine::TlsChoice> tls;
    std::vector<std::string> trusted;
    std::string caFile;
};

bool parseNumber(const std::string& text, int& out)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return true;
}

// "[user[:password]@]host[:port]", the host possibly a bracketed IPv6 literal.
bool parseSocksProxy(const std::string& text, int type, engine::SocksProxy& out)
{
    engine::SocksProxy p;
    p.type = type;
    std::string rest = text;
    const std::size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        const std::string login = rest.substr(0, at);
        rest = rest.substr(at + 1);
        const std::size_t colon = login.find(':');
        p.user = login.substr(0, colon);
        if (colon != std::string::npos)
            p.password = login.substr(colon + 1);
    }
    std::string port = "1080";
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos)
            return false;
        p.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':')
                return false;
            port = rest.substr(close + 2);
        }
    } else {
        const std::size_t colon = rest.rfind(':');
        p.host = rest.substr(0, colon);
        if (colon != std::string::npos)
            port = rest.substr(colon + 1);
    }
    int number = 0;
    if (p.host.empty() || !parseNumber(port, number) || number < 1 || number > 65535)
        return false;
    p.port = std::to_string(number);
    out = p;
    return true;
}

// Returns an error text, or nothing when the options are good.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, Options& o, bool& help)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            help = true;
        } else if (a == "-q" || a == "--quiet") {
            o.quiet = true;
        } else if (a == "--yes") {
            o.answer = cli::Answer::Yes;
        } else if (a == "--no") {
            o.answer = cli::Answer::No;
        } else if (a == "--retries") {
            if (!value(v) || !parseNumber(v, o.retries))
                return "--retries needs a whole number";
        } else if (a == "--anonymous-id") {
            if (!value(v))
                return "--anonymous-id needs a value";
            o.anonymousId = v;
        } else if (a == "--ls") {
            o.list = true;
        } else if (a == "--system") {
            if (!value(v) || !(o.systemType = cli::ParseSystemType(v)))
                return "--system needs unix or windows";
        } else if (a == "--dir") {
            if (!value(o.dir))
                return "--dir needs a folder";
        } else if (a == "--put") {
            while (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' &&
                   args[i + 1].rfind("ftp://", 0) != 0 && args[i + 1].rfind("ftps://", 0) != 0)
                o.puts.push_back(args[++i]);
            if (o.puts.empty())
                return "--put needs at least one file";
        } else if (a == "--block") {
            if (!value(v) || !parseNumber(v, o.blockSize) || o.blockSize < 1 ||
                o.blockSize > kiv::TCustomFtpCli::kMaxBlockSize)
                return "--block needs a number from 1 to " + std::to_string(kiv::TCustomFtpCli::kMaxBlockSize);
        } else if (a == "--resume" || a == "--overwrite" || a == "--skip") {
            o.existing = a == "--resume"      ? engine::efResume
                         : a == "--overwrite" ? engine::efOverwrite
                                              : engine::efSkip;
        } else if (a == "--passive" || a == "--active") {
            o.passive = a == "--passive";
        } else if (a == "--retry-pause") {
            if (!value(v) || !parseNumber(v, o.retryPauseMs))
                return "--retry-pause needs a whole number of milliseconds";
        } else if (a == "--password-stdin") {
            o.passwordStdin = true;
        } else if (a == "--timeout") {
            if (!value(v) || !parseNumber(v, o.timeoutSeconds))
                return "--timeout needs a whole number of seconds";
        } else if (a == "--socks5" || a == "--socks4" || a == "--socks4a") {
            const int type = a == "--socks5"   ? engine::SocksProxy::Socks5
                             : a == "--socks4" ? engine::SocksProxy::Socks4
                                               : engine::SocksProxy::Socks4A;
            if (!value(v) || !parseSocksProxy(v, type, o.socks))
                return a + " needs [user[:password]@]host[:port]";
        } else if (a == "--ftps" || a == "--ftps-implicit" || a == "--tls-if-available" || a == "--no-tls") {
            o.tls = a == "--ftps"            ? engine::TlsChoice::RequireExplicit
                    : a == "--ftps-implicit" ? engine::TlsChoice::Implicit
                    : a == "--no-tls"        ? engine::TlsChoice::Plain
                                             : engine::TlsChoice::ExplicitIfAvailable;
        } else if (a == "--trust") {
            if (!value(v) || TlsCanonicalFingerprint(v).empty())
                return "--trust needs SHA256: and the 64 hex digits of the fingerprint";
            o.trusted.push_back(TlsCanonicalFingerprint(v));
        } else if (a == "--ca-file") {
            if (!value(o.caFile))
                return "--ca-file needs a file";
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option " + a;
        } else if (o.address.empty()) {
            o.address = a;
        } else {
            return "more than one address given";
        }
    }
    if (!help && o.address.empty())
        return "no address given";
    return std::nullopt;
}

int fail(const std::string& message, int code)
{
    // The message may quote what the server said.
    std::cerr << "kivftp-cli: " << platform::EscapeForTerminal(message) << std::endl;
    return code;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    bool help = false;
    if (auto error = parseOptions(args, o, help))
        return fail(*error + " (see --help)", 2);
    if (help) {
        std::cout << Usage;
        return 0;
    }
    const engine::FtpAddress address = engine::ParseFtpAddress(o.address);
    // The address is not repeated: it may hold a password.
    if (!address.valid)
        return fail("the address cannot be used: " + address.error, 2);
    if (o.passwordStdin && address.user.empty())
        return fail("--password-stdin needs a user name in the address (ftp://user@host/)", 2);
    const cli::TransferPlan plan = cli::PlanTransfers(address.path, o.puts, o.dir, o.list);
    // What is wrong here is wrong before any server is asked.
    if (auto problem = cli::LocalProblem(plan))
        return fail(*problem, 2);

    std::string user = address.user;
    std::string password = address.password;
    if (!address.hasPassword && o.passwordStdin) {
        password = cli::ReadPasswordLine();
    } else if (!address.hasPassword) {
        const cli::NetrcLookup netrc = cli::LookupNetrc(cli::DefaultNetrcPath(), address.host, user);
        if (!netrc.problem.empty())
            std::cerr << "kivftp-cli: " << netrc.problem << std::endl;
        if (netrc.found && user.empty())
            user = netrc.login;
        if (netrc.found && !netrc.password.empty())
            password = netrc.password;
        else if (!user.empty())
            password = cli::AskPasswordOnTerminal("Password for " + user + "@" + address.host + ": ").value_or("");
    }

    engine::MemoryPreferences prefs;
    prefs.SetText("Host Label", address.host);
    prefs.SetText("Host Name", address.host);
    // ftps:// and --ftps-implicit without a port: implicit TLS's own port.
    const engine::TlsChoice tlsChoice =
        o.tls ? *o.tls : address.implicitTls ? engine::TlsChoice::Implicit : engine::TlsChoice::ExplicitIfAvailable;
    const int port = tlsChoice == engine::TlsChoice::Implicit && !address.hasPort ? engine::kImplicitTlsPort
                                                                                  : address.port;
    prefs.SetNumber("Host Port", port);
    prefs.SetText("User", user);
    prefs.SetText("Passwd", password);
    prefs.SetText("Remote Dir", plan.remoteFolder);
    prefs.SetNumber("Connection Retries", o.retries);
    prefs.SetFlag("Passive Mode", o.passive);
    // Each wait for a reply is bounded by the same time as the silence.
    prefs.SetNumber("Reply Timeout", o.timeoutSeconds);
    if (o.anonymousId)
        prefs.SetText("Anonymous Id", *o.anonymousId);
    prefs.SetNumber("Socks Type", o.socks.type);
    prefs.SetText("Socks Host", o.socks.host);
    if (!o.socks.port.empty())
        prefs.SetNumber("Socks Port", std::stoi(o.socks.port));
    prefs.SetText("Socks User", o.socks.user);
    prefs.SetText("Socks Password", o.socks.password);

    // Texts from the program's own language library when it is beside us.
    language::LanguageLibrary texts;
    const bool haveTexts = texts.LoadLanguage("English.dll");
    engine::TextLookup lookup = engine::PlaceholderText;
    if (haveTexts)
        lookup = [&texts](int n) { return texts.GetText(n); };

    cli::ConsoleUi ui(std::cerr, o.quiet, o.answer);
    ui.SetExistingFileAction(o.existing);
    ui.SetProgressLine(::isatty(2) == 1);
    ui.SetTerminal(::isatty(0) == 1 && ::isatty(2) == 1 && !o.passwordStdin);
    kiv::TFtpClient client;
    engine::TFtpClientLink link(client);
    // The window front takes this from its "BlockSize" setting; a console
    // moving big files is better served by the largest block.
    client.SetBlockSize(o.blockSize);
    engine::Session session(link, ui, prefs, lookup);
    session.SetRetryPause(o.retryPauseMs);
    session.SetTlsChoice(tlsChoice);
    for (const std::string& fingerprint : o.trusted)
        session.TrustCertificateOnce(fingerprint);
    if (!o.caFile.empty()) {
        if (const std::string problem = link.SetTlsCaFile(o.caFile); !problem.empty())
            return fail(problem, 2);
    }
    link.Attach(&session);
    cli::TransferRun transfers(session, plan);
    // The system's words for a connection that could not be made: the
    // client reports the socket's error number with the end of the open.
    int socketError = 0;
    auto noteSocketError = [&socketError](int error) {
        if (error >= 10000 && error < 12000)
            socketError = error;
    };
    auto sessionClosed = client.OnSessionClosed;
    client.OnSessionClosed = [noteSocketError, sessionClosed](kiv::TCustomFtpCli* c, int error) {
        noteSocketError(error);
        if (sessionClosed)
            sessionClosed(c, error);
    };
    auto requestDone = client.OnRequestDone;
    client.OnRequestDone = [noteSocketError, requestDone](kiv::TCustomFtpCli* c, kiv::TFtpRequest rq, int error) {
        noteSocketError(error);
        if (requestDone)
            requestDone(c, rq, error);
    };
    // Transfers decide by the sizes listed, which must be the server's own.
    session.SetListingsFromServerOnly(o.list || transfers.Wanted());

    const std::string where = engine::HostPortText(address.host, port);
    bool loggedIn = false;
    std::string listingFailure;
    int exitCode = -1;
    std::string finalMessage;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // The time-out counts silence, not the whole session: any reply, step or
    // transferred byte starts it again, so a long transfer is never cut off.
    // The engine tells of these as they happen; a restart within a tenth of
    // a second of the last one is left out, as a block arrives far more often.
    QElapsedTimer sinceRestart;
    ui.onActivity = [&] {
        if (o.timeoutSeconds <= 0 || (sinceRestart.isValid() && sinceRestart.elapsed() < 100))
            return;
        sinceRestart.start();
        giveUp.start(o.timeoutSeconds * 1000);
    };
    ui.onTransferItemEnded = [&](const engine::TransferEnd& end) { transfers.ItemEnded(end); };
    ui.onTransfersEnded = [&](const engine::TransferTally& tally) { transfers.AddTally(tally); };

    // The engine tells when it comes to rest: logged in, done with the
    // transfers, or closed. Each rest moves the run on by one stage.
    ui.onRest = [&](bool connected) {
        if (!loggedIn && connected && transfers.Wanted() && transfers.OnRest())
            return;  // transfers are running
        if (!loggedIn && connected) {
            if (o.list && o.systemType && *o.systemType != session.g_SystemType) {
                session.ChooseSystemType(*o.systemType);  // lists again in that style
                return;
            }
            loggedIn = true;
            if (o.list) {
                if (auto problem = cli::ListingProblem(session, address.path, client.LastResponse()))
                    listingFailure = *problem;
                else
                    std::cout << cli::RemotePaneText(session.RemotePane) << std::flush;
            }
            session.ResetSession();
            return;
        }
        if (connected)
            return;
        if (loggedIn && transfers.Failure()) {
            exitCode = 1;
            finalMessage = *transfers.Failure();
        } else if (loggedIn && !listingFailure.empty()) {
            exitCode = 1;
            finalMessage = listingFailure;
        } else if (loggedIn) {
            exitCode = 0;
        } else if (client.ReplyTimedOut()) {
            exitCode = 1;
            finalMessage = "no word from " + where + " for " + std::to_string(o.timeoutSeconds) + " s";
        } else if (session.LoginTimedOut) {
            exitCode = 1;
            finalMessage = where + " did not greet and log in within " + std::to_string(o.timeoutSeconds) + " s";
        } else if (client.ReplyTooLong()) {
            exitCode = 1;
            finalMessage = where + " sent a reply without end: " + client.LastResponse().substr(4);
        } else if (session.LoginAccepted) {
            exitCode = 1;
            finalMessage = "the session with " + where + " ended: " +
                           (ui.LastErrorReply().empty() ? client.LastResponse() : ui.LastErrorReply());
        } else if (!ui.LastErrorReply().empty()) {
            exitCode = 1;
            finalMessage = "login to " + where + " failed: " + ui.LastErrorReply();
        } else if (o.socks.type != engine::SocksProxy::None) {
            // Whether the proxy itself or the way beyond it failed.
            exitCode = 1;
            const std::string proxy = engine::HostPortText(o.socks.host, std::stoi(o.socks.port));
            const std::string words = cli::SocketErrorWords(socketError);
            if (!client.SocksErrorText().empty())
                finalMessage = "could not reach " + where + " through the SOCKS proxy " + proxy + ": " +
                               client.SocksErrorText();
            else
                finalMessage = "could not connect to the SOCKS proxy " + proxy + ": " +
                               (words.empty() ? client.LastResponse() : words);
        } else {
            exitCode = 1;
            const std::string words = cli::SocketErrorWords(socketError);
            finalMessage = "could not connect to " + where + ": " + (words.empty() ? client.LastResponse() : words);
        }
        app.exit(exitCode);
    };
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        finalMessage = "no word from " + where + " for " + std::to_string(o.timeoutSeconds) + " s";
        exitCode = 1;
        app.exit(exitCode);
    });

    session.ConnectCurrent();
    if (o.timeoutSeconds > 0)
        giveUp.start(o.timeoutSeconds * 1000);
    app.exec();
    link.Attach(nullptr);
    for (const std::string& line : transfers.FailedFiles())
        std::cerr << "kivftp-cli: " << platform::EscapeForTerminal(line) << std::endl;
    if (exitCode != 0)
        return fail(finalMessage, exitCode);
    return 0;
}
