// The window's keyring glue against a real Secret Service (gnome-keyring in a
// private D-Bus session, see tests/cli/with_keyring.sh), and with none.
#include "TestSupport.h"
#include "preferences/KeyringTexts.h"
#include "shell/KeyringLink.h"

#include <gtest/gtest.h>

namespace {

struct Recorder {
    std::vector<std::string> log;
    int saves = 0;
    shell::KeyringHooks hooks()
    {
        return {.log = [this](const std::string& line) { log.push_back(line); },
                .saveSites = [this] { ++saves; },
                .text = [](int n) { return "T" + std::to_string(n); }};
    }
};

void fill(sites::SiteTable& t)
{
    t.Clear();
    t.AddBookmarkFolder(0, "Work");
    t.AddBookmark(1, "a", "a.example", "ann", "pw-a", 21, "", "", sites::bkSite);
    t.AddBookmark(1, "b", "b.example", "bob", "pw-b", 2121, "", "", sites::bkSite);
    t.AddBookmark(1, "anon", "c.example", "", "", 21, "", "", sites::bkSite);
}

void startAndWait(shell::KeyringLink& link)
{
    bool ready = false;
    link.Start([&] { ready = true; });
    ASSERT_TRUE(kivtest::waitUntil([&] { return ready; }, 60000));
}

std::string passwordFor(shell::KeyringLink& link, const sites::TBookmark& b)
{
    std::optional<std::string> got;
    link.PasswordFor(b, [&](std::string p) { got = std::move(p); });
    EXPECT_TRUE(kivtest::waitUntil([&] { return got.has_value(); }, 30000));
    return got.value_or("(none)");
}

}  // namespace

TEST(WindowWithKeyring, StartMovesPasswordsWithOneLogLineAndTurningOffBringsThemBack)
{
    sites::SiteTable table;
    fill(table);
    preferences::Preferences p;
    p.HostName = "a.example";
    p.HostPort = 21;
    p.User = "ann";
    p.Passwd = "pw-a";  // from an older store
    Recorder r;
    shell::KeyringLink link(table, p, r.hooks());
    startAndWait(link);
    ASSERT_TRUE(link.InUse()) << link.StateText();
    EXPECT_EQ(link.StateText(), "T4503");
    EXPECT_EQ(r.log, (std::vector<std::string>{"Status : T4500 2"}));
    EXPECT_EQ(r.saves, 1);
    EXPECT_TRUE(table.Bookmarks[1].Password.empty());
    EXPECT_TRUE(table.Bookmarks[2].Password.empty());
    // The connection asks the keyring for an empty field's password.
    EXPECT_EQ(passwordFor(link, table.Bookmarks[1]), "pw-a");
    EXPECT_EQ(passwordFor(link, table.Bookmarks[2]), "pw-b");
    EXPECT_EQ(passwordFor(link, table.Bookmarks[3]), "") << "no user, nothing to look up";
    ASSERT_TRUE(kivtest::waitUntil([&] { return link.HoldsCurrentPassword(); }, 30000))
        << "the store's Passwd may now be written empty";
    p.Passwd = "typed-anew";
    EXPECT_FALSE(link.HoldsCurrentPassword()) << "a password the keyring does not hold is kept in the store";
    p.Passwd = "pw-a";

    // A restart: nothing left to move, the current password comes from the keyring.
    sites::SiteTable again = table;
    preferences::Preferences q = p;
    q.Passwd.clear();
    Recorder r2;
    shell::KeyringLink second(again, q, r2.hooks());
    startAndWait(second);
    EXPECT_TRUE(r2.log.empty()) << r2.log.front();
    EXPECT_EQ(r2.saves, 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return q.Passwd == "pw-a"; }, 30000));

    // Turned off: the passwords go back into the fields.
    bool off = false;
    int restored = -1;
    second.SwitchOff([&](int n) {
        restored = n;
        off = true;
    });
    ASSERT_TRUE(kivtest::waitUntil([&] { return off; }, 60000));
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(sites::DecodePassword(again.Bookmarks[1].Password.str()), "pw-a");
    EXPECT_EQ(sites::DecodePassword(again.Bookmarks[2].Password.str()), "pw-b");
    EXPECT_FALSE(second.InUse());
    EXPECT_EQ(r2.log.back(), "Status : T4508 2");
}

TEST(WindowWithoutKeyring, EverythingStaysAsItWasAndTheSettingsSayWhy)
{
    for (bool wanted : {true, false}) {
        sites::SiteTable table;
        fill(table);
        preferences::Preferences p;
        p.UseKeyring = wanted;
        Recorder r;
        shell::KeyringLink link(table, p, r.hooks());
        startAndWait(link);
        EXPECT_FALSE(link.InUse());
        if (wanted)
            EXPECT_EQ(link.StateText().rfind("T4504 ", 0), 0u) << link.StateText();
        else
            EXPECT_EQ(link.StateText(), "T4505");
        EXPECT_TRUE(r.log.empty());
        EXPECT_EQ(r.saves, 0);
        EXPECT_EQ(sites::DecodePassword(table.Bookmarks[1].Password.str()), "pw-a");
        EXPECT_EQ(passwordFor(link, table.Bookmarks[1]), "pw-a");
    }
}
