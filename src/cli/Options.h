#pragma once
// kivftp-cli's command line: one table of options that the parser, --help and
// the "did you mean" of an unknown option all read.
//
// Adding an option: a member in Options, and one row in the table in
// Options.cpp (group, names, value name, one line of help, and a function that
// stores the value or returns why it cannot). --help, the suggestion for a
// mistyped name and the "--name=value" spelling follow from the row.
#include "cli/ConsoleUi.h"
#include "engine/Session.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Options {
    bool help = false;
    bool version = false;
    bool quiet = false;
    Answer answer = Answer::AskNo;
    int retries = 3;
    std::optional<std::string> anonymousId;
    int timeoutSeconds = 60;
    bool list = false;
    std::optional<int> systemType;
    std::string address;
    // ---- stored sites ----
    std::string site;
    bool listSites = false;
    // ---- transfers ----
    std::string dir;
    std::vector<std::string> puts;
    // Resume, overwrite or skip; efAsk skips and says so.
    engine::ExistingFileAction existing = engine::efAsk;
    int blockSize = 0;  // 0: the client's largest block
    std::optional<bool> passive;  // unset: the site's or the preference's choice (passive)
    int retryPauseMs = 1000;
    bool passwordStdin = false;
    // ---- proxy ----
    engine::SocksProxy socks;
    // ---- TLS ----
    std::optional<engine::TlsChoice> tls;  // unset: the address's scheme decides
    std::vector<std::string> trusted;      // canonical SHA256: fingerprints
    std::string caFile;
};

// What a row's value is: none (a switch), one word, or every following word
// that is neither an option nor an address (--put a b c).
enum class Takes { Nothing, Value, Values };

struct OptionRow {
    std::string_view group;      // heading it is shown under in --help
    std::string_view shortName;  // "-q", or empty
    std::string_view longName;   // "--quiet"
    std::string_view valueName;  // "N", "FILE..."; empty for a switch
    Takes takes;
    std::string_view help;       // one line
    // Stores the value (empty for a switch); returns why it cannot.
    std::optional<std::string> (*apply)(Options&, const std::string& value);
};

const std::vector<OptionRow>& OptionTable();

// A parse that failed: the message, and the exit code 2 is implied.
// Returns nothing when the arguments are good.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& o);

// The known option whose name is closest to `typed` (edit distance), or
// nothing when none is near enough to be a likely slip.
std::optional<std::string> NearestOption(const std::string& typed);

// --help: usage, then the options grouped, one line each.
std::string HelpText();

// "[user[:password]@]host[:port]", the host possibly a bracketed IPv6 literal.
bool ParseSocksProxy(const std::string& text, int type, engine::SocksProxy& out);

}  // namespace cli
