/*
 * Turns the console's command line into an Options value and writes its help text. Every option is
 * one row of Table: its group, short and long name, value name, how many values it takes, help
 * line, and a function that stores the value or returns a problem text. ParseOptions walks the
 * arguments, finds each row with findRow and calls its function; the first problem stops parsing
 * and is returned. HelpText prints the same rows, NearestOption suggests a long name for a
 * mistyped one by edit distance, and ParseSocksProxy reads the value of the three SOCKS options.
 */
#include "cli/Options.h"

#include "cli/RemoteListing.h"
#include "ftpclient/FtpCli.h"
#include "transport/TlsContext.h"

#include <algorithm>
#include <cstddef>

namespace cli {

namespace {

using Result = std::optional<std::string>;

// At most six decimal digits, so std::stoi cannot overflow and signs, blanks and an empty text are
// refused: "-1" fails, "999999" is the largest value accepted.
bool parseNumber(const std::string& text, int& out)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return true;
}

// Adapts parseNumber to a row function: the given problem text on failure, nothing on success.
Result number(const std::string& value, int& out, const char* problem)
{
    if (!parseNumber(value, out))
        return std::string(problem);
    return std::nullopt;
}

Result socks(Options& o, const std::string& value, int type, const char* name)
{
    if (!ParseSocksProxy(value, type, o.socks))
        return std::string(name) + " needs [user[:password]@]host[:port]";
    return std::nullopt;
}

Result tlsChoice(Options& o, engine::TlsChoice choice)
{
    o.tls = choice;
    return std::nullopt;
}

// The value is stored before the range is checked; "0" and anything above kMaxBlockSize are
// refused with the range in the message.
Result blockSize(Options& o, const std::string& value)
{
    const int most = kiv::TCustomFtpCli::kMaxBlockSize;
    if (!parseNumber(value, o.blockSize) || o.blockSize < 1 || o.blockSize > most)
        return "--block needs a number from 1 to " + std::to_string(most);
    return std::nullopt;
}

// The groups appear in --help in the order of their first row.
constexpr std::string_view Connect = "Connecting";
constexpr std::string_view Encryption = "Encryption";
constexpr std::string_view Work = "What to do after login";
constexpr std::string_view Existing = "Files that exist at the target";
constexpr std::string_view Output = "Questions and output";
constexpr std::string_view About = "About the program";

// HelpText starts a new heading whenever a row's group differs from the row before, so the rows of
// one group must stay next to each other or the heading appears twice. Row order is also the order
// of --help and decides NearestOption's suggestion on a tie.
const std::vector<OptionRow> Table = {
    // ---- connecting ----
    {Connect, "", "--site", "NAME", Takes::Value, "connect to a stored site: folder/label, or its label",
     [](Options& o, const std::string& v) -> Result {
         o.site = v;
         return std::nullopt;
     }},
    {Connect, "", "--list-sites", "", Takes::Nothing, "print every stored site's path, one per line",
     [](Options& o, const std::string&) -> Result {
         o.listSites = true;
         return std::nullopt;
     }},
    {Connect, "", "--password-stdin", "", Takes::Nothing, "the password is the first line of standard input",
     [](Options& o, const std::string&) -> Result {
         o.passwordStdin = true;
         return std::nullopt;
     }},
    {Connect, "", "--anonymous-id", "ID", Takes::Value, "the password anonymous logins send",
     [](Options& o, const std::string& v) -> Result {
         o.anonymousId = v;
         return std::nullopt;
     }},
    {Connect, "", "--passive", "", Takes::Nothing, "we open data connections: PASV, EPSV (default)",
     [](Options& o, const std::string&) -> Result {
         o.passive = true;
         return std::nullopt;
     }},
    {Connect, "", "--active", "", Takes::Nothing, "the server opens data connections: PORT, EPRT",
     [](Options& o, const std::string&) -> Result {
         o.passive = false;
         return std::nullopt;
     }},
    {Connect, "", "--retries", "N", Takes::Value, "connection attempts after the first (default 3)",
     [](Options& o, const std::string& v) { return number(v, o.retries, "--retries needs a whole number"); }},
    {Connect, "", "--timeout", "S", Takes::Value, "give up after S s without reply or byte (60; 0 never)",
     [](Options& o, const std::string& v) {
         return number(v, o.timeoutSeconds, "--timeout needs a whole number of seconds");
     }},
    {Connect, "", "--socks5", "PROXY", Takes::Value, "all connections via SOCKS 5 [user:pw@]host[:port]",
     [](Options& o, const std::string& v) { return socks(o, v, engine::SocksProxy::Socks5, "--socks5"); }},
    {Connect, "", "--socks4", "PROXY", Takes::Value, "all connections via SOCKS 4 [user@]host[:port]",
     [](Options& o, const std::string& v) { return socks(o, v, engine::SocksProxy::Socks4, "--socks4"); }},
    {Connect, "", "--socks4a", "PROXY", Takes::Value, "the same by SOCKS 4A (the proxy resolves names)",
     [](Options& o, const std::string& v) { return socks(o, v, engine::SocksProxy::Socks4A, "--socks4a"); }},
    // ---- encryption ----
    {Encryption, "", "--tls-if-available", "", Takes::Nothing, "TLS when offered (default; required where seen before)",
     [](Options& o, const std::string&) { return tlsChoice(o, engine::TlsChoice::ExplicitIfAvailable); }},
    {Encryption, "", "--ftps", "", Takes::Nothing, "require TLS (AUTH TLS): nothing is sent in clear",
     [](Options& o, const std::string&) { return tlsChoice(o, engine::TlsChoice::RequireExplicit); }},
    {Encryption, "", "--ftps-implicit", "", Takes::Nothing, "TLS from the first byte, port 990 (as ftps://)",
     [](Options& o, const std::string&) { return tlsChoice(o, engine::TlsChoice::Implicit); }},
    {Encryption, "", "--no-tls", "", Takes::Nothing, "plain FTP, unencrypted, even to a host seen with TLS",
     [](Options& o, const std::string&) { return tlsChoice(o, engine::TlsChoice::Plain); }},
    {Encryption, "", "--trust", "SHA256:HEX", Takes::Value, "accept this one certificate the trust store lacks",
     [](Options& o, const std::string& v) -> Result {
         const std::string fingerprint = TlsCanonicalFingerprint(v);
         if (fingerprint.empty())
             return "--trust needs SHA256: and the 64 hex digits of the fingerprint";
         o.trusted.push_back(fingerprint);
         return std::nullopt;
     }},
    {Encryption, "", "--ca-file", "FILE", Takes::Value, "trust the certificates in FILE (PEM) as well",
     [](Options& o, const std::string& v) -> Result {
         o.caFile = v;
         return std::nullopt;
     }},
    // ---- after login ----
    {Work, "", "--ls", "", Takes::Nothing, "list the folder on stdout: name size date rights kind",
     [](Options& o, const std::string&) -> Result {
         o.list = true;
         return std::nullopt;
     }},
    {Work, "", "--system", "STYLE", Takes::Value, "read listings as unix or windows, whatever SYST says",
     [](Options& o, const std::string& v) -> Result {
         // ParseSystemType's result is stored before it is tested, so an unknown style stores an
         // empty result and reports the problem.
         if (!(o.systemType = ParseSystemType(v)))
             return "--system needs unix or windows";
         return std::nullopt;
     }},
    {Work, "", "--dir", "D", Takes::Value, "download into the folder D (default: the current one)",
     [](Options& o, const std::string& v) -> Result {
         o.dir = v;
         return std::nullopt;
     }},
    {Work, "", "--put", "FILE...", Takes::Values, "upload the files into the address's folder",
     [](Options& o, const std::string& v) -> Result {
         // Called once for each file by ParseOptions' several-values branch, so files accumulate
         // in the order given.
         o.puts.push_back(v);
         return std::nullopt;
     }},
    {Work, "", "--block", "N", Takes::Value, "bytes per upload block (1 to 262144, the default)", blockSize},
    {Work, "", "--retry-pause", "MS", Takes::Value, "first pause before a retry that moved nothing (1000)",
     [](Options& o, const std::string& v) {
         return number(v, o.retryPauseMs, "--retry-pause needs a whole number of milliseconds");
     }},
    // ---- existing files ----
    {Existing, "", "--resume", "", Takes::Nothing, "continue a shorter file from its end",
     [](Options& o, const std::string&) -> Result {
         o.existing = engine::efResume;
         return std::nullopt;
     }},
    {Existing, "", "--overwrite", "", Takes::Nothing, "replace it",
     [](Options& o, const std::string&) -> Result {
         o.existing = engine::efOverwrite;
         return std::nullopt;
     }},
    {Existing, "", "--skip", "", Takes::Nothing, "leave it (the default, which also says so)",
     [](Options& o, const std::string&) -> Result {
         o.existing = engine::efSkip;
         return std::nullopt;
     }},
    // ---- output ----
    {Output, "-q", "--quiet", "", Takes::Nothing, "no log, no progress bar: only why it failed",
     [](Options& o, const std::string&) -> Result {
         o.quiet = true;
         return std::nullopt;
     }},
    {Output, "", "--yes", "", Takes::Nothing, "answer every question of the session with yes",
     [](Options& o, const std::string&) -> Result {
         o.answer = Answer::Yes;
         return std::nullopt;
     }},
    {Output, "", "--no", "", Takes::Nothing, "answer every question with no (the default)",
     [](Options& o, const std::string&) -> Result {
         o.answer = Answer::No;
         return std::nullopt;
     }},
    // ---- about ----
    {About, "-h", "--help", "", Takes::Nothing, "this text",
     [](Options& o, const std::string&) -> Result {
         o.help = true;
         return std::nullopt;
     }},
    {About, "-V", "--version", "", Takes::Nothing, "the version and the libraries in use",
     [](Options& o, const std::string&) -> Result {
         o.version = true;
         return std::nullopt;
     }},
};

// Names compare exactly: short names as typed ("-q"), long names without their "=value" part;
// grouped short options such as "-qV" find no row.
const OptionRow* findRow(const std::string& name)
{
    for (const OptionRow& row : Table)
        if (name == row.longName || (!row.shortName.empty() && name == row.shortName))
            return &row;
    return nullptr;
}

// Ends a --put list: an address after the files is taken as the address, not as another file.
bool isAddress(const std::string& arg) { return arg.rfind("ftp://", 0) == 0 || arg.rfind("ftps://", 0) == 0; }

// Edits from one name to the other: a letter inserted, removed, changed, or
// two neighbours swapped ("--quite" is one slip from "--quiet").
std::size_t editDistance(std::string_view a, std::string_view b)
{
    // d[i][j] holds the edits between the first i letters of a and the first j letters of b; the
    // first row and column count pure insertions and removals.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap of two neighbours counts as one edit: "--quite" ends in "te" where "--quiet"
            // ends in "et", so the distance is 1 instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string unknownOption(const std::string& name)
{
    // The message names what was typed, "=value" included, while NearestOption compares without
    // it.
    std::string message = "unknown option " + name;
    if (auto nearest = NearestOption(name))
        message += "; did you mean " + *nearest + "?";
    return message;
}

std::string rowNames(const OptionRow& row)
{
    // Four blanks stand for a missing "-x, " so long names line up: "-q, --quiet" and "    --site
    // NAME".
    std::string names = row.shortName.empty() ? "    " : std::string(row.shortName) + ", ";
    names += row.longName;
    if (!row.valueName.empty())
        names += " " + std::string(row.valueName);
    return names;
}

}  // namespace

// The same rows ParseOptions and HelpText use, for callers outside this file.
const std::vector<OptionRow>& OptionTable() { return Table; }

std::optional<std::string> NearestOption(const std::string& typed)
{
    // Only the part before "=" is compared, and only with long names: "--quite=1" is measured as
    // "--quite".
    std::string bare = typed.substr(0, typed.find('='));
    std::optional<std::string> best;
    std::size_t bestDistance = 0;
    for (const OptionRow& row : Table) {
        const std::size_t d = editDistance(bare, row.longName);
        // The strict comparison keeps the earlier row on a tie.
        if (!best || d < bestDistance) {
            best = std::string(row.longName);
            bestDistance = d;
        }
    }
    // A slip is a few letters; beyond a third of the name it is another word.
    const std::size_t allowed = std::max<std::size_t>(2, bare.size() / 3);
    // "--quite" has 7 letters, 7 / 3 = 2 edits are allowed, and it is one edit from "--quiet", so
    // that is suggested; below six letters the floor of 2 applies.
    if (best && bestDistance <= allowed)
        return best;
    return std::nullopt;
}

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& o)
{
    // The default block size is set before the arguments are read, so a --block among them
    // replaces it.
    o.blockSize = kiv::TCustomFtpCli::kMaxBlockSize;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty word, a lone "-", any word not starting with "-" and every word after "--" is
        // the address; a second such word is an error.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            if (!o.address.empty())
                return std::string("more than one address given");
            o.address = a;
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" is the same as "--name value".
        const std::size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, equals);
        const OptionRow* row = findRow(name);
        if (!row)
            return unknownOption(a);
        if (row->takes == Takes::Nothing) {
            // An option that takes nothing refuses "--quiet=1" rather than dropping the value.
            if (equals != std::string::npos)
                return name + " takes no value";
            if (auto problem = row->apply(o, {}))
                return problem;
            continue;
        }
        if (row->takes == Takes::Value) {
            // The value is the text after "=", else the next word whatever it looks like, so
            // "--dir -x" takes "-x" as the folder; at the end of the arguments the value name says
            // what is missing.
            std::string value;
            if (equals != std::string::npos)
                value = a.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return name + " needs " + std::string(row->valueName);
            if (auto problem = row->apply(o, value))
                return problem;
            continue;
        }
        // Several values: every following word up to an option or an address.
        std::size_t taken = 0;
        if (equals != std::string::npos) {
            // The text after "=" counts as the first value, even when empty as in "--put=".
            row->apply(o, a.substr(equals + 1));
            ++taken;
        }
        while (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' && !isAddress(args[i + 1])) {
            if (auto problem = row->apply(o, args[++i]))
                return problem;
            ++taken;
        }
        // "--put" followed directly by another option, an address or nothing is an error.
        if (taken == 0)
            return name + " needs at least one file";
    }
    // Help, version and the site list need no address, so the address checks are skipped for them.
    if (o.help || o.version || o.listSites)
        return std::nullopt;
    if (!o.site.empty() && !o.address.empty())
        return std::string("--site and an address cannot be given together");
    if (o.address.empty() && o.site.empty())
        return std::string("no address given");
    return std::nullopt;
}

std::string HelpText()
{
    std::string text =
        "usage: kivftp-cli [options] ftp[s]://[user[:password]@]host[:port][/path]\n"
        "       kivftp-cli [options] --site NAME\n"
        "Connects, logs in, does what the options ask, and logs out; the session log\n"
        "goes to stderr, results (--ls, --list-sites) to stdout. An address whose path\n"
        "does not end in \"/\" names a file, which is downloaded.\n";
    // The widest names column sets where every help line's text starts.
    std::size_t width = 0;
    for (const OptionRow& row : Table)
        width = std::max(width, rowNames(row).size());
    std::string_view group;
    for (const OptionRow& row : Table) {
        if (row.group != group) {
            group = row.group;
            text += "\n" + std::string(group) + ":\n";
        }
        const std::string names = rowNames(row);
        // width - names.size() + 2 leaves at least two blanks between the names and the help text.
        text += "  " + names + std::string(width - names.size() + 2, ' ') + std::string(row.help) + "\n";
    }
    text +=
        "\n"
        "The password comes from the address, else --password-stdin, else the stored\n"
        "site, else ~/.netrc (readable by you alone), else a prompt on the terminal.\n"
        "What the server chose (names, replies) prints control characters, bytes\n"
        "outside UTF-8 and bidi controls as escapes: \\x1b, \\t, \\\\ for a backslash.\n"
        "Exit status: 0 all done, 1 the connection, the login or a transfer failed,\n"
        "2 bad usage or a local file or folder that cannot be used.\n";
    return text;
}

// Fills out only when the whole text is valid; on false, out keeps what it held.
bool ParseSocksProxy(const std::string& text, int type, engine::SocksProxy& out)
{
    engine::SocksProxy p;
    p.type = type;
    std::string rest = text;
    // The last "@" separates login from host, so the login may itself hold "@"; the first ":" in
    // it ends the user, so the password may hold ":" but the user cannot.
    const std::size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        const std::string login = rest.substr(0, at);
        rest = rest.substr(at + 1);
        const std::size_t colon = login.find(':');
        p.user = login.substr(0, colon);
        if (colon != std::string::npos)
            p.password = login.substr(colon + 1);
    }
    // The port used when the text names none.
    std::string port = "1080";
    // A bracketed host such as "[::1]:1080" may hold colons; after "]" only ":port" or nothing may
    // follow.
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
        // Without brackets the last ":" separates the port: "proxy:9050" gives port 9050, a plain
        // "proxy" keeps 1080.
        const std::size_t colon = rest.rfind(':');
        p.host = rest.substr(0, colon);
        if (colon != std::string::npos)
            port = rest.substr(colon + 1);
    }
    int portNumber = 0;
    // An empty host, an empty or non-numeric port ("proxy:") or one outside 1 to 65535 is refused.
    if (p.host.empty() || !parseNumber(port, portNumber) || portNumber < 1 || portNumber > 65535)
        return false;
    // The port is stored from the parsed number, so "01080" becomes "1080".
    p.port = std::to_string(portNumber);
    out = p;
    return true;
}

}  // namespace cli
