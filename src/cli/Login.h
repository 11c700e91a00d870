#pragma once
// Where the console's password comes from when the address holds none, and
// the words for a connection that could not be made.
#include <optional>
#include <string>

namespace cli {

// What ~/.netrc says for a host (and user).
struct NetrcLookup {
    bool found = false;
    std::string login, password;
    // The file can be read or changed by others: like ftp, curl and lftp the
    // console then uses none of its passwords. `problem` says so.
    std::string problem;
};

// Reads the `machine`, `default`, `login`, `password` entries of a netrc file
// (`macdef` bodies and `account` are skipped). With `user` empty the first
// entry for the host (or the default entry) is taken whole; otherwise only an
// entry whose login is that user (or that names no login) gives its password.
// Host names compare without regard to case. A missing file finds nothing.
NetrcLookup LookupNetrc(const std::string& path, const std::string& host, const std::string& user);

// $NETRC when set, else $HOME/.netrc.
std::string DefaultNetrcPath();

// Asks on the terminal without echoing what is typed, as ftp does. Nothing
// when standard input is no terminal.
std::optional<std::string> AskPasswordOnTerminal(const std::string& prompt);

// One line from standard input (--password-stdin), without its line end.
std::string ReadPasswordLine();

// The system's words for a socket error number of the client ("connection
// refused"); empty when the number has none.
std::string SocketErrorWords(int socketError);

}  // namespace cli
