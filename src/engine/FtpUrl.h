#pragma once
// ftp addresses, the quick-connect bar's model and the registration of the
// program as the desktop's handler of ftp links.
#include <string>

namespace engine {

class PreferenceValues;

// How the address opener reads a text.
struct FtpUrlParts {
    enum Kind { TooShort, Foreign, Ftp } kind = TooShort;
    std::string host;  // everything between "//" and the first "/", unchanged
    std::string dir;   // folder part of the path, with its trailing "/"
    std::string file;  // last component of the path, empty for a folder
};

// Splits an address the way the window's address opener does: a text of fewer
// than five characters is ignored, one with "//" that does not start with
// "ftp" is foreign (handed to the system), anything else is an FTP host with an
// optional path. `host` is the whole text before the path (user, password and
// port included); ParseFtpAuthority takes it apart.
FtpUrlParts SplitFtpUrl(const std::string& text);

// Why an address cannot be used.
enum class AddressError {
    None,
    NotFtp,          // the text does not start with ftp://
    NoHost,
    BadPort,         // not a number from 1 to 65535
    BadIpv6,         // a bracketed host that is not an IPv6 address, or one without brackets
    ControlInName,   // a control character (line break, NUL ...) in the user, password or host
};
// The reason in words, for the console's messages, and the language text
// that says it in the window's log.
std::string AddressErrorText(AddressError error);
int AddressErrorTextNumber(AddressError error);

// [user[:password]@]host[:port] taken apart. User and password are
// percent-decoded; an IPv6 host is written in brackets and comes without them.
struct FtpAuthority {
    AddressError error = AddressError::None;
    std::string user, password, host;
    bool hasUser = false;      // "@" present, even with an empty name
    bool hasPassword = false;  // ":" present in the user part, even with an empty password
    bool hasPort = false;
    int port = 21;
};
FtpAuthority ParseFtpAuthority(const std::string& authority);

// What the console front takes from ftp://[user[:password]@]host[:port][/path].
// User, password and path are percent-decoded; an absent port is 21.
struct FtpAddress {
    bool valid = false;
    AddressError reason = AddressError::None;
    std::string error;  // why the text is not an ftp address
    std::string user, password, host, path;
    bool hasPassword = false;
    bool hasPort = false;
    bool implicitTls = false;  // an ftps:// address
    int port = 21;
};
// The port of FTP over TLS from the first byte.
constexpr int kImplicitTlsPort = 990;
// Also takes ftps:// (implicit TLS, port 990 when none is given).
FtpAddress ParseFtpAddress(const std::string& text);

// "host:port", with an IPv6 host in brackets ("[::1]:21").
std::string HostPortText(const std::string& host, int port);

// The quick-connect bar's fields.
struct QuickConnectFields {
    std::string host, user, password, dir;
    int port = 21;  // the field accepts 1..99999
    // The encryption chosen in the bar (a TlsChoice number); -1: the one
    // stored for the site, else the default for a named or anonymous user.
    int tls = -1;
};
QuickConnectFields LoadQuickConnect(const PreferenceValues& prefs);
// Writes the fields back into the current connection and clears "Local Dir",
// so the local pane keeps its folder; "Host Label" stays as it is.
void StoreQuickConnect(const QuickConnectFields& fields, PreferenceValues& prefs);

// Makes the program the handler of ftp links for the desktop: a .desktop file
// in $XDG_DATA_HOME/applications and the x-scheme-handler/ftp default in
// $XDG_CONFIG_HOME/mimeapps.list, keeping every other entry of that file.
// Done at every start; failures are ignored. `iconFile` is used only when it
// exists. Returns whether both files were written.
bool RegisterFtpHandler(const std::string& executable, const std::string& iconFile);

inline constexpr const char* FtpHandlerDesktopFile = "kivftp.desktop";

}  // namespace engine
