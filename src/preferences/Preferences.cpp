/*
 * Maps the Preferences structure onto three keys of a UserStore and back, and also gives access to
 * its fields by name. prefencesTable and allValuesTable bind each stored value name to a function
 * that returns a pointer to the member behind it, as a variant of string, int32 or bool. readValue
 * and writeValue visit that pointer to choose readString or readDword and to scramble the two
 * password fields. ReadPreferences runs its steps in a fixed order: root key, session defaults and
 * bookmarks, main window, then the Prefences key, so each later step overrides what earlier ones
 * set. WritePreferences changes the store in memory only.
 */
#include "preferences/Preferences.h"

#include "platform/AppFolder.h"
#include "platform/UserStore.h"
#include "sites/Bookmarks.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <variant>
#include <vector>

namespace preferences {

namespace {

// One stored value of the "Prefences" key: its name and the member behind it.
using FieldRef = std::variant<std::string*, std::int32_t*, bool*>;
enum class Storage { Plain, Scrambled };
// Field is called on the Preferences at hand to reach the member, so one table serves any
// instance.
struct StoredValue {
    std::string Name;
    std::function<FieldRef(Preferences&)> Field;
    Storage How = Storage::Plain;
};

template <typename T>
std::function<FieldRef(Preferences&)> member(T Preferences::*m)
{
    // Captures the member pointer; the pointer it returns is valid only as long as the Preferences
    // passed in.
    return [m](Preferences& p) -> FieldRef { return &(p.*m); };
}

std::function<FieldRef(Preferences&)> element(std::array<std::string, UserCommandCount> Preferences::*m, int i)
{
    // i indexes one of the UserCommandCount slots; the table builds entries for 0 to
    // UserCommandCount-1 only.
    return [m, i](Preferences& p) -> FieldRef { return &(p.*m)[static_cast<std::size_t>(i)]; };
}

// The "Prefences" key in the order it is read and written. "Connect Retries"
// and "Connection Retries" both hold the one retry count; the later one wins
// on reading.
const std::vector<StoredValue>& prefencesTable()
{
    // Built once on first use. The user command values go between "Max index size" and "Transfer
    // Type": the labels come first, then the commands, e.g. "User Command Label 1" ... then "User
    // Command 1" ....
    static const std::vector<StoredValue> table = [] {
        std::vector<StoredValue> t = {
            {"System Tray", member(&Preferences::SystemTray)},
            {"Anonymous Id", member(&Preferences::AnonymousId)},
            {"Reconnect", member(&Preferences::Reconnect)},
            {"Use Proxy", member(&Preferences::UseProxy)},
            {"Proxy", member(&Preferences::Proxy)},
            {"Proxy Port", member(&Preferences::ProxyPort)},
            {"Confirm Delete", member(&Preferences::ConfirmDelete)},
            {"Confirm Disconnect", member(&Preferences::ConfirmDisconnect)},
            {"Confirm DragDrop", member(&Preferences::ConfirmDragDrop)},
            {"Confirm F5", member(&Preferences::ConfirmF5)},
            {"TimeOut", member(&Preferences::TimeOut)},
            {"Host Label", member(&Preferences::HostLabel)},
            {"Host Name", member(&Preferences::HostName)},
            {"Host Port", member(&Preferences::HostPort)},
            {"User", member(&Preferences::User)},
            {"Passwd", member(&Preferences::Passwd), Storage::Scrambled},
            {"Local Dir", member(&Preferences::LocalDir)},
            {"Remote Dir", member(&Preferences::RemoteDir)},
            {"Local Dirs Mask", member(&Preferences::LocalDirsMask)},
            {"Local Files Mask", member(&Preferences::LocalFilesMask)},
            {"Remote Dirs Mask", member(&Preferences::RemoteDirsMask)},
            {"Remote Files Mask", member(&Preferences::RemoteFilesMask)},
            {"Last Local Mask", member(&Preferences::LastLocalMask)},
            {"Last Remote Mask", member(&Preferences::LastRemoteMask)},
            {"Connect Retries", member(&Preferences::ConnectionRetries)},
            {"Custom ID 1", member(&Preferences::CustomID1)},
            {"Custom ID 2", member(&Preferences::CustomID2)},
            {"Auto-load index", member(&Preferences::AutoLoadIndex)},
            {"Max index size", member(&Preferences::MaxIndexSize)},
        };
        for (int i = 0; i < UserCommandCount; ++i)
            t.push_back({"User Command Label " + std::to_string(i + 1), element(&Preferences::UserCommandLabel, i)});
        for (int i = 0; i < UserCommandCount; ++i)
            t.push_back({"User Command " + std::to_string(i + 1), element(&Preferences::UserCommand, i)});
        const std::vector<StoredValue> rest = {
            {"Transfer Type", member(&Preferences::TransferType)},
            {"Local sort", member(&Preferences::LocalSort)},
            {"Remote sort", member(&Preferences::RemoteSort)},
            {"Local sort direction", member(&Preferences::LocalSortDirection)},
            {"Remote sort direction", member(&Preferences::RemoteSortDirection)},
            {"BlockSize", member(&Preferences::BlockSize)},
            {"Connection Retries", member(&Preferences::ConnectionRetries)},
            {"Keep Alive", member(&Preferences::KeepAlive)},
            {"Socks Type", member(&Preferences::SocksType)},
            {"Socks Host", member(&Preferences::SocksHost)},
            {"Socks Port", member(&Preferences::SocksPort)},
            {"Socks User", member(&Preferences::SocksUser)},
            {"Socks Password", member(&Preferences::SocksPassword), Storage::Scrambled},
            {"Passive Mode", member(&Preferences::PassiveMode)},
            {"Reply Timeout", member(&Preferences::ReplyTimeout)},
            {"Use Keyring", member(&Preferences::UseKeyring)},
        };
        t.insert(t.end(), rest.begin(), rest.end());
        return t;
    }();
    return table;
}

// Every named value of the three keys, for access by name.
const std::vector<StoredValue>& allValuesTable()
{
    static const std::vector<StoredValue> table = [] {
        std::vector<StoredValue> t = {
            {"Current skin", member(&Preferences::CurrentSkin)},
            {"Language", member(&Preferences::Language)},
            {"Last Dir", member(&Preferences::LastDir)},
            {"Top", member(&Preferences::Top)},
            {"Left", member(&Preferences::Left)},
            {"Width", member(&Preferences::Width)},
            {"Height", member(&Preferences::Height)},
            {"Maximized", member(&Preferences::Maximized)},
            {"QueueHeight", member(&Preferences::QueueHeight)},
            {"StatusHeight", member(&Preferences::StatusHeight)},
            {"DirWidth", member(&Preferences::DirWidth)},
        };
        // The root and main window names come first, then the whole Prefences table; findValue
        // takes the first match, and both retry names reach ConnectionRetries.
        t.insert(t.end(), prefencesTable().begin(), prefencesTable().end());
        return t;
    }();
    return table;
}

bool sameName(const std::string& a, const std::string& b)
{
    // std::tolower is given unsigned char values, so bytes from 0x80 upward never reach it as
    // negative numbers.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A linear, case-blind search that returns nullptr for a name no table lists.
const StoredValue* findValue(const std::string& name)
{
    for (const StoredValue& v : allValuesTable())
        if (sameName(v.Name, name))
            return &v;
    return nullptr;
}

// Text-mode masks and the other Transfer lists, set whenever the key is read.
const std::array<std::string, TransferMaskListCount> StandardTransferMasks = {
    "*.txt;*.text;readme", "*.htm;*.html;*.css;*.xml", "", ""};

std::string currentFolder() { return QDir::currentPath().toStdString(); }

// An empty path is rejected before Qt is asked.
bool folderExists(const std::string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isDir();
}

// A missing value, or one of the other type, keeps what the member holds.
void readValue(const platform::UserStore& store, const char* key, const StoredValue& v, Preferences& p)
{
    // std::visit picks the branch by the member's type. Strings come from readString and are
    // decoded first when scrambled; bools and numbers come from readDword, where any non-zero
    // value is true and 0xFFFFFFFF reads back as -1.
    std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (auto text = store.readString(key, v.Name))
                    *field = v.How == Storage::Scrambled ? sites::DecodePassword(*text) : *text;
            } else if constexpr (std::is_same_v<T, bool>) {
                if (auto n = store.readDword(key, v.Name))
                    *field = *n != 0;
            } else {
                if (auto n = store.readDword(key, v.Name))
                    *field = static_cast<std::int32_t>(*n);
            }
        },
        v.Field(p));
}

void writeValue(platform::UserStore& store, const char* key, const StoredValue& v, const Preferences& p)
{
    // The table hands out mutable references; writing only reads through them.
    std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            // Scrambled strings are encoded with sites::EncodePassword before storing. Bools are
            // written as 1 or 0 and numbers as their 32-bit pattern, so -1 becomes 0xFFFFFFFF.
            if constexpr (std::is_same_v<T, std::string>)
                store.writeString(key, v.Name, v.How == Storage::Scrambled ? sites::EncodePassword(*field) : *field);
            else if constexpr (std::is_same_v<T, bool>)
                store.writeDword(key, v.Name, *field ? 1u : 0u);
            else
                store.writeDword(key, v.Name, static_cast<std::uint32_t>(*field));
        },
        v.Field(const_cast<Preferences&>(p)));
}

// Leaves out unchanged when the value is missing or holds a string.
void readInt(const platform::UserStore& store, const char* key, const char* name, std::int32_t& out)
{
    if (auto n = store.readDword(key, name))
        out = static_cast<std::int32_t>(*n);
}

}  // namespace

Preferences& Prefs()
{
    // One instance for the whole program, created on the first call.
    static Preferences prefs;
    return prefs;
}

ConnectionChoice GetConnectionChoice(const Preferences& p)
{
    // A SOCKS type takes precedence over UseProxy; only when there is no SOCKS type does UseProxy
    // choose between FtpProxy and Direct.
    switch (p.SocksType) {
    case Socks4:
        return ConnectionChoice::Socks4;
    case Socks4A:
        return ConnectionChoice::Socks4A;
    case Socks5:
        return ConnectionChoice::Socks5;
    default:
        return p.UseProxy ? ConnectionChoice::FtpProxy : ConnectionChoice::Direct;
    }
}

void SetConnectionChoice(Preferences& p, ConnectionChoice choice)
{
    // UseProxy is set only for FtpProxy, and SocksType only for the three SOCKS choices, so
    // GetConnectionChoice gives back the choice set here.
    p.UseProxy = choice == ConnectionChoice::FtpProxy;
    switch (choice) {
    case ConnectionChoice::Socks4:
        p.SocksType = Socks4;
        break;
    case ConnectionChoice::Socks4A:
        p.SocksType = Socks4A;
        break;
    case ConnectionChoice::Socks5:
        p.SocksType = Socks5;
        break;
    default:
        p.SocksType = SocksNone;
        break;
    }
}

// Example: 95 gives 90, and -5 gives 0.
std::int32_t ClampQueueHeight(std::int32_t percent) { return std::clamp(percent, 0, 90); }

// Panes keep at least 10 percent: 5 gives 10, and 95 gives 90.
std::int32_t ClampPanePercent(std::int32_t percent) { return std::clamp(percent, 10, 90); }

void SetDefaults(Preferences& p)
{
    // Every member returns to its default except the four copied below; LastDir falls back to the
    // current folder when it is empty.
    Preferences fresh;
    fresh.CurrentSkin = p.CurrentSkin;
    fresh.Language = p.Language;
    fresh.LastDir = p.LastDir.empty() ? currentFolder() : p.LastDir;
    fresh.RootKeyFound = p.RootKeyFound;
    p = std::move(fresh);
}

void ReadRootKey(const platform::UserStore& store, Preferences& p, const LanguageLoader& loadLanguage)
{
    p.CurrentSkin = DefaultSkin;
    p.LastDir = currentFolder();
    p.Language = DefaultLanguage;
    // keyExists is also true when only a key below the root exists, so the three values may still
    // be missing; each missing one keeps the default set above.
    p.RootKeyFound = store.keyExists(RootKey);
    if (p.RootKeyFound) {
        if (auto skin = store.readString(RootKey, "Current skin"))
            p.CurrentSkin = *skin;
        if (auto language = store.readString(RootKey, "Language"))
            p.Language = *language;
        // A stored Last Dir is used only when that folder still exists.
        if (auto lastDir = store.readString(RootKey, "Last Dir"); lastDir && folderExists(*lastDir))
            p.LastDir = *lastDir;
    }
    if (!loadLanguage)
        return;
    // When the chosen language fails to load and is not already the default, the default is set
    // and loaded instead.
    if (!loadLanguage(p.Language) && p.Language != DefaultLanguage) {
        p.Language = DefaultLanguage;
        loadLanguage(p.Language);
    }
}

void CopyCurrentBookmark(Preferences& p, const sites::SiteTable& table)
{
    // Only a site describes a connection; a folder's port field is its expanded flag.
    const sites::TBookmark* b = table.current();
    if (!b || b->Kind != sites::bkSite)
        return;
    p.HostLabel = b->Label.str();
    p.HostName = b->Host.str();
    p.HostPort = b->Port;
    p.User = b->User.str();
    // The bookmark holds the password scrambled; Preferences holds it in plain text and scrambles
    // it again only when writing Passwd.
    p.Passwd = sites::DecodePassword(b->Password.str());
    p.LocalDir = b->LocalDir.str();
    p.RemoteDir = b->RemoteDir.str();
}

void PrepareSession(Preferences& p, sites::SiteTable& table, const std::string& appFolder)
{
    // SetDefaults runs after ReadRootKey, so the skin, language and last folder survive while
    // everything else is reset.
    SetDefaults(p);
    table.Clear();
    table.LoadBookmarks(appFolder);
    p.CustomID1 = "USER@";
    p.CustomID2 = "GUEST@";
    // When no bookmarks were loaded, the default ones are created before the current one is
    // copied.
    if (table.BookmarkCount < 1)
        table.CreateDefaultBookmarks();
    p.UseProxy = false;
    p.TimeOut = 20000;
    // Host, port, user, password and folders come from the current site; a folder bookmark, or no
    // current bookmark, leaves them as SetDefaults made them.
    CopyCurrentBookmark(p, table);
}

void ReadMainWindow(const platform::UserStore& store, Preferences& p)
{
    p.MainWindowRead = false;
    const auto statusHeight = store.readDword(MainWindowKey, "StatusHeight");
    // A missing or zero StatusHeight is taken as no stored layout: nothing is read and
    // MainWindowRead stays false.
    if (!statusHeight || *statusHeight == 0)
        return;
    readInt(store, MainWindowKey, "Top", p.Top);
    readInt(store, MainWindowKey, "Left", p.Left);
    readInt(store, MainWindowKey, "Width", p.Width);
    readInt(store, MainWindowKey, "Height", p.Height);
    readInt(store, MainWindowKey, "QueueHeight", p.QueueHeight);
    p.QueueHeight = ClampQueueHeight(p.QueueHeight);
    if (auto maximized = store.readDword(MainWindowKey, "Maximized"))
        p.Maximized = *maximized != 0;
    // StatusHeight comes from the value already read, limited to 10..90, so 120 gives 90.
    p.StatusHeight = ClampPanePercent(static_cast<std::int32_t>(*statusHeight));
    readInt(store, MainWindowKey, "DirWidth", p.DirWidth);
    // A missing DirWidth stays 0 ("take it from the layout"); a stored one is held to 10..90.
    if (store.readDword(MainWindowKey, "DirWidth"))
        p.DirWidth = ClampPanePercent(p.DirWidth);
    p.MainWindowRead = true;
}

void ReadPrefencesKey(const platform::UserStore& store, Preferences& p)
{
    // keyExists also counts keys below Prefences. When neither exists, every member keeps what
    // PrepareSession left.
    p.PrefencesKeyFound = store.keyExists(PrefencesKey);
    if (!p.PrefencesKeyFound)
        return;
    for (const StoredValue& v : prefencesTable())
        readValue(store, PrefencesKey, v, p);
    // The FTP client's block buffer holds MaxBlockSize bytes; a stored size
    // outside 1..MaxBlockSize would overrun it or stall the upload.
    p.BlockSize = std::clamp(p.BlockSize, 1, MaxBlockSize);
    p.TransferMasks = StandardTransferMasks;
}

void ReadPreferences(const platform::UserStore& store, Preferences& p, sites::SiteTable& table,
                     const LanguageLoader& loadLanguage, const std::string& appFolder)
{
    ReadRootKey(store, p, loadLanguage);
    PrepareSession(p, table, appFolder);
    ReadMainWindow(store, p);
    ReadPrefencesKey(store, p);
}

std::string SkinFolder(const Preferences& p, const std::string& appFolder)
{
    // An empty appFolder means the application folder. Example: folder /x and skin Blue give
    // /x/Skins/Blue/.
    std::string folder = appFolder.empty() ? platform::applicationFolder() : appFolder;
    if (folder.back() != '/')
        folder += '/';
    return folder + "Skins/" + p.CurrentSkin + "/";
}

void SetMainWindowBounds(Preferences& p, WindowState state, const Bounds& normal, const Bounds& current)
{
    // In the Normal state the window's current bounds are kept. In any other state the normal
    // bounds are kept, so a maximized window remembers the size it returns to.
    const Bounds& b = state == WindowState::Normal ? current : normal;
    p.Top = b.Top;
    p.Left = b.Left;
    p.Width = b.Width;
    p.Height = b.Height;
    p.Maximized = state == WindowState::Maximized;
}

void WriteMainWindow(platform::UserStore& store, const Preferences& p)
{
    // Negative coordinates are stored as their 32-bit pattern and read back through readInt's
    // cast.
    store.writeDword(MainWindowKey, "Top", static_cast<std::uint32_t>(p.Top));
    store.writeDword(MainWindowKey, "Left", static_cast<std::uint32_t>(p.Left));
    store.writeDword(MainWindowKey, "Width", static_cast<std::uint32_t>(p.Width));
    store.writeDword(MainWindowKey, "Height", static_cast<std::uint32_t>(p.Height));
    store.writeDword(MainWindowKey, "Maximized", p.Maximized ? 1u : 0u);
    store.writeDword(MainWindowKey, "QueueHeight", static_cast<std::uint32_t>(p.QueueHeight));
    store.writeDword(MainWindowKey, "StatusHeight", static_cast<std::uint32_t>(p.StatusHeight));
    store.writeDword(MainWindowKey, "DirWidth", static_cast<std::uint32_t>(p.DirWidth));
}

void WritePrefencesKey(platform::UserStore& store, const Preferences& p)
{
    for (const StoredValue& v : prefencesTable())
        writeValue(store, PrefencesKey, v, p);
}

void WriteRootKey(platform::UserStore& store, const Preferences& p)
{
    store.writeString(RootKey, "Current skin", p.CurrentSkin);
    store.writeString(RootKey, "Language", p.Language);
    store.writeString(RootKey, "Last Dir", p.LastDir);
}

void WritePreferences(platform::UserStore& store, const Preferences& p)
{
    // Keys that are new to the store are created in this order, which is also the order serialize
    // writes them.
    WriteMainWindow(store, p);
    WritePrefencesKey(store, p);
    WriteRootKey(store, p);
}

bool GetText(const Preferences& p, const std::string& name, std::string& out)
{
    const StoredValue* v = findValue(name);
    if (!v)
        return false;
    // Field needs a mutable Preferences; GetText only reads through the pointer it returns.
    auto field = v->Field(const_cast<Preferences&>(p));
    // Names of numeric or bool fields give false and leave out unchanged.
    if (!std::holds_alternative<std::string*>(field))
        return false;
    out = *std::get<std::string*>(field);
    return true;
}

bool SetText(Preferences& p, const std::string& name, const std::string& value)
{
    const StoredValue* v = findValue(name);
    if (!v)
        return false;
    // The value is stored as given; password fields are held in plain text in memory, so no
    // scrambling happens here.
    auto field = v->Field(p);
    if (!std::holds_alternative<std::string*>(field))
        return false;
    *std::get<std::string*>(field) = value;
    return true;
}

bool GetNumber(const Preferences& p, const std::string& name, std::int32_t& out)
{
    const StoredValue* v = findValue(name);
    if (!v)
        return false;
    auto field = v->Field(const_cast<Preferences&>(p));
    // Bools count as numbers: true reads as 1, and false as 0.
    if (auto* n = std::get_if<std::int32_t*>(&field))
        out = **n;
    else if (auto* b = std::get_if<bool*>(&field))
        out = **b ? 1 : 0;
    else
        return false;
    return true;
}

bool SetNumber(Preferences& p, const std::string& name, std::int32_t value)
{
    const StoredValue* v = findValue(name);
    if (!v)
        return false;
    auto field = v->Field(p);
    // Any non-zero value sets a bool field to true; string fields give false.
    if (auto* n = std::get_if<std::int32_t*>(&field))
        **n = value;
    else if (auto* b = std::get_if<bool*>(&field))
        **b = value != 0;
    else
        return false;
    return true;
}

bool ReadConnectWindow(const platform::UserStore& store, std::int32_t& top, std::int32_t& left)
{
    // Returns false only when the key is absent. A present key with Top or Left missing returns
    // true and leaves that argument unchanged.
    if (!store.keyExists(ConnectWindowKey))
        return false;
    readInt(store, ConnectWindowKey, "Top", top);
    readInt(store, ConnectWindowKey, "Left", left);
    return true;
}

void WriteConnectWindow(platform::UserStore& store, std::int32_t top, std::int32_t left)
{
    store.writeDword(ConnectWindowKey, "Top", static_cast<std::uint32_t>(top));
    store.writeDword(ConnectWindowKey, "Left", static_cast<std::uint32_t>(left));
}

}  // namespace preferences
