// Site passwords in a real Secret Service (gnome-keyring in a private D-Bus
// session, see with_keyring.sh), and the same steps with no secret store.
#include "CliRunner.h"
#include "ServerProcess.h"
#include "TestSupport.h"
#include "sites/Bookmarks.h"
#include "sites/Keyring.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using kivtest::CliRun;

// Runs the keyring's asynchronous calls to their end.
struct Answers {
    template <class Start>
    static std::string error(Start start)
    {
        bool done = false;
        std::string error;
        start([&](std::string e) {
            error = std::move(e);
            done = true;
        });
        EXPECT_TRUE(kivtest::waitUntil([&] { return done; }, 30000));
        return error;
    }
    static std::optional<std::string> read(sites::Keyring& k, const sites::SiteAccount& a)
    {
        bool done = false;
        std::optional<std::string> got;
        k.Read(a, [&](std::optional<std::string> p, std::string e) {
            EXPECT_EQ(e, "");
            got = std::move(p);
            done = true;
        });
        EXPECT_TRUE(kivtest::waitUntil([&] { return done; }, 30000));
        return got;
    }
    struct Walk {
        int count = -1;
        std::vector<std::string> failed;
    };
    template <class Run>
    static Walk walk(Run run)
    {
        Walk w;
        bool done = false;
        run([&](int count, std::vector<std::string> failed) {
            w.count = count;
            w.failed = std::move(failed);
            done = true;
        });
        EXPECT_TRUE(kivtest::waitUntil([&] { return done; }, 60000));
        return w;
    }
};

// Two sites with passwords, one without, a folder and a web link.
void fillTable(sites::SiteTable& t, int port)
{
    t.Clear();
    t.AddBookmarkFolder(0, "Work");
    t.AddBookmark(1, "local", "127.0.0.1", "user", "pass", port, "", "/", sites::bkSite);
    t.AddBookmark(1, "other", "other.example", "bob", "s3cret x", 2121, "", "", sites::bkSite);
    t.AddBookmark(1, "anon", "anon.example", "", "", 21, "", "", sites::bkSite);
    t.AddBookmark(0, "web", "https://example.org", "", "", 0, "", "/", sites::bkWeb);
}

constexpr std::size_t PasswordOffset = 0x13D;  // of a record, its length byte

}  // namespace

TEST(WithKeyring, MovedPasswordsLeaveTheFieldEmptyAndAreReadBackAfterARestart)
{
    ASSERT_TRUE(sites::Keyring::Built());
    kivtest::ScratchDir appDir, root;
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    kivtest::writeFile(root.file("seen.txt"), "x");

    sites::SiteTable table;
    fillTable(table, server->port());
    ASSERT_TRUE(table.SaveBookmarks(appDir.path() + "/"));
    const std::string before = kivtest::readFile(appDir.file("bookmarks.dat"));

    sites::Keyring keyring;
    EXPECT_EQ(Answers::error([&](auto done) { keyring.Probe(done); }), "");
    const Answers::Walk moved = Answers::walk([&](auto done) { sites::MovePasswordsToKeyring(table, keyring, done); });
    EXPECT_EQ(moved.count, 2);
    EXPECT_TRUE(moved.failed.empty()) << moved.failed.front();
    ASSERT_TRUE(table.SaveBookmarks(appDir.path() + "/"));

    // The file keeps its layout: only the two password fields' length bytes changed.
    const std::string after = kivtest::readFile(appDir.file("bookmarks.dat"));
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed.push_back(i);
    const std::size_t record = sites::BookmarksHeaderSize;
    EXPECT_EQ(changed, (std::vector<std::size_t>{record + 1 * sites::BookmarkRecordSize + PasswordOffset,
                                                 record + 2 * sites::BookmarkRecordSize + PasswordOffset}));
    struct stat st {};
    ASSERT_EQ(::stat(appDir.file("bookmarks.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // A restart: the file read again, a keyring object of its own.
    sites::SiteTable reloaded;
    reloaded.LoadBookmarks(appDir.path() + "/");
    ASSERT_EQ(reloaded.BookmarkCount, 5);
    EXPECT_TRUE(reloaded.Bookmarks[1].Password.empty());
    sites::Keyring again;
    EXPECT_EQ(Answers::read(again, sites::AccountOf(reloaded.Bookmarks[1])), std::optional<std::string>("pass"));
    EXPECT_EQ(Answers::read(again, sites::AccountOf(reloaded.Bookmarks[2])), std::optional<std::string>("s3cret x"));
    EXPECT_EQ(Answers::read(again, {"nowhere.example", 21, "nobody"}), std::nullopt);

    // Another program, the console, logs in with the password from the keyring.
    const CliRun r = kivtest::runCli(appDir.path(), {"--ls", "--site", "Work/local"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("seen.txt\t", 0), 0u) << r.out;
    EXPECT_EQ(kivtest::readFile(appDir.file("session.log")).find("pass\n"), std::string::npos);

    // Turning the keyring off puts them back into the fields.
    const Answers::Walk back =
        Answers::walk([&](auto done) { sites::TakePasswordsFromKeyring(reloaded, again, done); });
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(sites::DecodePassword(reloaded.Bookmarks[1].Password.str()), "pass");
    EXPECT_EQ(sites::DecodePassword(reloaded.Bookmarks[2].Password.str()), "s3cret x");
    EXPECT_TRUE(reloaded.Bookmarks[3].Password.empty()) << "a site with no user has nothing to take back";
    for (int i : {1, 2})
        EXPECT_EQ(Answers::error([&](auto done) { again.Remove(sites::AccountOf(reloaded.Bookmarks[i]), done); }), "");
    EXPECT_EQ(Answers::read(again, sites::AccountOf(reloaded.Bookmarks[1])), std::nullopt);
}

TEST(WithKeyring, StoreConfirmsByReadingBack)
{
    sites::Keyring keyring;
    const sites::SiteAccount a{"store.example", 990, "carol"};
    EXPECT_EQ(Answers::error([&](auto done) { keyring.Store(a, "first", done); }), "");
    EXPECT_EQ(Answers::error([&](auto done) { keyring.Store(a, "second \xc3\xa4", done); }), "");
    EXPECT_EQ(Answers::read(keyring, a), std::optional<std::string>("second \xc3\xa4"));
    EXPECT_EQ(Answers::read(keyring, {"store.example", 991, "carol"}), std::nullopt) << "the port is part of the entry";
    EXPECT_EQ(Answers::error([&](auto done) { keyring.Remove(a, done); }), "");
}

TEST(NoKeyring, EverythingStaysInTheFileAndTheReasonIsKnown)
{
    sites::Keyring keyring;
    const std::string why = Answers::error([&](auto done) { keyring.Probe(done); });
    EXPECT_NE(why, "") << "no secret store answers here";
    sites::SiteTable table;
    fillTable(table, 21);
    const Answers::Walk moved = Answers::walk([&](auto done) { sites::MovePasswordsToKeyring(table, keyring, done); });
    EXPECT_EQ(moved.count, 0);
    EXPECT_EQ(moved.failed.size(), 2u);
    EXPECT_EQ(sites::DecodePassword(table.Bookmarks[1].Password.str()), "pass");
    EXPECT_EQ(sites::DecodePassword(table.Bookmarks[2].Password.str()), "s3cret x");
}
