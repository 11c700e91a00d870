/*
 * Takes ftp and ftps addresses apart, opens them as a queued connection, keeps the quick-connect
 * bar's fields in the preferences and registers the program for ftp links on the desktop.
 * SplitFtpUrl cuts an address into its authority text and its path, and ParseFtpAuthority then
 * splits that text into login, host and port. OpenFtpUrl chains the two and turns the result into
 * preferences and Connect, CWD and Download steps, while ParseFtpAddress does the whole parse in
 * one call for the console front. RegisterFtpHandler writes a desktop entry and edits
 * mimeapps.list through the file helpers at the end.
 */
#include "engine/FtpUrl.h"
#include "platform/AsciiCase.h"

#include "engine/EnginePrefs.h"
#include "engine/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace engine {

namespace {

// Value of one hex digit in either case, as 'B' gives 11; -1 for any other character, which
// percentDecode takes as no escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each "%" followed by two hex digits into that one byte and copies everything else, so
// "my%20file" gives "my file" while "50%" or "%zz" stay as written. Decoded bytes are not checked
// here; the callers test for control characters.
std::string percentDecode(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65; the index then skips both digits.
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

FtpUrlParts SplitFtpUrl(const std::string& text)
{
    FtpUrlParts parts;
    // Fewer than five characters: kind stays TooShort and every text field stays empty.
    if (text.size() < 5)
        return parts;
    std::string rest = text;
    const std::size_t slashes = text.find("//");
    if (slashes != std::string::npos) {
        if (platform::LowerCase(text.substr(0, 3)) != "ftp") {
            parts.kind = FtpUrlParts::Foreign;
            return parts;
        }
        // Without "//" the whole text is host and path, as in "example.org/pub/".
        rest = text.substr(slashes + 2);
    }
    parts.kind = FtpUrlParts::Ftp;
    std::string path;
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) {
        parts.host = rest;
    } else {
        parts.host = rest.substr(0, slash);
        path = rest.substr(slash);
    }
    // "/pub/a.txt" gives dir "/pub/" and file "a.txt"; "/pub/" gives an empty file; "/" or no path
    // at all leaves only dir.
    if (path.size() > 1) {
        const std::size_t last = path.rfind('/');
        parts.file = path.substr(last + 1);
        parts.dir = path.substr(0, last + 1);
    } else {
        parts.dir = path;
    }
    return parts;
}

namespace {

bool hasControl(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) {
        // The unsigned cast keeps bytes of 128 and up, as in UTF-8 names, from counting; only 0 to
        // 31 and 127 do.
        const auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
}

bool isIpv6Literal(const std::string& s)
{
    // Hex groups, colons and an embedded IPv4 tail; at least two colons. The
    // resolver has the last word; this only keeps other text out of brackets.
    return std::count(s.begin(), s.end(), ':') >= 2 &&
           s.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
}

// `text` is the port's digits; 0 when it is not a port.
int portNumber(const std::string& text)
{
    // At most five digits keeps std::stoi far from overflow; "99999" passes here and is refused by
    // the range below, while "021" is read as 21.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535 ? port : 0;
}

}  // namespace

// Number of the language text for each reason, handed to GetText by OpenFtpUrl; None and any value
// outside the enum give 0.
int AddressErrorTextNumber(AddressError error)
{
    switch (error) {
    case AddressError::None: return 0;
    case AddressError::NotFtp: return 3301;
    case AddressError::NoHost: return 3302;
    case AddressError::BadPort: return 3303;
    case AddressError::BadIpv6: return 3304;
    case AddressError::ControlInName: return 3305;
    }
    return 0;
}

// The same reasons in fixed English words, for FtpAddress::error; None gives an empty text.
std::string AddressErrorText(AddressError error)
{
    switch (error) {
    case AddressError::None: return {};
    case AddressError::NotFtp: return "not an ftp:// address";
    case AddressError::NoHost: return "no host name";
    case AddressError::BadPort: return "the port is not a number from 1 to 65535";
    case AddressError::BadIpv6: return "an IPv6 address is written in brackets, as in ftp://[::1]:21/";
    case AddressError::ControlInName: return "a control character in the user name, password or host";
    }
    return {};
}

// The checks run in order and each returns at its first error with the fields found so far: the
// login first, then the host with its port, then the host's own content.
FtpAuthority ParseFtpAuthority(const std::string& authorityText)
{
    FtpAuthority a;
    std::string hostPort = authorityText;
    // The password may itself hold "@", so the host starts after the last one.
    const std::size_t at = hostPort.rfind('@');
    if (at != std::string::npos) {
        const std::string userInfo = hostPort.substr(0, at);
        hostPort = hostPort.substr(at + 1);
        // The first ":" splits user from password, so a user name cannot hold ":" while a password
        // can: "a:b:c" gives user "a" and password "b:c".
        const std::size_t colon = userInfo.find(':');
        a.hasUser = true;
        a.user = percentDecode(userInfo.substr(0, colon));
        a.hasPassword = colon != std::string::npos;
        if (a.hasPassword)
            a.password = percentDecode(userInfo.substr(colon + 1));
        // Both go into command lines of their own: a line break would end
        // USER or PASS early and send the rest as another command.
        if (hasControl(a.user) || hasControl(a.password)) {
            a.error = AddressError::ControlInName;
            return a;
        }
    }
    std::string portText;
    bool hasPort = false;
    // A bracketed host such as "[::1]:2121" gives host "::1" and port text "2121"; "[]" fails
    // isIpv6Literal, having no colons.
    if (!hostPort.empty() && hostPort[0] == '[') {
        const std::size_t close = hostPort.find(']');
        if (close == std::string::npos || !isIpv6Literal(hostPort.substr(1, close - 1))) {
            a.error = AddressError::BadIpv6;
            return a;
        }
        a.host = hostPort.substr(1, close - 1);
        const std::string after = hostPort.substr(close + 1);
        if (!after.empty()) {
            // Only ":port" may follow the closing bracket; "[::1]x" is refused.
            if (after[0] != ':') {
                a.error = AddressError::BadIpv6;
                return a;
            }
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        const std::size_t colon = hostPort.find(':');
        // Two colons without brackets cannot be told apart into host and port, so the text is
        // refused rather than guessed.
        if (colon != std::string::npos && hostPort.find(':', colon + 1) != std::string::npos) {
            a.error = AddressError::BadIpv6;  // ftp://::1/ : which colon starts the port?
            return a;
        }
        a.host = hostPort.substr(0, colon);
        if (colon != std::string::npos) {
            hasPort = true;
            portText = hostPort.substr(colon + 1);
        }
    }
    a.hasPort = hasPort;
    // An empty port, as in "host:", is refused too; the port goes back to 21 so no unread number
    // is left in the result.
    if (hasPort && (a.port = portNumber(portText)) == 0) {
        a.port = 21;
        a.error = AddressError::BadPort;
        return a;
    }
    // These checks come last, so a bad port is reported before an empty or unfit host.
    if (a.host.empty())
        a.error = AddressError::NoHost;
    else if (hasControl(a.host) || a.host.find(' ') != std::string::npos)
        a.error = AddressError::ControlInName;
    return a;
}

// Unlike OpenFtpUrl, this demands the whole scheme, in any case, and fails on every authority
// error including NoHost; user, password and path are percent-decoded, the host is not.
FtpAddress ParseFtpAddress(const std::string& text)
{
    FtpAddress a;
    // ftps:// is FTP over TLS from the first byte, as other clients read it.
    const std::string implicitScheme = "ftps://";
    // substr stops at the text's end, so a text shorter than the scheme simply does not match.
    a.implicitTls = platform::LowerCase(text.substr(0, implicitScheme.size())) == implicitScheme;
    const std::string scheme = a.implicitTls ? implicitScheme : "ftp://";
    if (platform::LowerCase(text.substr(0, scheme.size())) != scheme) {
        a.reason = AddressError::NotFtp;
        a.error = AddressErrorText(a.reason);
        return a;
    }
    // The path keeps its leading "/"; with no "/" the whole rest is the authority and the path
    // stays empty.
    const std::string rest = text.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    // The path is percent-encoded like the rest of the address ("my%20file").
    // A decoded line break or NUL stays in it: the navigation refuses such
    // names before anything is sent.
    if (slash != std::string::npos)
        a.path = percentDecode(rest.substr(slash));
    const FtpAuthority authority = ParseFtpAuthority(rest.substr(0, slash));
    if (authority.error != AddressError::None) {
        a.reason = authority.error;
        a.error = AddressErrorText(a.reason);
        return a;
    }
    a.user = authority.user;
    a.password = authority.password;
    a.hasPassword = authority.hasPassword;
    a.host = authority.host;
    a.port = authority.port;
    a.hasPort = authority.hasPort;
    if (a.implicitTls && !a.hasPort)
        a.port = kImplicitTlsPort;
    a.valid = true;
    return a;
}

std::string HostPortText(const std::string& host, int port)
{
    // Any colon is taken as IPv6: "::1" with 21 gives "[::1]:21", "host" with 990 gives
    // "host:990".
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

void Session::OpenFtpUrl(const std::string& text)
{
    // parts.host still holds login and port until ParseFtpAuthority takes it apart.
    const FtpUrlParts parts = SplitFtpUrl(text);
    if (parts.kind == FtpUrlParts::TooShort)
        return;
    // Text of another scheme goes to the system's opener and nothing in the session changes.
    if (parts.kind == FtpUrlParts::Foreign) {
        ui_.ShellOpen(text);
        return;
    }
    // Links come percent-encoded from browsers and mail ("my%20docs"); the
    // server knows the names as they are.
    const std::string dir = percentDecode(parts.dir);
    const std::string file = percentDecode(parts.file);
    const FtpAuthority authority = ParseFtpAuthority(parts.host);
    // The trace names the host alone: the address may carry a password.
    LogLine(".log Url=\"" + authority.host + "\" dir=\"" + dir + "\" file=\"" + file + "\"");
    // NoHost is let through to the length check below, which ends an empty or one-character host
    // without a log line.
    if (authority.error != AddressError::None && authority.error != AddressError::NoHost) {
        LogLine("Error : " + GetText(3300) + " " + GetText(AddressErrorTextNumber(authority.error)));
        return;
    }
    if (authority.host.size() <= 1)
        return;
    // ftps:// is implicit TLS (port 990 unless named); ftp:// uses "if
    // available" unless a stored site of that host says otherwise.
    const bool implicitTls = platform::LowerCase(text.substr(0, 7)) == "ftps://";
    prefs_.SetText("Host Name", authority.host);
    prefs_.SetNumber("Host Port", implicitTls && !authority.hasPort ? kImplicitTlsPort : authority.port);
    tlsChoice_ = implicitTls ? TlsChoice::Implicit
                             : TlsTrust().StoredChoiceForHost(authority.host).value_or(TlsChoice::ExplicitIfAvailable);
    // An address names its own login. Without a user it is an anonymous one:
    // the current site's user and password must never go to whatever host a
    // link names. A password from the address serves this connection only
    // and is not kept with the preferences.
    prefs_.SetText("User", authority.user);
    prefs_.SetText("Passwd", "");
    // A password taken from an earlier link is dropped first, so it cannot go to this host.
    addressPassword_.reset();
    if (authority.hasPassword)
        addressPassword_ = authority.password;
    prefs_.SetText("Remote Dir", dir);
    AppendStep("Connect");
    // SplitFtpUrl cannot tell a folder written without its trailing slash from a file, so the last
    // component gets a CWD step and then a Download step, both after Connect.
    if (!file.empty()) {
        AppendStep("CWD " + file);
        AppendStep("Download " + file);
    }
    // When steps are already running, the appended ones wait their turn in the queue; only an idle
    // engine is started here.
    if (g_Status == gsIdle)
        v_FTPNext();
}

void Session::OpenFtpUrlCommand()
{
    if (g_Status != gsIdle)
        return;
    Dialog.caption = GetText(372);
    Dialog.message = GetText(373) + ":";
    Dialog.hint = GetText(374);
    Dialog.input = "ftp://";
    // The box closes with Yes only for a non-empty text, as InputBoxKeys decides.
    if (ui_.InputBox(Dialog) != DialogResult::Yes)
        return;
    // Another server ends this session: asked first, as connecting to a site is.
    if (g_Connected && SplitFtpUrl(Dialog.input).kind == FtpUrlParts::Ftp && !AskYesNo(369))
        return;
    OpenFtpUrl(Dialog.input);
}

void Session::QuickConnect(const QuickConnectFields& fields)
{
    // A fresh count of attempts, and any password taken from an address is dropped, so only the
    // bar's own login is used.
    g_ConnectAttempts = 0;
    addressPassword_.reset();
    StoreQuickConnect(fields, prefs_);
    TlsTrust trust;
    // A valid TlsChoice from the bar wins and is remembered for that host, port and user; -1 or
    // any out-of-range number falls back to the stored choice, then to the default, which differs
    // for a named user and for an empty or "anonymous" one.
    if (fields.tls >= 0 && fields.tls < kTlsChoiceCount) {
        tlsChoice_ = static_cast<TlsChoice>(fields.tls);
        trust.StoreChoice(fields.host, fields.port, fields.user, tlsChoice_);
    } else {
        tlsChoice_ = trust.StoredChoice(fields.host, fields.port, fields.user)
                         .value_or(DefaultTlsChoice(!fields.user.empty() && fields.user != "anonymous"));
    }
    v_Connect();
}

QuickConnectFields LoadQuickConnect(const PreferenceValues& prefs)
{
    // tls stays -1, so a bar filled from the preferences uses the stored encryption choice.
    QuickConnectFields f;
    f.host = prefs.Text("Host Name");
    f.user = prefs.Text("User");
    f.password = prefs.Text("Passwd");
    f.port = prefs.Number("Host Port");
    f.dir = prefs.Text("Remote Dir");
    return f;
}

void StoreQuickConnect(const QuickConnectFields& fields, PreferenceValues& prefs)
{
    prefs.SetText("Host Name", fields.host);
    prefs.SetNumber("Host Port", fields.port);
    prefs.SetText("User", fields.user);
    prefs.SetText("Passwd", fields.password);
    prefs.SetText("Remote Dir", fields.dir);
    prefs.SetText("Local Dir", "");
}

// ---- ftp link handler ----

namespace {

std::string xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    // The variable counts only when set to an absolute path; an unset or relative value falls back
    // below home, as in $HOME/.local/share.
    const QByteArray value = qgetenv(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(value)))
        return value.toStdString();
    return QDir::homePath().toStdString() + "/" + fallbackBelowHome;
}

// One argument of an Exec line: quoted, with the characters that are special
// inside quotes escaped, then escaped once more as a desktop-file string.
std::string execArgument(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path) {
        // Backslash, quote, backtick and dollar get a backslash; "%" is doubled to "%%" so it is
        // not read as a field code such as %u.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    // Every backslash is doubled once more: a path holding "a$b" becomes "a\$b" inside the quotes
    // and "a\\$b" in the file.
    for (char c : quoted) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string readWhole(const QString& path);

// Files that already say the same are left alone: the desktop's caches watch them.
bool writeWhole(const QString& path, const std::string& data)
{
    if (QFileInfo(path).isFile() && readWhole(path) == data)
        return true;
    // Missing parent folders, such as applications/ on a new account, are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was and commit reports the failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data.data(), static_cast<qint64>(data.size()));
    return file.commit();
}

std::string readWhole(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty text, so mimeapps.list is then built from
    // nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// Sets `key`=`value` in section `section` of a desktop-style key file and
// keeps everything else as it was.
std::string setKeyFileValue(const std::string& text, const std::string& section, const std::string& key,
                            const std::string& value)
{
    // Lines are kept as read; the result ends every line with "\n", a last one that had none
    // included.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);

    const std::string header = "[" + section + "]";
    const std::string entry = key + "=" + value;
    std::size_t sectionAt = lines.size();
    // The header must match the whole line: "[Default Applications] " with a trailing space is not
    // found, and a second section is added.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == header) {
            sectionAt = i;
            break;
        }
    // A missing section goes at the end, after a blank line unless the text is empty or already
    // ends with one.
    if (sectionAt == lines.size()) {
        if (!lines.empty() && !lines.back().empty())
            lines.push_back("");
        lines.push_back(header);
        lines.push_back(entry);
    } else {
        std::size_t end = sectionAt + 1;
        bool replaced = false;
        // The section runs to the next line starting with "["; blank lines inside it are passed
        // over.
        for (; end < lines.size() && (lines[end].empty() || lines[end][0] != '['); ++end) {
            const std::string& l = lines[end];
            const std::size_t eq = l.find('=');
            // Names are compared without trailing spaces, so "x-scheme-handler/ftp =
            // other.desktop" matches; every matching line is rewritten, duplicates included.
            std::string name = eq == std::string::npos ? std::string() : l.substr(0, eq);
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            if (name == key) {
                lines[end] = entry;
                replaced = true;
            }
        }
        if (!replaced) {
            std::size_t insertAt = end;
            // The new entry goes before the section's trailing blank lines: with "[S]", "a=b", "",
            // "[T]" it lands after "a=b", and the blank line between the sections stays.
            while (insertAt > sectionAt + 1 && lines[insertAt - 1].empty())
                --insertAt;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        }
    }
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

}  // namespace

bool RegisterFtpHandler(const std::string& executable, const std::string& iconFile)
{
    // %u in the Exec line makes the desktop pass the clicked link as one argument.
    std::string desktop = "[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=KivFTP\n"
                          "Comment=FTP client\n"
                          "Exec=" + execArgument(executable) + " %u\n";
    if (!iconFile.empty() && QFileInfo(QString::fromStdString(iconFile)).isFile())
        desktop += "Icon=" + iconFile + "\n";
    desktop += "Terminal=false\n"
               "NoDisplay=true\n"
               "MimeType=x-scheme-handler/ftp;x-scheme-handler/ftps;\n";
    const QString applications = QString::fromStdString(xdgFolder("XDG_DATA_HOME", ".local/share")) +
                                 "/applications/";
    // The second file is written even when this one fails; both results are joined at the end.
    const bool desktopWritten = writeWhole(applications + FtpHandlerDesktopFile, desktop);

    const QString mimeApps = QString::fromStdString(xdgFolder("XDG_CONFIG_HOME", ".config")) + "/mimeapps.list";
    // Two passes set the ftp and the ftps default in the same section and keep every other line.
    std::string list = setKeyFileValue(readWhole(mimeApps), "Default Applications", "x-scheme-handler/ftp",
                                       FtpHandlerDesktopFile);
    list = setKeyFileValue(list, "Default Applications", "x-scheme-handler/ftps", FtpHandlerDesktopFile);
    const bool listWritten = writeWhole(mimeApps, list);
    return desktopWritten && listWritten;
}

}  // namespace engine
