// The site manager's edits of the site table, as tables of cases. A table is
// written as "kind level label" entries: F folder (f when collapsed), S site,
// - separator, W web link; "F0:a S1:b" is folder a holding site b.
#include "sites/SiteTree.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using sites::NewEntryKind;
using sites::SiteTable;

SiteTable make(const std::string& text)
{
    SiteTable t;
    std::istringstream in(text);
    for (std::string item; in >> item;) {
        const char k = item[0];
        const int level = item[1] - '0';
        const std::string label = item.substr(3);
        if (k == 'F' || k == 'f') {
            t.AddBookmarkFolder(level, label);
            t.Bookmarks[static_cast<std::size_t>(t.BookmarkCount - 1)].Port = k == 'F' ? 1 : 0;
        } else {
            const sites::TBookmarkKind kind = k == 'S' ? sites::bkSite : k == 'W' ? sites::bkWeb : sites::bkSeparator;
            t.AddBookmark(level, label, "h", "u", "p", 21, "", "", kind);
        }
    }
    return t;
}

std::string dump(const SiteTable& t)
{
    std::string out;
    for (int i = 0; i < t.BookmarkCount; ++i) {
        const sites::TBookmark& b = t.Bookmarks[static_cast<std::size_t>(i)];
        char k = '?';
        switch (b.Kind) {
        case sites::bkFolder: k = b.Port == 1 ? 'F' : 'f'; break;
        case sites::bkSite: k = 'S'; break;
        case sites::bkWeb: k = 'W'; break;
        case sites::bkSeparator: k = '-'; break;
        }
        if (!out.empty())
            out += ' ';
        out += std::string(1, k) + std::to_string(b.Level) + ":" + b.Label.str();
    }
    return out;
}

sites::NewEntryTexts texts()
{
    sites::NewEntryTexts t;
    t.folderLabel = "nf";
    t.siteLabel = "ns";
    t.webLabel = "nw";
    t.separatorLabel = "sep";
    t.anonymousId = "me@";
    t.lastDir = "/home/me";
    return t;
}

TEST(SiteTree, NewEntriesArePlacedByTheSelection)
{
    struct Case {
        const char* why;
        const char* table;
        int selected;
        NewEntryKind kind;
        const char* expected;
        int index;
    };
    const Case cases[] = {
        {"root selected: first top-level entry", "S0:a S0:b", -1, NewEntryKind::Site, "S0:ns S0:a S0:b", 0},
        {"empty table", "", -1, NewEntryKind::Folder, "F0:nf", 0},
        {"site selected: before it, same level", "S0:a S0:b", 1, NewEntryKind::Site, "S0:a S0:ns S0:b", 1},
        {"nested site: before it, its level", "F0:a S1:b", 1, NewEntryKind::Web, "F0:a W1:nw S1:b", 1},
        {"separator selected: before it", "S0:a -0:s", 1, NewEntryKind::Separator, "S0:a -0:sep -0:s", 1},
        {"expanded folder: first inside it", "F0:a S1:b", 0, NewEntryKind::Site, "F0:a S1:ns S1:b", 1},
        {"collapsed folder with entries: before it", "S0:x f0:a S1:b", 1, NewEntryKind::Site,
         "S0:x S0:ns f0:a S1:b", 1},
        {"collapsed empty folder: inside it", "f0:a S0:b", 0, NewEntryKind::Folder, "f0:a F1:nf S0:b", 1},
        {"expanded folder deep down", "F0:a F1:b S2:c", 1, NewEntryKind::Site, "F0:a F1:b S2:ns S2:c", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SiteTable t = make(c.table);
        EXPECT_EQ(sites::AddEntry(t, c.selected, c.kind, texts()), c.index);
        EXPECT_EQ(dump(t), c.expected);
    }
}

TEST(SiteTree, NewEntriesCarryTheirKindsContents)
{
    SiteTable t;
    const int site = sites::AddEntry(t, -1, NewEntryKind::Site, texts());
    const sites::TBookmark& s = t.Bookmarks[static_cast<std::size_t>(site)];
    EXPECT_EQ(s.User.str(), "anonymous");
    EXPECT_EQ(sites::DecodePassword(s.Password.str()), "me@");
    EXPECT_EQ(s.Port, 21);
    EXPECT_EQ(s.LocalDir.str(), "/home/me");
    EXPECT_TRUE(s.Host.empty());
    EXPECT_TRUE(s.RemoteDir.empty());

    const int web = sites::AddEntry(t, -1, NewEntryKind::Web, texts());
    const sites::TBookmark& w = t.Bookmarks[static_cast<std::size_t>(web)];
    EXPECT_EQ(w.Host.str(), "http://");
    EXPECT_EQ(w.Port, 80);
    EXPECT_TRUE(w.User.empty());

    const int folder = sites::AddEntry(t, -1, NewEntryKind::Folder, texts());
    EXPECT_EQ(t.Bookmarks[static_cast<std::size_t>(folder)].Port, 1);
    const int sep = sites::AddEntry(t, -1, NewEntryKind::Separator, texts());
    EXPECT_EQ(t.Bookmarks[static_cast<std::size_t>(sep)].Port, 21);
    EXPECT_EQ(t.Bookmarks[static_cast<std::size_t>(sep)].Label.str(), "sep");
}

TEST(SiteTree, AFullTableTakesNoNewEntry)
{
    SiteTable t;
    for (int i = 0; i < sites::MaxBookmarks; ++i)
        t.AddBookmark(0, "s", "", "", "", 21, "", "", sites::bkSite);
    ASSERT_EQ(t.BookmarkCount, sites::MaxBookmarks);
    EXPECT_EQ(sites::AddEntry(t, 5, NewEntryKind::Site, texts()), -1);
    EXPECT_EQ(sites::ImportEntry(t, 5, {false, "host", "/pub"}, texts()), -1);
    EXPECT_EQ(t.BookmarkCount, sites::MaxBookmarks);
}

TEST(SiteTree, DeleteRemovesAndChoosesTheNextSelection)
{
    struct Case {
        const char* why;
        const char* table;
        int selected;
        const char* expected;
        int selection;  // in the new table, -1 = root
    };
    const Case cases[] = {
        {"site: the next sibling", "S0:a S0:b S0:c", 1, "S0:a S0:c", 1},
        {"last site: the previous sibling", "S0:a S0:b S0:c", 2, "S0:a S0:b", 1},
        {"previous sibling past a folder's contents", "F0:a S1:x S0:b", 2, "F0:a S1:x", 0},
        {"only entry in a folder: the folder", "S0:z F0:a S1:b", 2, "S0:z F0:a", 1},
        {"next sibling skips nothing deeper", "F0:a S1:b F1:c S2:d S1:e", 1, "F0:a F1:c S2:d S1:e", 1},
        {"only top-level site: none", "S0:a", 0, "", -1},
        {"folder with contents: its parent", "F0:p F1:a S2:b S2:c S1:d", 1, "F0:p S1:d", 0},
        {"top-level folder: entry 0", "S0:x F0:a S1:b S0:y", 1, "S0:x S0:y", 0},
        {"folder at the end takes its entries along", "S0:x F0:a S1:b S1:c", 1, "S0:x", 0},
        {"folder at index 0: none", "F0:a S1:b S0:c", 0, "S0:c", -1},
        {"separator: next sibling", "-0:s S0:a", 0, "S0:a", 0},
        {"unused index: nothing", "S0:a", 3, "S0:a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SiteTable t = make(c.table);
        EXPECT_EQ(sites::DeleteEntry(t, c.selected), c.selection);
        EXPECT_EQ(dump(t), c.expected);
    }
}

TEST(SiteTree, DragMovesEntriesByTheRules)
{
    struct Case {
        const char* why;
        const char* table;
        int source, target;
        const char* expected;
        int moved;
    };
    const Case cases[] = {
        {"site into a folder: first inside, folder opens", "f0:a S1:x S0:b", 2, 0, "F0:a S1:b S1:x", 1},
        {"folder with contents into a folder below", "F0:a S1:b F0:c", 0, 2, "F0:c F1:a S2:b", 1},
        {"onto the root: first top-level entry", "F0:a S1:b S0:c", 1, -1, "S0:b F0:a S0:c", 0},
        {"onto a site moving up: before it", "S0:a F0:f S1:b", 2, 0, "S0:b S0:a F0:f", 0},
        {"onto a site moving down: after it", "S0:a S0:b S0:c", 0, 2, "S0:b S0:c S0:a", 2},
        {"folder onto a nested site: levels shift", "F0:a S1:b F0:c S1:d", 0, 3, "F0:c S1:d F1:a S2:b", 2},
        {"onto itself: nothing", "S0:a S0:b", 1, 1, "S0:a S0:b", -1},
        {"folder onto its own entry: nothing", "F0:a F1:b S2:c", 0, 2, "F0:a F1:b S2:c", -1},
        {"folder onto its own sub-folder: nothing", "F0:a F1:b S2:c", 0, 1, "F0:a F1:b S2:c", -1},
        {"no source: nothing", "S0:a", -1, 0, "S0:a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SiteTable t = make(c.table);
        EXPECT_EQ(sites::MoveEntry(t, c.source, c.target), c.moved);
        EXPECT_EQ(dump(t), c.expected);
    }
    SiteTable t = make("F0:a F1:b");
    EXPECT_EQ(sites::CheckDrop(t, 0, 1), sites::DropRefusal::IntoOwnContents);
    EXPECT_EQ(sites::CheckDrop(t, 0, 0), sites::DropRefusal::OntoItself);
    EXPECT_EQ(sites::CheckDrop(t, 1, 0), sites::DropRefusal::None);
}

TEST(SiteTree, ImportReadsTheTypedAddress)
{
    struct Case {
        const char* text;
        bool added;
        bool web;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        {"ftp://ftp.example.org/pub", true, false, "ftp.example.org", "/pub"},
        {"FTP://ftp.example.org", true, false, "ftp.example.org", ""},
        {"ftp.example.org/pub/x/", true, false, "ftp.example.org", "/pub/x/"},
        {"http://www.example.org/a/b.html", true, true, "http://www.example.org", "/a/b.html"},
        {"https://example.org", true, true, "https://example.org", ""},
        {"news://news.example.org/group", true, true, "news://news.example.org", "/group"},
        {"file:///home/me/page.html", true, true, "file:///home", "/me/page.html"},
        {"HTTP://www.example.org/", false, false, "", ""},  // web schemes as written
        {"gopherx://host/", false, false, "", ""},
        {"mailto://x", false, false, "", ""},
        {"ftp:", false, false, "", ""},        // too short
        {"ftp://h/pub", false, false, "", ""},  // a host of one character
        {"ftp:///pub", false, false, "", ""},   // no host
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = sites::ParseImportAddress(c.text);
        ASSERT_EQ(a.has_value(), c.added);
        if (!a)
            continue;
        EXPECT_EQ(a->web, c.web);
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->path, c.path);
    }

    SiteTable t = make("S0:a");
    const int i = sites::ImportEntry(t, 0, *sites::ParseImportAddress("ftp://ftp.example.org/pub"), texts());
    ASSERT_EQ(i, 0);
    const sites::TBookmark& b = t.Bookmarks[0];
    EXPECT_EQ(b.Kind, sites::bkSite);
    EXPECT_EQ(b.Host.str(), "ftp.example.org");
    EXPECT_EQ(b.User.str(), "anonymous");
    EXPECT_TRUE(b.Password.empty());
    EXPECT_TRUE(b.LocalDir.empty());
    EXPECT_EQ(b.RemoteDir.str(), "/pub");
    EXPECT_EQ(dump(t), "S0:ns S0:a");
}

TEST(SiteTree, FieldsAndPortsFollowTheirRules)
{
    using F = sites::SiteField;
    const auto site = sites::FieldStatesFor(sites::bkSite);
    const auto folder = sites::FieldStatesFor(sites::bkFolder);
    const auto web = sites::FieldStatesFor(sites::bkWeb);
    const auto sep = sites::FieldStatesFor(sites::bkSeparator);
    const auto root = sites::FieldStatesFor(-1);
    for (F f : {F::Label, F::Host, F::User, F::Password, F::Port, F::Local, F::Remote})
        EXPECT_TRUE(site.on(f));
    EXPECT_TRUE(folder.on(F::Label));
    EXPECT_FALSE(folder.on(F::Host));
    EXPECT_FALSE(sep.on(F::Label));
    EXPECT_FALSE(root.on(F::Label));
    EXPECT_TRUE(web.on(F::Host) && web.on(F::Port) && web.on(F::Remote));
    EXPECT_FALSE(web.on(F::User) || web.on(F::Password) || web.on(F::Local));
    EXPECT_TRUE(site.connect && web.connect);
    EXPECT_FALSE(folder.connect || sep.connect || root.connect);

    EXPECT_TRUE(sites::PasswordShownInClear("Anonymous"));
    EXPECT_TRUE(sites::PasswordShownInClear("ANONYMOUS"));
    EXPECT_FALSE(sites::PasswordShownInClear("anonymous2"));
    EXPECT_FALSE(sites::PasswordShownInClear("bob"));

    EXPECT_EQ(sites::ParsePort("21"), 21);
    EXPECT_EQ(sites::ParsePort("65535"), 65535);
    EXPECT_EQ(sites::ParsePort("1"), 1);
    for (const char* bad : {"0", "65536", "99999", "", "2a", "-5", " 21", "000000021"})
        EXPECT_FALSE(sites::ParsePort(bad).has_value()) << bad;
}

}  // namespace
