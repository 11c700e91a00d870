/*
 * Tests reading and writing the preferences through the user store, against a real store file kept
 * in a scratch directory that serves as the XDG home. startUp and shutDown call ReadPreferences
 * and WritePreferences the way the shell does, and storeValues seeds the file between start-ups.
 * Each helper opens a fresh UserStore, so a test sees exactly what earlier steps saved. The order
 * of store writes and start-ups inside a test is part of what it checks. The tests cover first-run
 * defaults, the language fallback, clamped window sizes, alias names, scrambled passwords, SOCKS
 * and connection choice, write order, a truncated file, bookmarks feeding the connection, and
 * access by name.
 */
#include "preferences/Preferences.h"

#include "platform/UserStore.h"
#include "sites/Bookmarks.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

using namespace preferences;
using platform::UserStore;

namespace {

class PreferencesStore : public ::testing::Test {
protected:
    PreferencesStore()
    {
        // The XDG home must point at the scratch directory before any UserStore is built, so the
        // store's default path lands inside it and no two tests share a file.
        dir.useAsXdgHome();
        // The app folder must exist because bookmarks are saved into it and skin folders are built
        // from it.
        QDir().mkpath(QString::fromStdString(appFolder()));
    }

    // The trailing slash lets callers append "Skins/..." directly, which is how SkinFolder's
    // expected results are built below.
    std::string appFolder() const { return dir.file("app") + "/"; }

    // Start-up as the shell runs it, against the store file on disk.
    std::unique_ptr<Preferences> startUp(const std::function<bool(const std::string&)>& loader = nullptr)
    {
        // A new store per start-up re-reads the file, so values saved by storeValues or shutDown
        // since the last start-up take effect. EXPECT rather than ASSERT is used here because
        // gtest's ASSERT macros only work in functions returning void.
        UserStore store;
        EXPECT_TRUE(store.load());
        auto p = std::make_unique<Preferences>();
        // Cleared so languagesTried holds only this start-up's attempts, in the order they were
        // made.
        languagesTried.clear();
        ReadPreferences(
            store, *p, *table,
            [&](const std::string& name) {
                languagesTried.push_back(name);
                // Without a loader every language loads, so the first name tried is kept.
                return loader ? loader(name) : true;
            },
            appFolder());
        return p;
    }

    void shutDown(const Preferences& p)
    {
        UserStore store;
        // The file is loaded first, then p's values are written into it and it is saved back.
        ASSERT_TRUE(store.load());
        WritePreferences(store, p);
        ASSERT_TRUE(store.save());
    }

    void storeValues(const std::function<void(UserStore&)>& fill)
    {
        UserStore store;
        // Loading before filling keeps values saved earlier in the same test; the language test
        // relies on this when its second seeding writes only "Last Dir".
        ASSERT_TRUE(store.load());
        fill(store);
        ASSERT_TRUE(store.save());
    }

    kivtest::ScratchDir dir;
    // Held by pointer so a test can swap in an empty SiteTable before the next start-up, so
    // bookmarks are read afresh instead of added to the old table.
    std::unique_ptr<sites::SiteTable> table = std::make_unique<sites::SiteTable>();
    std::vector<std::string> languagesTried;
};

TEST_F(PreferencesStore, FirstRunUsesDefaults)
{
    auto p = startUp();
    EXPECT_EQ(p->CurrentSkin, "Default");
    EXPECT_EQ(p->Language, "English.dll");
    // With nothing stored, only the default language is attempted.
    EXPECT_EQ(languagesTried, std::vector<std::string>{"English.dll"});
    // With no stored "Last Dir", the last directory is the process's current directory.
    EXPECT_EQ(p->LastDir, QDir::currentPath().toStdString());
    EXPECT_EQ(SkinFolder(*p, appFolder()), appFolder() + "Skins/Default/");
    EXPECT_FALSE(p->RootKeyFound);
    EXPECT_FALSE(p->MainWindowRead);
    EXPECT_FALSE(p->PrefencesKeyFound);

    EXPECT_EQ(std::vector<int>({p->Top, p->Left, p->Width, p->Height}), std::vector<int>({100, 150, 750, 500}));
    EXPECT_FALSE(p->Maximized);
    EXPECT_EQ(p->QueueHeight, 60);

    struct IntCase {
        const char* name;
        std::int32_t value, expected;
    };
    // The settings are listed as named cases so a failure message says which one differs.
    const IntCase ints[] = {
        {"Proxy Port", p->ProxyPort, 81},       {"TimeOut", p->TimeOut, 20000},
        {"Host Port", p->HostPort, 21},         {"Connect Retries", p->ConnectionRetries, 3},
        {"Max index size", p->MaxIndexSize, 100}, {"Transfer Type", p->TransferType, 0},
        {"Local sort", p->LocalSort, 1},        {"Remote sort", p->RemoteSort, 1},
        {"Local sort direction", p->LocalSortDirection, 0},
        {"Remote sort direction", p->RemoteSortDirection, 0},
        {"BlockSize", p->BlockSize, 1514},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(c.value, c.expected) << c.name;
    struct BoolCase {
        const char* name;
        bool value, expected;
    };
    const BoolCase bools[] = {
        {"System Tray", p->SystemTray, false},       {"Reconnect", p->Reconnect, true},
        {"Use Proxy", p->UseProxy, false},           {"Confirm Delete", p->ConfirmDelete, true},
        {"Confirm Disconnect", p->ConfirmDisconnect, true}, {"Confirm DragDrop", p->ConfirmDragDrop, true},
        {"Confirm F5", p->ConfirmF5, false},         {"Auto-load index", p->AutoLoadIndex, true},
        {"Keep Alive", p->KeepAlive, false},         {"skin cursors", p->SkinCursors, true},
        {"Passive Mode", p->PassiveMode, true},      {"Use Keyring", p->UseKeyring, true},
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(p->AnonymousId, ProgramAnonymousId);
    EXPECT_EQ(p->CustomID1, "USER@");
    EXPECT_EQ(p->CustomID2, "GUEST@");
    for (const std::string* mask : {&p->LocalDirsMask, &p->LocalFilesMask, &p->RemoteDirsMask, &p->RemoteFilesMask,
                                    &p->LastLocalMask, &p->LastRemoteMask})
        EXPECT_EQ(*mask, "*");
    for (const auto& mask : p->TransferMasks)
        EXPECT_EQ(mask, "");  // a first run has no preference key, so the lists stay empty
    for (int i = 0; i < UserCommandCount; ++i)
        EXPECT_TRUE(p->UserCommand[static_cast<std::size_t>(i)].empty() && p->UserCommandLabel[static_cast<std::size_t>(i)].empty());

    // No bookmarks file: the built-in list, and no current site to copy.
    EXPECT_EQ(table->BookmarkCount, 129);
    // -1 means no current bookmark, so the host name and password stay empty.
    EXPECT_EQ(table->CurrentBookmark, -1);
    EXPECT_EQ(p->HostName, "");
    EXPECT_EQ(p->Passwd, "");
}

// The stored language fails to load because the loader accepts only English. It is tried first and
// English second, as languagesTried shows.
TEST_F(PreferencesStore, RootKeyLanguageFallbackAndLastDir)
{
    storeValues([&](UserStore& s) {
        s.writeString(RootKey, "Current skin", "Blue");
        s.writeString(RootKey, "Language", "Deutsch.dll");
        s.writeString(RootKey, "Last Dir", dir.path());
    });
    auto p = startUp([](const std::string& name) { return name == "English.dll"; });
    EXPECT_TRUE(p->RootKeyFound);
    EXPECT_EQ(p->CurrentSkin, "Blue");
    EXPECT_EQ(p->Language, "English.dll");
    EXPECT_EQ(languagesTried, (std::vector<std::string>{"Deutsch.dll", "English.dll"}));
    EXPECT_EQ(p->LastDir, dir.path());
    EXPECT_EQ(SkinFolder(*p, appFolder()), appFolder() + "Skins/Blue/");

    // A "Last Dir" that no longer exists falls back to the current directory. "Deutsch.dll" is
    // still in the file from the first seeding and now loads, because the default loader accepts
    // every name.
    storeValues([&](UserStore& s) { s.writeString(RootKey, "Last Dir", dir.file("gone/away")); });
    p = startUp();
    EXPECT_EQ(p->Language, "Deutsch.dll");  // loads fine this time
    EXPECT_EQ(p->LastDir, QDir::currentPath().toStdString());
}

// Queue height is held to 0..90, and status height and dir width to 10..90. For example, {95, 5,
// 5} reads as {90, 10, 10}. The unsigned -3 and -20 read back as signed, giving 0 and 10.
TEST_F(PreferencesStore, MainWindowValuesAreClamped)
{
    struct Case {
        std::uint32_t queue, status, dir;
        std::int32_t wantQueue, wantStatus, wantDir;
    };
    const Case cases[] = {
        {95, 5, 5, 90, 10, 10},
        {120, 99, 99, 90, 90, 90},
        {60, 50, 40, 60, 50, 40},
        {90, 10, 90, 90, 10, 90},
        {static_cast<std::uint32_t>(-3), static_cast<std::uint32_t>(-20), 91, 0, 10, 90},
    };
    for (const Case& c : cases) {
        storeValues([&](UserStore& s) {
            // Only Top is written among the bounds, so Left stays at its default.
            s.writeDword(MainWindowKey, "Top", 7);
            s.writeDword(MainWindowKey, "Maximized", 1);
            s.writeDword(MainWindowKey, "QueueHeight", c.queue);
            s.writeDword(MainWindowKey, "StatusHeight", c.status);
            s.writeDword(MainWindowKey, "DirWidth", c.dir);
        });
        auto p = startUp();
        EXPECT_TRUE(p->MainWindowRead);
        EXPECT_EQ(p->QueueHeight, c.wantQueue) << c.queue;
        EXPECT_EQ(p->StatusHeight, c.wantStatus) << c.status;
        EXPECT_EQ(p->DirWidth, c.wantDir) << c.dir;
        EXPECT_EQ(p->Top, 7);
        EXPECT_EQ(p->Left, 150);  // missing value keeps its default
        EXPECT_TRUE(p->Maximized);
    }

    // StatusHeight 0 makes the whole key count for nothing.
    storeValues([&](UserStore& s) { s.writeDword(MainWindowKey, "StatusHeight", 0); });
    // Top 7 and Maximized 1 are still in the file from the loop, yet they read as defaults because
    // the whole key is rejected.
    auto p = startUp();
    EXPECT_FALSE(p->MainWindowRead);
    EXPECT_EQ(p->Top, 100);
    EXPECT_EQ(p->QueueHeight, 60);
    EXPECT_FALSE(p->Maximized);
}

// "Connect Retries" and "Connection Retries" both feed ConnectionRetries.
TEST_F(PreferencesStore, TheTwoRetryNamesAreOneSetting)
{
    storeValues([&](UserStore& s) { s.writeDword(PrefencesKey, "Connect Retries", 5); });
    EXPECT_EQ(startUp()->ConnectionRetries, 5);

    // The file now holds 5 under the first name and 7 under the second. The value read later wins.
    storeValues([&](UserStore& s) { s.writeDword(PrefencesKey, "Connection Retries", 7); });
    auto p = startUp();
    EXPECT_EQ(p->ConnectionRetries, 7);  // the later name decides

    // ConnectRetries() hands back the same value as ConnectionRetries, and writing stores it under
    // both names.
    p->ConnectRetries() = 9;
    shutDown(*p);
    UserStore store;
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.readDword(PrefencesKey, "Connect Retries"), 9u);
    EXPECT_EQ(store.readDword(PrefencesKey, "Connection Retries"), 9u);
}

TEST_F(PreferencesStore, MaskListsAreSetWheneverTheKeyIsRead)
{
    // An empty key is enough to count as found and to fill the first two transfer mask lists.
    storeValues([&](UserStore& s) { s.createKey(PrefencesKey); });
    auto p = startUp();
    EXPECT_TRUE(p->PrefencesKeyFound);
    EXPECT_EQ(p->TransferMasks[0], "*.txt;*.text;readme");
    EXPECT_EQ(p->TransferMasks[1], "*.htm;*.html;*.css;*.xml");
    EXPECT_EQ(p->TransferMasks[2], "");
    EXPECT_EQ(p->TransferMasks[3], "");

    // A non-default value shows whether a read that finds no key resets the lists.
    p->TransferMasks[2] = "*.log";
    ReadPrefencesKey(UserStore(), *p);  // no key: lists untouched
    EXPECT_EQ(p->TransferMasks[2], "*.log");
}

TEST_F(PreferencesStore, PasswordIsScrambledInTheStore)
{
    Preferences p;
    SetDefaults(p);
    // The trailing non-ASCII byte checks that high bytes survive encoding and decoding.
    p.Passwd = "s3cret \xE9";
    shutDown(p);
    UserStore store;
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.readString(PrefencesKey, "Passwd"), sites::EncodePassword("s3cret \xE9"));
    // The raw file must not contain the plain text, only the encoded form.
    EXPECT_EQ(kivtest::readFile(UserStore::defaultPath()).find("s3cret"), std::string::npos);
    EXPECT_EQ(startUp()->Passwd, "s3cret \xE9");

    p.Passwd = "";
    shutDown(p);
    // The store is reloaded so it reflects the file the second shutDown wrote.
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.readString(PrefencesKey, "Passwd"), "");
    EXPECT_EQ(startUp()->Passwd, "");
}

// The SOCKS proxy password is kept like the site passwords.
TEST_F(PreferencesStore, SocksProxySettings)
{
    Preferences p;
    SetDefaults(p);
    // Fresh defaults have no SOCKS proxy and the default SOCKS port.
    EXPECT_EQ(p.SocksType, SocksNone);
    EXPECT_EQ(p.SocksPort, DefaultSocksPort);
    p.SocksType = Socks5;
    p.SocksHost = "127.0.0.1";
    p.SocksUser = "sam";
    p.SocksPassword = "open sesame";
    shutDown(p);
    UserStore store;
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.readString(PrefencesKey, "Socks Password"), sites::EncodePassword("open sesame"));
    EXPECT_EQ(kivtest::readFile(UserStore::defaultPath()).find("sesame"), std::string::npos);
    auto read = startUp();
    EXPECT_EQ(read->SocksType, Socks5);
    EXPECT_EQ(read->SocksHost, "127.0.0.1");
    EXPECT_EQ(read->SocksPassword, "open sesame");
    std::string text;
    // Lookup by name ignores case and yields the decoded password.
    ASSERT_TRUE(GetText(*read, "socks password", text));
    EXPECT_EQ(text, "open sesame");
}

// "Reply Timeout": 60 seconds unless the user chose otherwise (0 = never),
// stored and read back by name, beside the unrelated "TimeOut".
TEST_F(PreferencesStore, ReplyTimeoutIsStoredByItsName)
{
    Preferences p;
    SetDefaults(p);
    EXPECT_EQ(p.ReplyTimeout, 60);
    p.ReplyTimeout = 0;
    shutDown(p);
    UserStore store;
    ASSERT_TRUE(store.load());
    auto read = startUp();
    EXPECT_EQ(read->ReplyTimeout, 0);
    // TimeOut keeps its own default, so the two settings do not share storage.
    EXPECT_EQ(read->TimeOut, 20000);
    std::int32_t number = -1;
    ASSERT_TRUE(GetNumber(*read, "Reply Timeout", number));
    EXPECT_EQ(number, 0);
}

// Every choice is set on top of every other choice, 25 pairs in all. The result depends only on
// the last choice: UseProxy is true only for FtpProxy, and SocksType matches the SOCKS choices.
TEST(PreferencesConnectionChoice, OneChoiceOverTwoSettings)
{
    struct Case {
        ConnectionChoice choice;
        bool useProxy;
        std::int32_t socksType;
    };
    const Case cases[] = {
        {ConnectionChoice::Direct, false, SocksNone},  {ConnectionChoice::FtpProxy, true, SocksNone},
        {ConnectionChoice::Socks4, false, Socks4},     {ConnectionChoice::Socks4A, false, Socks4A},
        {ConnectionChoice::Socks5, false, Socks5},
    };
    for (const Case& k : cases) {
        for (const Case& from : cases) {
            Preferences p;
            SetConnectionChoice(p, from.choice);
            SetConnectionChoice(p, k.choice);
            EXPECT_EQ(p.UseProxy, k.useProxy);
            EXPECT_EQ(p.SocksType, k.socksType);
            EXPECT_EQ(GetConnectionChoice(p), k.choice);
        }
    }
    // A stored value the choice does not know reads as no SOCKS proxy.
    Preferences p;
    p.SocksType = 9;
    EXPECT_EQ(GetConnectionChoice(p), ConnectionChoice::Direct);
}

// Every field differs from its default, so a value that is dropped on write or read shows in the
// round trip. The quoted label and the backslash in RemoteDir check escaping in the file.
Preferences unusualValues()
{
    Preferences p;
    SetDefaults(p);
    p.CurrentSkin = "Dark";
    p.Language = "Francais.dll";
    p.Top = 11, p.Left = 22, p.Width = 640, p.Height = 480, p.Maximized = true;
    p.QueueHeight = 33, p.StatusHeight = 44, p.DirWidth = 55;
    p.SystemTray = true, p.AnonymousId = "IEUSER@", p.Reconnect = false, p.UseProxy = true;
    p.Proxy = "proxy.example.org", p.ProxyPort = 3128;
    p.ConfirmDelete = false, p.ConfirmDisconnect = false, p.ConfirmDragDrop = false, p.ConfirmF5 = true;
    p.TimeOut = 5000, p.HostLabel = "Label \"x\"", p.HostName = "ftp.example.org", p.HostPort = 2121;
    p.User = "bob", p.Passwd = "pw", p.LocalDir = "/tmp/l", p.RemoteDir = "/pub\\odd";
    p.LocalDirsMask = "a*", p.LocalFilesMask = "*.c", p.RemoteDirsMask = "p*", p.RemoteFilesMask = "*.h";
    p.LastLocalMask = "*.txt", p.LastRemoteMask = "*.zip", p.ConnectionRetries = 4;
    p.CustomID1 = "me@", p.CustomID2 = "you@", p.AutoLoadIndex = false, p.MaxIndexSize = 0;
    for (int i = 0; i < UserCommandCount; ++i) {
        p.UserCommandLabel[static_cast<std::size_t>(i)] = "Label " + std::to_string(i);
        p.UserCommand[static_cast<std::size_t>(i)] = "SITE CMD " + std::to_string(i);
    }
    p.TransferType = 2, p.LocalSort = 3, p.RemoteSort = 2, p.LocalSortDirection = 1, p.RemoteSortDirection = 1;
    p.BlockSize = 8192, p.KeepAlive = true, p.PassiveMode = false, p.UseKeyring = false;
    p.SocksType = Socks4A, p.SocksHost = "socks.example.org", p.SocksPort = 1081, p.SocksUser = "sam";
    p.SocksPassword = "open sesame";
    return p;
}

TEST_F(PreferencesStore, EverythingRoundTripsThroughTheStoreFile)
{
    const Preferences written = unusualValues();
    shutDown(written);
    auto read = startUp();
    // Both in-memory stores are only filled and serialized. Comparing the two serializations
    // checks every written value at once, without listing the fields.
    UserStore a("unused"), b("unused");
    WritePreferences(a, written);
    WritePreferences(b, *read);
    EXPECT_EQ(b.serialize(), a.serialize());
    EXPECT_EQ(read->Language, "Francais.dll");
    EXPECT_EQ(read->HostLabel, "Label \"x\"");
    EXPECT_EQ(read->UserCommand[8], "SITE CMD 8");
    EXPECT_TRUE(read->KeepAlive);
    EXPECT_FALSE(read->PassiveMode);
    EXPECT_FALSE(read->UseKeyring);
}

TEST_F(PreferencesStore, ValuesAreWrittenInTheirOrder)
{
    UserStore store("unused");
    WritePreferences(store, unusualValues());
    std::vector<std::string> keys;
    for (const auto& k : store.keys())
        keys.push_back(k.Path);
    // The main window key comes first, then the Prefences key, and the root key last.
    EXPECT_EQ(keys, (std::vector<std::string>{"SOFTWARE\\KivFTP 1.0\\Main Window", "SOFTWARE\\KivFTP 1.0\\Prefences",
                                              "SOFTWARE\\KivFTP 1.0"}));
    std::vector<std::string> names;
    for (const auto& v : store.keys()[1].Values)
        names.push_back(v.Name);
    // The 63 names break down as 29 plain values, 18 user command labels and commands, 8 more
    // ending with "Keep Alive", 5 SOCKS values, then "Passive Mode", "Reply Timeout" and "Use
    // Keyring".
    ASSERT_EQ(names.size(), 29u + 18u + 8u + 5u + 1u + 1u + 1u);
    EXPECT_EQ(names.front(), "System Tray");
    EXPECT_EQ(names[15], "Passwd");
    EXPECT_EQ(names[24], "Connect Retries");
    // The labels start at index 29 and the commands at 38, nine of each, so "User Command 9" sits
    // at index 46.
    EXPECT_EQ(names[29], "User Command Label 1");
    EXPECT_EQ(names[38], "User Command 1");
    EXPECT_EQ(names[46], "User Command 9");
    EXPECT_EQ(names[53], "Connection Retries");
    EXPECT_EQ(names[54], "Keep Alive");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 55, names.begin() + 60),
              (std::vector<std::string>{"Socks Type", "Socks Host", "Socks Port", "Socks User", "Socks Password"}));
    EXPECT_EQ(names[60], "Passive Mode");
    EXPECT_EQ(names[61], "Reply Timeout");
    EXPECT_EQ(names.back(), "Use Keyring");
    std::vector<std::string> mainNames;
    for (const auto& v : store.keys()[0].Values)
        mainNames.push_back(v.Name);
    EXPECT_EQ(mainNames, (std::vector<std::string>{"Top", "Left", "Width", "Height", "Maximized", "QueueHeight",
                                                   "StatusHeight", "DirWidth"}));
}

TEST_F(PreferencesStore, BlockSizeIsHeldToTheClientBuffer)
{
    // Block size is held to 1..20480. 0 becomes 1, 100000 becomes 20480, and the unsigned -1 reads
    // as signed -1, which becomes 1.
    for (auto [stored, expected] : {std::pair<std::uint32_t, int>{0, 1}, {100000, 20480}, {20480, 20480},
                                    {static_cast<std::uint32_t>(-1), 1}, {4096, 4096}}) {
        storeValues([&](UserStore& s) { s.writeDword(PrefencesKey, "BlockSize", stored); });
        EXPECT_EQ(startUp()->BlockSize, expected) << stored;
    }
}

TEST_F(PreferencesStore, CurrentBookmarkFeedsTheConnectionUnlessTheStoreSaysOtherwise)
{
    sites::SiteTable stored;
    stored.AddBookmarkFolder(0, "Folder");
    // Entry 0 is a folder and entry 1 is a site, which is made current so start-up copies its
    // fields into the preferences.
    stored.AddBookmark(1, "Home server", "ftp.example.org", "carol", "hunter2", 2121, "/srv/l", "/pub", sites::bkSite);
    stored.CurrentBookmark = 1;
    ASSERT_TRUE(stored.SaveBookmarks(appFolder()));

    auto p = startUp();
    EXPECT_EQ(table->BookmarkCount, 2);  // no default list over a real one
    EXPECT_EQ(p->HostLabel, "Home server");
    EXPECT_EQ(p->HostName, "ftp.example.org");
    EXPECT_EQ(p->HostPort, 2121);
    EXPECT_EQ(p->User, "carol");
    EXPECT_EQ(p->Passwd, "hunter2");
    EXPECT_EQ(p->LocalDir, "/srv/l");
    EXPECT_EQ(p->RemoteDir, "/pub");

    // Only "Host Name" and "TimeOut" are stored, so they override the bookmark while its other
    // fields stay.
    storeValues([&](UserStore& s) {
        s.writeString(PrefencesKey, "Host Name", "other.example.org");
        s.writeDword(PrefencesKey, "TimeOut", 1234);
    });
    table = std::make_unique<sites::SiteTable>();
    p = startUp();
    EXPECT_EQ(p->HostName, "other.example.org");
    EXPECT_EQ(p->User, "carol");  // not in the store: the bookmark's value stays
    EXPECT_EQ(p->TimeOut, 1234);

    // A folder as the current entry describes no connection.
    stored.CurrentBookmark = 0;
    ASSERT_TRUE(stored.SaveBookmarks(appFolder()));
    Preferences q;
    table = std::make_unique<sites::SiteTable>();
    // PrepareSession alone loads the bookmarks and copies the current site. A folder gives
    // nothing, so the defaults remain.
    PrepareSession(q, *table, appFolder());
    EXPECT_EQ(q.HostPort, 21);
    EXPECT_EQ(q.HostName, "");
}

TEST_F(PreferencesStore, TruncatedStoreKeepsWholeValues)
{
    shutDown(unusualValues());
    const std::string path = UserStore::defaultPath();
    const std::string text = kivtest::readFile(path);
    // The cut falls 5 characters into the quoted "Host Port" name, mid-name, so that value and
    // everything written after it are lost.
    const std::size_t cut = text.find("\"Host Port\"");
    ASSERT_NE(cut, std::string::npos);
    kivtest::writeFile(path, text.substr(0, cut + 5));
    auto p = startUp();
    EXPECT_EQ(p->HostName, "ftp.example.org");  // before the cut
    EXPECT_EQ(p->ProxyPort, 3128);
    // "Proxy Port" is written before "Host Port", so it survives the cut.
    EXPECT_EQ(p->HostPort, 21);                 // cut off: default
    EXPECT_EQ(p->User, "");
    EXPECT_TRUE(p->ConfirmDelete == false);
    EXPECT_EQ(p->CurrentSkin, "Default");       // the root key came after the cut
}

// Normal saves the current bounds. Maximized and Minimized both save the normal bounds, and only
// Maximized sets the flag.
TEST(PreferencesWindow, SavedBoundsAreTheNormalOnes)
{
    const Bounds normal{10, 20, 300, 200};
    const Bounds current{0, 0, 1920, 1080};
    struct Case {
        WindowState state;
        Bounds expected;
        bool maximized;
    };
    for (const Case& c : {Case{WindowState::Normal, current, false}, Case{WindowState::Maximized, normal, true},
                          Case{WindowState::Minimized, normal, false}}) {
        Preferences p;
        SetMainWindowBounds(p, c.state, normal, current);
        EXPECT_EQ(std::vector<int>({p.Top, p.Left, p.Width, p.Height}),
                  std::vector<int>({c.expected.Top, c.expected.Left, c.expected.Width, c.expected.Height}));
        EXPECT_EQ(p.Maximized, c.maximized);
    }
}

TEST(PreferencesWindow, ConnectWindowPosition)
{
    UserStore s("unused");
    std::int32_t top = -1, left = -1;
    // With nothing stored, the read reports false and leaves the outputs untouched.
    EXPECT_FALSE(ReadConnectWindow(s, top, left));
    EXPECT_EQ(top, -1);
    WriteConnectWindow(s, 120, 340);
    EXPECT_TRUE(ReadConnectWindow(s, top, left));
    EXPECT_EQ(top, 120);
    EXPECT_EQ(left, 340);
}

}  // namespace

namespace {

// Names match regardless of case, and "User Command 9" reaches index 8. The two retry names share
// one value, and flags read and write as numbers. A text accessor on a number, or a number
// accessor on a text, returns false, as does an unknown name.
TEST(PreferencesByName, StoredNamesReachTheMembers)
{
    Preferences p;
    std::string text;
    std::int32_t n = 0;
    EXPECT_TRUE(SetText(p, "host name", "ftp.example.org"));
    EXPECT_EQ(p.HostName, "ftp.example.org");
    EXPECT_TRUE(GetText(p, "Host Name", text));
    EXPECT_EQ(text, "ftp.example.org");
    EXPECT_TRUE(SetText(p, "Passwd", "plain"));
    // By name, Passwd holds the plain text; encoding happens only in the store.
    EXPECT_EQ(p.Passwd, "plain");
    EXPECT_TRUE(SetText(p, "User Command 9", "SITE WHO"));
    EXPECT_EQ(p.UserCommand[8], "SITE WHO");

    EXPECT_TRUE(SetNumber(p, "Connect Retries", 6));
    EXPECT_TRUE(GetNumber(p, "Connection Retries", n));
    EXPECT_EQ(n, 6);
    EXPECT_TRUE(SetNumber(p, "Keep Alive", 1));
    EXPECT_TRUE(p.KeepAlive);
    EXPECT_TRUE(GetNumber(p, "Confirm F5", n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(GetNumber(p, "StatusHeight", n));

    EXPECT_FALSE(SetText(p, "Host Port", "21"));  // a number, not a text
    EXPECT_FALSE(GetNumber(p, "Host Name", n));
    EXPECT_FALSE(GetText(p, "No Such Value", text));
}

}  // namespace
