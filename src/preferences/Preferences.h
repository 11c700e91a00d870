#pragma once
// The program-wide preferences: every user setting, the main window's geometry
// and the current-connection values, each member named after the value that
// stores it ("Host Name" -> HostName). Read once at start-up and written once at
// shutdown through the per-user store; in between the settings dialog, the
// connect paths and the panes read and write the members directly.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class UserStore;
}
namespace sites {
class SiteTable;
}

namespace preferences {

// Store keys (relative to the user's root). "Prefences" is spelled so on purpose:
// existing stores use that name.
inline constexpr const char* RootKey = "\\SOFTWARE\\KivFTP 1.0";
inline constexpr const char* MainWindowKey = "\\SOFTWARE\\KivFTP 1.0\\Main Window";
inline constexpr const char* PrefencesKey = "\\SOFTWARE\\KivFTP 1.0\\Prefences";
inline constexpr const char* ConnectWindowKey = "\\SOFTWARE\\KivFTP 1.0\\Connect Window";

// The program's own identity, sent as the password of anonymous logins.
inline constexpr const char* ProgramAnonymousId = "kivftp@";
inline constexpr const char* DefaultLanguage = "English.dll";
inline constexpr const char* DefaultSkin = "Default";
// The FTP client's initial data block size and the limits of its block buffer.
inline constexpr std::int32_t DefaultBlockSize = 1514;
inline constexpr std::int32_t MaxBlockSize = 20480;

// "Socks Type" values and the usual port of a SOCKS server.
inline constexpr std::int32_t SocksNone = 0;
inline constexpr std::int32_t Socks4 = 1;
inline constexpr std::int32_t Socks4A = 2;
inline constexpr std::int32_t Socks5 = 3;
inline constexpr std::int32_t DefaultSocksPort = 1080;

inline constexpr int UserCommandCount = 9;
inline constexpr int TransferMaskListCount = 4;

struct Preferences {
    // --- \SOFTWARE\KivFTP 1.0
    std::string CurrentSkin = DefaultSkin;   // "Current skin"
    std::string Language = DefaultLanguage;  // "Language": file name of the library in use
    std::string LastDir;                     // "Last Dir": process's current folder by default

    // --- \SOFTWARE\KivFTP 1.0\Main Window (bounds of the normal state)
    std::int32_t Top = 100;
    std::int32_t Left = 150;
    std::int32_t Width = 750;
    std::int32_t Height = 500;
    bool Maximized = false;
    std::int32_t QueueHeight = 60;   // percent of the lower area, at most 90
    std::int32_t StatusHeight = 0;   // percent, 10..90; 0 = take from the first layout
    std::int32_t DirWidth = 0;       // percent, 10..90; 0 = take from the first layout

    // --- \SOFTWARE\KivFTP 1.0\Prefences, in the order the key is read and written
    bool SystemTray = false;
    std::string AnonymousId = ProgramAnonymousId;
    bool Reconnect = true;
    bool UseProxy = false;
    std::string Proxy;
    std::int32_t ProxyPort = 81;
    bool ConfirmDelete = true;
    bool ConfirmDisconnect = true;
    bool ConfirmDragDrop = true;
    bool ConfirmF5 = false;
    std::int32_t TimeOut = 20000;
    // The current connection (copied from the current bookmark at start-up).
    std::string HostLabel;
    std::string HostName;
    std::int32_t HostPort = 21;
    std::string User;
    std::string Passwd;              // plain text in memory; scrambled in the store
    std::string LocalDir;
    std::string RemoteDir;
    std::string LocalDirsMask = "*";
    std::string LocalFilesMask = "*";
    std::string RemoteDirsMask = "*";
    std::string RemoteFilesMask = "*";
    std::string LastLocalMask = "*";
    std::string LastRemoteMask = "*";
    // Stored twice, as "Connect Retries" and "Connection Retries"; one setting.
    std::int32_t ConnectionRetries = 3;
    std::string CustomID1 = "USER@";
    std::string CustomID2 = "GUEST@";
    bool AutoLoadIndex = true;
    std::int32_t MaxIndexSize = 100;  // kilobytes, 0 = no limit
    std::array<std::string, UserCommandCount> UserCommandLabel{};  // "User Command Label 1".."9"
    std::array<std::string, UserCommandCount> UserCommand{};       // "User Command 1".."9"
    std::int32_t TransferType = 0;    // 0 automatic, 1 binary, 2 text
    std::int32_t LocalSort = 1;
    std::int32_t RemoteSort = 1;
    std::int32_t LocalSortDirection = 0;
    std::int32_t RemoteSortDirection = 0;
    std::int32_t BlockSize = DefaultBlockSize;  // 1..MaxBlockSize
    bool KeepAlive = false;
    // The SOCKS proxy every connection goes through, data connections included.
    // A setting of its own: connecting from the site manager clears UseProxy
    // (the FTP proxy) but never this.
    std::int32_t SocksType = SocksNone;  // "Socks Type": one of the Socks... values below
    std::string SocksHost;               // "Socks Host"
    std::int32_t SocksPort = DefaultSocksPort;
    std::string SocksUser;
    std::string SocksPassword;           // plain text in memory; scrambled in the store
    bool PassiveMode = true;          // data connections made by us (PASV)
    // Seconds a server may take for a reply (data that move count as one)
    // before the session is given up; 0 = never. "TimeOut" is another value.
    std::int32_t ReplyTimeout = 60;
    // Site passwords in the desktop's keyring when one answers; bookmarks.dat
    // and "Passwd" then keep empty fields.
    bool UseKeyring = true;           // "Use Keyring"

    // --- not stored
    // The Transfer page's extension mask lists; list 1 holds the text-mode masks.
    std::array<std::string, TransferMaskListCount> TransferMasks{};
    bool SkinCursors = true;  // use the skin's own mouse cursors

    // --- what the last read found (for the shell's first-run layout)
    bool RootKeyFound = false;
    bool MainWindowRead = false;   // "Main Window" existed with a non-zero StatusHeight
    bool PrefencesKeyFound = false;

    // The alias under which the settings dialog knows the retry count.
    std::int32_t& ConnectRetries() { return ConnectionRetries; }
};

// The one preference object of the program.
Preferences& Prefs();

// Resets the values of "Main Window" and "Prefences" and the unstored ones to
// their defaults. The root key's three values are ReadRootKey's and stay
// (an empty "Last Dir" becomes the current folder).
void SetDefaults(Preferences& p);

// Loads the language library named by the argument; false when it fails.
using LanguageLoader = std::function<bool(const std::string& fileName)>;

// Start-up, in order:
// 1. root key ("Current skin", "Language" with the loader's fallback to
//    "English.dll", "Last Dir" falling back to the current folder);
void ReadRootKey(const platform::UserStore& store, Preferences& p, const LanguageLoader& loadLanguage);
// 2. defaults, the site table emptied and filled from the bookmarks file (`appFolder` as for SiteTable::LoadBookmarks), the
//    custom identities, the default bookmark list when the table is empty, and
//    the current bookmark copied into the connection values;
void PrepareSession(Preferences& p, sites::SiteTable& table, const std::string& appFolder = {});
// 3. "Main Window" when its StatusHeight is non-zero (clamped values);
void ReadMainWindow(const platform::UserStore& store, Preferences& p);
// 4. "Prefences" when it exists, then the four Transfer mask lists.
void ReadPrefencesKey(const platform::UserStore& store, Preferences& p);
// All four steps. The store must already be loaded.
void ReadPreferences(const platform::UserStore& store, Preferences& p, sites::SiteTable& table,
                     const LanguageLoader& loadLanguage, const std::string& appFolder = {});

// Copies the current bookmark (a site) into the seven current-connection
// values, decoding its password. Leaves them alone when there is none.
void CopyCurrentBookmark(Preferences& p, const sites::SiteTable& table);

// The skin folder: application folder + "Skins/" + skin name + "/".
std::string SkinFolder(const Preferences& p, const std::string& appFolder = {});

// Window states as the shell keeps them.
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };
struct Bounds {
    std::int32_t Top = 0, Left = 0, Width = 0, Height = 0;
};
// Sets Top/Left/Width/Height and Maximized the way they are saved: the
// remembered normal bounds unless the window is in the normal state.
void SetMainWindowBounds(Preferences& p, WindowState state, const Bounds& normal, const Bounds& current);

// Shutdown, in order: "Main Window", "Prefences", root key. Puts the values
// into the store; the caller then saves the store file.
void WriteMainWindow(platform::UserStore& store, const Preferences& p);
void WritePrefencesKey(platform::UserStore& store, const Preferences& p);
void WriteRootKey(platform::UserStore& store, const Preferences& p);
void WritePreferences(platform::UserStore& store, const Preferences& p);

// The site manager's position ("Connect Window"): false when the key is missing.
bool ReadConnectWindow(const platform::UserStore& store, std::int32_t& top, std::int32_t& left);
void WriteConnectWindow(platform::UserStore& store, std::int32_t top, std::int32_t left);

// Access by stored value name ("Host Name", "Keep Alive", "Connect Retries"),
// compared without regard to case as the store does; covers the values of all
// three keys. Numbers cover integers and Booleans (non-zero = true). False when
// no value of that name and kind exists. "Passwd" is the plain text here.
bool GetText(const Preferences& p, const std::string& name, std::string& out);
bool SetText(Preferences& p, const std::string& name, const std::string& value);
bool GetNumber(const Preferences& p, const std::string& name, std::int32_t& out);
bool SetNumber(Preferences& p, const std::string& name, std::int32_t value);

// The Proxy page's one choice of how to connect, made of two stored settings:
// "Use Proxy" (the FTP proxy) and "Socks Type".
enum class ConnectionChoice { Direct = 0, FtpProxy = 1, Socks4 = 2, Socks4A = 3, Socks5 = 4 };
ConnectionChoice GetConnectionChoice(const Preferences& p);
void SetConnectionChoice(Preferences& p, ConnectionChoice choice);

// Clamps applied when the geometry is read.
std::int32_t ClampQueueHeight(std::int32_t percent);  // at most 90
std::int32_t ClampPanePercent(std::int32_t percent);  // 10..90

}  // namespace preferences
