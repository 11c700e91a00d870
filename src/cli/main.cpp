// kivftp-cli: the session engine behind a console. Connects to the address
// given, logs in, disconnects and reports the outcome in the exit code.
#include "cli/ConsoleUi.h"
#include "cli/Login.h"
#include "cli/Options.h"
#include "cli/ProgressBar.h"
#include "cli/RemoteListing.h"
#include "cli/StoredSites.h"
#include "sites/Keyring.h"
#include "cli/Transfers.h"
#include "cli/VersionText.h"
#include "engine/EnginePrefs.h"
#include "engine/FtpUrl.h"
#include "engine/Session.h"
#include "engine/TFtpClientLink.h"
#include "ftpclient/FtpCli.h"
#include "language/Language.h"
#include "platform/AppFolder.h"
#include "platform/SafeText.h"
#include "platform/UserStore.h"
#include "preferences/Preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message, int code)
{
    // The message may quote what the server said; its own line breaks (a
    // list of stored sites) stay line breaks.
    std::string shown;
    std::size_t start = 0;
    for (std::size_t end; (end = message.find('\n', start)) != std::string::npos; start = end + 1)
        shown += platform::EscapeForTerminal(message.substr(start, end - start)) + "\n";
    shown += platform::EscapeForTerminal(message.substr(start));
    std::cerr << "kivftp-cli: " << shown << std::endl;
    return code;
}

// Where to connect and as whom: from the address, or from a stored site.
struct Target {
    std::string host, label;
    int port = 21;
    std::string user, password;
    bool hasPassword = false;
    std::string path;  // as an address's path: ending in "/" for a folder
    std::string localDir;
    bool fromSite = false;
    bool hasPort = true;
    // Without an option: the address's scheme, or the stored site's choice.
    engine::TlsChoice tls = engine::TlsChoice::ExplicitIfAvailable;
};

Target targetOfAddress(const engine::FtpAddress& address)
{
    return {.host = address.host,
            .label = address.host,
            .port = address.port,
            .user = address.user,
            .password = address.password,
            .hasPassword = address.hasPassword,
            .path = address.path,
            .localDir = {},
            .fromSite = false,
            .hasPort = address.hasPort,
            .tls = address.implicitTls ? engine::TlsChoice::Implicit : engine::TlsChoice::ExplicitIfAvailable};
}

Target targetOfSite(const cli::StoredSite& site)
{
    std::string folder = site.remoteDir;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return {.host = site.host,
            .label = site.label,
            .port = site.port > 0 ? site.port : 21,
            .user = site.user,
            .password = site.password,
            .hasPassword = !site.password.empty(),
            .path = folder,
            .localDir = site.localDir,
            .fromSite = true,
            .hasPort = true,
            .tls = engine::TlsTrust()
                       .StoredChoice(site.host, site.port > 0 ? site.port : 21, site.user)
                       .value_or(engine::TlsChoice::ExplicitIfAvailable)};
}

int listSites()
{
    sites::SiteTable table;
    cli::LoadSiteTable(table, platform::writableFolder());
    for (const cli::StoredSite& site : cli::SitesOf(table))
        std::cout << site.path << '\n';
    std::cout << std::flush;
    return 0;
}

// The site --site names, or the exit code and message of why there is none.
std::optional<cli::StoredSite> chooseSite(const std::string& name, std::string& problem)
{
    sites::SiteTable table;
    cli::LoadSiteTable(table, platform::writableFolder());
    const cli::SiteChoice choice = cli::ChooseSite(cli::SitesOf(table), name);
    if (choice.site)
        return choice.site;
    if (choice.matches.empty()) {
        problem = "no stored site is called " + name + " (see --list-sites)";
    } else {
        problem = "more than one stored site is called " + name + ":";
        for (const std::string& path : choice.matches)
            problem += "\n  " + path;
    }
    return std::nullopt;
}

// A stored site connects the way the window would: with the data connection
// and proxy settings of the preferences.
void takeStoredConnectionSettings(engine::MemoryPreferences& prefs)
{
    platform::UserStore store;
    store.load();
    preferences::Preferences stored;
    preferences::SetDefaults(stored);
    preferences::ReadPrefencesKey(store, stored);
    for (const char* name : {"Passive Mode", "Use Proxy", "Proxy Port", "Socks Type", "Socks Port"}) {
        std::int32_t number = 0;
        if (preferences::GetNumber(stored, name, number))
            prefs.SetNumber(name, number);
    }
    for (const char* name : {"Proxy", "Socks Host", "Socks User", "Socks Password"}) {
        std::string text;
        if (preferences::GetText(stored, name, text))
            prefs.SetText(name, text);
    }
}

// A stored site whose field is empty may have its password in the desktop's
// keyring. The console may wait for it (an unlock prompt included), but not
// for ever.
void passwordFromKeyring(Target& t)
{
    if (!t.fromSite || t.hasPassword || t.user.empty() || !sites::Keyring::Built())
        return;
    sites::Keyring keyring;
    QEventLoop wait;
    bool answered = false;
    keyring.Read({t.host, t.port, t.user}, [&](std::optional<std::string> password, std::string error) {
        answered = true;
        if (password) {
            t.password = *password;
            t.hasPassword = true;
        } else if (!error.empty()) {
            std::cerr << "kivftp-cli: the keyring gave no password: " << error << std::endl;
        }
        wait.quit();
    });
    if (!answered) {
        QTimer::singleShot(60000, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

// The password when the target holds none: --password-stdin, ~/.netrc, the
// terminal. May fill in the user from ~/.netrc.
void findPassword(const cli::Options& o, Target& t)
{
    if (t.hasPassword)
        return;
    if (o.passwordStdin) {
        t.password = cli::ReadPasswordLine();
        return;
    }
    const cli::NetrcLookup netrc = cli::LookupNetrc(cli::DefaultNetrcPath(), t.host, t.user);
    if (!netrc.problem.empty())
        std::cerr << "kivftp-cli: " << netrc.problem << std::endl;
    if (netrc.found && t.user.empty())
        t.user = netrc.login;
    if (netrc.found && !netrc.password.empty())
        t.password = netrc.password;
    else if (!t.user.empty())
        t.password = cli::AskPasswordOnTerminal("Password for " + t.user + "@" + t.host + ": ").value_or("");
}

// The running transfer as the progress bar shows it; nothing between transfers.
std::optional<cli::TransferFigures> transferFigures(const engine::Session& session, const kiv::TFtpClient& client,
                                                    const QElapsedTimer& sinceStart)
{
    if (session.g_Status != engine::gsDownload && session.g_Status != engine::gsUpload)
        return std::nullopt;
    cli::TransferFigures f;
    f.name = session.g_CurRemote;
    f.moved = client.ByteCount();
    f.position = client.ByteCount() + (session.g_Status == engine::gsDownload ? client.ResumeAt : 0);
    f.total = session.g_ExpectedBytes > 1 ? session.g_ExpectedBytes : 0;
    f.seconds = static_cast<double>(sinceStart.elapsed()) / 1000;
    return f;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::Options o;
    if (auto error = cli::ParseOptions(args, o))
        return fail(*error + " (see --help)", 2);
    if (o.help) {
        std::cout << cli::HelpText();
        return 0;
    }
    if (o.version) {
        std::cout << cli::VersionText();
        return 0;
    }
    if (o.listSites)
        return listSites();

    Target target;
    if (!o.site.empty()) {
        std::string problem;
        const std::optional<cli::StoredSite> site = chooseSite(o.site, problem);
        if (!site)
            return fail(problem, 2);
        target = targetOfSite(*site);
    } else {
        const engine::FtpAddress address = engine::ParseFtpAddress(o.address);
        // The address is not repeated: it may hold a password.
        if (!address.valid)
            return fail("the address cannot be used: " + address.error, 2);
        target = targetOfAddress(address);
    }
    if (o.passwordStdin && target.user.empty())
        return fail("--password-stdin needs a user name in the address (ftp://user@host/)", 2);
    const cli::TransferPlan plan = cli::PlanTransfers(target.path, o.puts, o.dir, o.list);
    // What is wrong here is wrong before any server is asked.
    if (auto problem = cli::LocalProblem(plan))
        return fail(*problem, 2);
    if (o.passwordStdin && target.fromSite)
        target.hasPassword = false;  // asked for on purpose: it wins over the stored one
    if (!o.passwordStdin)
        passwordFromKeyring(target);
    findPassword(o, target);

    engine::MemoryPreferences prefs;
    if (target.fromSite)
        takeStoredConnectionSettings(prefs);
    // ftps:// and --ftps-implicit without a port: implicit TLS's own port.
    const engine::TlsChoice tlsChoice = o.tls ? *o.tls : target.tls;
    if (tlsChoice == engine::TlsChoice::Implicit && !target.hasPort)
        target.port = engine::kImplicitTlsPort;
    prefs.SetText("Host Label", target.label);
    prefs.SetText("Host Name", target.host);
    prefs.SetNumber("Host Port", target.port);
    prefs.SetText("User", target.user);
    prefs.SetText("Passwd", target.password);
    prefs.SetText("Remote Dir", plan.remoteFolder);
    if (!target.localDir.empty())
        prefs.SetText("Local Dir", target.localDir);
    prefs.SetNumber("Connection Retries", o.retries);
    if (o.passive || !target.fromSite)
        prefs.SetFlag("Passive Mode", o.passive.value_or(true));
    // Each wait for a reply is bounded by the same time as the silence.
    prefs.SetNumber("Reply Timeout", o.timeoutSeconds);
    if (o.anonymousId)
        prefs.SetText("Anonymous Id", *o.anonymousId);
    if (o.socks.type != engine::SocksProxy::None || !target.fromSite) {
        prefs.SetNumber("Socks Type", o.socks.type);
        prefs.SetText("Socks Host", o.socks.host);
        if (!o.socks.port.empty())
            prefs.SetNumber("Socks Port", std::stoi(o.socks.port));
        prefs.SetText("Socks User", o.socks.user);
        prefs.SetText("Socks Password", o.socks.password);
    }


    // Texts from the program's own language library when it is beside us.
    language::LanguageLibrary texts;
    const bool haveTexts = texts.LoadLanguage("English.dll");
    engine::TextLookup lookup = engine::PlaceholderText;
    if (haveTexts)
        lookup = [&texts](int n) { return texts.GetText(n); };

    cli::ConsoleUi ui(std::cerr, o.quiet, o.answer);
    ui.SetExistingFileAction(o.existing);
    ui.SetProgressBar(::isatty(2) == 1, cli::TerminalColumns(2));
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

    const std::string where = engine::HostPortText(target.host, target.port);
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
    // A file that has ended leaves the bar until the next one moves.
    std::string endedFile;
    std::int64_t endedBytes = 0;
    ui.onTransferItemEnded = [&](const engine::TransferEnd& end) {
        endedFile = session.g_CurRemote;
        endedBytes = client.ByteCount();
        ui.HideProgress();
        transfers.ItemEnded(end);
    };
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
                if (auto problem = cli::ListingProblem(session, target.path, client.LastResponse()))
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
        } else if (client.ReplyTimedOut() || (session.LoginTimedOut && client.LastResponse().empty())) {
            // Silence from the first byte, whichever of the two clocks saw it first.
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

    // The progress bar follows the running transfer five times a second; a
    // new file, or a new attempt at one, starts its clock again.
    QTimer progressTimer;
    QElapsedTimer sinceTransferStart;
    std::string barFile;
    std::int64_t barBytes = 0;
    QObject::connect(&progressTimer, &QTimer::timeout, [&] {
        std::optional<cli::TransferFigures> figures = transferFigures(session, client, sinceTransferStart);
        if (!figures || (figures->name == endedFile && figures->moved >= endedBytes)) {
            barFile.clear();
            ui.HideProgress();
            return;
        }
        if (figures->name != barFile || figures->moved < barBytes) {
            barFile = figures->name;
            endedFile.clear();
            sinceTransferStart.start();
            figures->seconds = 0;
        }
        barBytes = figures->moved;
        ui.ShowProgress(*figures);
    });
    if (ui.ProgressBarOn())
        progressTimer.start(200);

    session.ConnectCurrent();
    if (o.timeoutSeconds > 0)
        giveUp.start(o.timeoutSeconds * 1000);
    app.exec();
    ui.HideProgress();
    link.Attach(nullptr);
    for (const std::string& line : transfers.FailedFiles())
        std::cerr << "kivftp-cli: " << platform::EscapeForTerminal(line) << std::endl;
    if (exitCode != 0)
        return fail(finalMessage, exitCode);
    return 0;
}
