/*
 * Finds the console's login password when the address holds none, and turns the client's socket
 * error numbers into the system's words. LookupNetrc splits a netrc file into words with
 * netrcWords, groups them into entries with netrcEntries, and returns the first entry in file
 * order that fits the host and user. A file that others may read, or that another user owns, gives
 * no entry, only a problem text. AskPasswordOnTerminal and ReadPasswordLine read standard input,
 * the first with echo off. SocketErrorWords maps a client number back to an errno or resolver code
 * to borrow its text.
 */
#include "cli/Login.h"

#include "platform/AsciiCase.h"
#include "platform/SocketErrors.h"

#include <netdb.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace cli {

namespace {

// The file's words; a quoted word may hold blanks ("my pass"), as curl reads it.
std::vector<std::string> netrcWords(std::istream& in)
{
    std::vector<std::string> words;
    std::string line;
    bool inMacro = false;
    while (std::getline(in, line)) {
        // Files written on Windows end lines in CR LF; without this the CR would stick to the last
        // word of the line, such as a password.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (inMacro) {
            // A macro body runs to the next empty line.
            if (line.find_first_not_of(" \t") == std::string::npos)
                inMacro = false;
            continue;
        }
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            // A '#' starts a comment only where a word would begin; inside an unquoted word it is
            // part of the word.
            if (i >= line.size() || line[i] == '#')
                break;
            std::string word;
            if (line[i] == '"') {
                // A backslash takes the next character as it is, so \" puts a quote into the word;
                // a quote never closed ends the word at the end of the line.
                for (++i; i < line.size() && line[i] != '"'; ++i) {
                    if (line[i] == '\\' && i + 1 < line.size())
                        ++i;
                    word += line[i];
                }
                // Steps over the closing quote.
                ++i;
            } else {
                while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                    word += line[i++];
            }
            words.push_back(word);
            // The flag only takes effect from the next line, so the rest of this line, the macro's
            // name, is still read as words; netrcEntries then uses that name up as the value of
            // macdef.
            if (word == "macdef")
                inMacro = true;  // its name follows on this line, the body after it
        }
    }
    return words;
}

struct Entry {
    std::string machine;  // empty for "default"
    bool isDefault = false;
    std::string login, password;
    bool hasLogin = false;
};

std::vector<Entry> netrcEntries(std::istream& in)
{
    std::vector<Entry> entries;
    const std::vector<std::string> w = netrcWords(in);
    // Each keyword takes the word after it as its value; words that are no known keyword are
    // passed over one at a time.
    for (std::size_t i = 0; i < w.size(); ++i) {
        const std::string& key = w[i];
        const bool hasValue = i + 1 < w.size();
        if (key == "machine" && hasValue) {
            entries.push_back({});
            entries.back().machine = w[++i];
        } else if (key == "default") {
            entries.push_back({});
            entries.back().isDefault = true;
        } else if (entries.empty()) {
            continue;  // words before the first entry belong to none
        } else if (key == "login" && hasValue) {
            entries.back().login = w[++i];
            entries.back().hasLogin = true;
        } else if (key == "password" && hasValue) {
            entries.back().password = w[++i];
        } else if ((key == "account" || key == "macdef") && hasValue) {
            // The account value and the macro name are used up here so that neither is read as a
            // keyword.
            ++i;
        }
    }
    return entries;
}

}  // namespace

std::string DefaultNetrcPath()
{
    if (const char* netrc = std::getenv("NETRC"); netrc && *netrc)
        return netrc;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.netrc";
}

NetrcLookup LookupNetrc(const std::string& path, const std::string& host, const std::string& user)
{
    NetrcLookup result;
    std::ifstream in(path);
    if (!in)
        return result;
    struct stat st {};
    // Any group or other permission bit, or an owner other than the running user, is enough: mode
    // 0640 refuses the file, 0600 passes. When stat itself fails the file is still used.
    if (::stat(path.c_str(), &st) == 0 && ((st.st_mode & 077) != 0 || st.st_uid != ::getuid())) {
        result.problem = path + " may be read by other users; its passwords are not used (chmod 600 " + path + ")";
        return result;
    }
    // Only the host is compared without case; the user and the login must match exactly.
    const std::string wanted = platform::LowerCase(host);
    // The first fitting entry in file order wins, so a default entry written before the host's
    // machine entry is taken instead of it.
    for (const Entry& e : netrcEntries(in)) {
        if (!e.isDefault && platform::LowerCase(e.machine) != wanted)
            continue;
        if (!user.empty() && e.hasLogin && e.login != user)
            continue;
        result.found = true;
        // An entry with no login keeps the user that was asked for, which may be empty.
        result.login = e.hasLogin ? e.login : user;
        result.password = e.password;
        return result;
    }
    return result;
}

std::optional<std::string> AskPasswordOnTerminal(const std::string& prompt)
{
    if (::isatty(STDIN_FILENO) != 1)
        return std::nullopt;
    termios saved {};
    // When the terminal state cannot be read, the prompt still works, only with echo on.
    const bool haveTerminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        termios quiet = saved;
        // With ECHO off the typed password is not shown; ECHONL still echoes the newline, so later
        // output starts on a fresh line. TCSAFLUSH drops input typed before the prompt.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::cerr << prompt << std::flush;
    std::string password;
    std::getline(std::cin, password);
    // Echo is restored before returning, also after an empty line or end of input.
    if (haveTerminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return password;
}

std::string ReadPasswordLine()
{
    std::string password;
    std::getline(std::cin, password);
    // Input piped from a file with CR LF line ends would otherwise keep the CR in the password.
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return password;
}

std::string SocketErrorWords(int socketError)
{
    if (socketError == 0)
        return {};
    // The client keeps Windows Sockets numbers; the words are the system's
    // own for the errno (or resolver result) behind the number.
    for (int err = 1; err < 200; ++err) {
        // Tries every errno from 1 to 199 and takes the first one that maps to the number asked
        // for; a WSAEINVAL number is never matched here and falls through to the resolver codes.
        if (platform::socketErrorFromErrno(err) == socketError && socketError != platform::wsa::WSAEINVAL) {
            std::string words = std::strerror(err);
            // The first letter is lowered so the words fit inside a sentence, as in "connection
            // refused".
            if (!words.empty())
                words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
            return words;
        }
    }
    for (int eai : {EAI_NONAME, EAI_AGAIN, EAI_FAIL, EAI_NODATA, EAI_FAMILY, EAI_SERVICE, EAI_ADDRFAMILY}) {
        // Each resolver code is mapped with a second argument of 0 and compared the same way.
        if (platform::socketErrorFromResolver(eai, 0) == socketError) {
            std::string words = ::gai_strerror(eai);
            if (!words.empty())
                words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
            return words;
        }
    }
    return {};
}

}  // namespace cli
