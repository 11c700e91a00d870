/*
 * Keeps site passwords in the desktop secret store through QtKeychain jobs when KIV_HAVE_KEYCHAIN
 * is defined, and otherwise answers every call at once with a fixed error text. Each entry is
 * found by a key built from user, host and port. Store chains a write with a read-back. The two
 * walk functions visit the table's sites one by one, each keyring answer starting the next step,
 * with their shared counters held in a shared_ptr that the pending callback keeps alive.
 */
#include "sites/Keyring.h"

#ifdef KIV_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

#include <QString>

namespace sites {

std::string KeyringKey(const SiteAccount& account)
{
    // For user anonymous, host h and port 21 the key is "anonymous@h:21"; all three parts must
    // match for the same entry to be reached again.
    return account.user + "@" + account.host + ":" + std::to_string(account.port);
}

SiteAccount AccountOf(const TBookmark& site) { return {site.Host.str(), site.Port, site.User.str()}; }

#ifdef KIV_HAVE_KEYCHAIN

namespace {

// A probe entry no one writes: "not found" proves that a store answered.
constexpr const char* ProbeKey = "kivftp-keyring-probe";

template <class JobType>
JobType* newJob(const std::string& key)
{
    // The job deletes itself once it has finished.
    auto* job = new JobType(QString::fromLatin1(KeyringService));  // NOLINT: owned by Qt (auto-delete)
    job->setAutoDelete(true);
    // With fallback allowed, QtKeychain may keep the entry in plain settings storage when no
    // secret store is available; switched off, such a job ends with an error instead.
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(key));
    return job;
}

std::string errorText(const QKeychain::Job* job) { return job->errorString().toStdString(); }

}  // namespace

bool Keyring::Built() { return true; }

void Keyring::Probe(Done done)
{
    auto* job = newJob<QKeychain::ReadPasswordJob>(ProbeKey);
    // Only the outcome matters: the probe entry's text, if any, is ignored, and every error other
    // than not found comes back as its message.
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        if (j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound)
            done({});
        else
            done(errorText(j));
    });
    job->start();
}

void Keyring::Read(const SiteAccount& account, ReadDone done)
{
    auto* job = newJob<QKeychain::ReadPasswordJob>(KeyringKey(account));
    QObject::connect(job, &QKeychain::Job::finished, [done, job](QKeychain::Job*) {
        // A missing entry is an answer, not a failure: it yields nothing with an empty error,
        // which TakePasswordsFromKeyring counts neither as restored nor as failed.
        if (job->error() == QKeychain::NoError)
            done(job->textData().toStdString(), {});
        else if (job->error() == QKeychain::EntryNotFound)
            done(std::nullopt, {});
        else
            done(std::nullopt, errorText(job));
    });
    job->start();
}

void Keyring::Write(const SiteAccount& account, const std::string& password, Done done)
{
    auto* job = newJob<QKeychain::WritePasswordJob>(KeyringKey(account));
    job->setTextData(QString::fromStdString(password));
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        done(j->error() == QKeychain::NoError ? std::string() : errorText(j));
    });
    job->start();
}

void Keyring::Remove(const SiteAccount& account, Done done)
{
    auto* job = newJob<QKeychain::DeletePasswordJob>(KeyringKey(account));
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        // A missing entry counts as removed, so removing the same account twice succeeds both
        // times.
        const bool gone = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        done(gone ? std::string() : errorText(j));
    });
    job->start();
}

#else  // built without QtKeychain

namespace {
constexpr const char* NotBuilt = "this build has no keyring support (QtKeychain was not found when it was built)";
}

bool Keyring::Built() { return false; }
// Without QtKeychain each callback runs before the call returns, so a caller's done handler runs
// inside its own call.
void Keyring::Probe(Done done) { done(NotBuilt); }
void Keyring::Read(const SiteAccount&, ReadDone done) { done(std::nullopt, NotBuilt); }
void Keyring::Write(const SiteAccount&, const std::string&, Done done) { done(NotBuilt); }
void Keyring::Remove(const SiteAccount&, Done done) { done(NotBuilt); }

#endif

void Keyring::Store(const SiteAccount& account, const std::string& password, Done done)
{
    Write(account, password, [this, account, password, done](std::string error) {
        if (!error.empty())
            return done(error);
        // The read-back runs only after a confirmed write. Comparing the optional with the text
        // also covers a read that finds no entry: nothing never equals the password, so that case
        // ends in the another-password message.
        Read(account, [password, done](std::optional<std::string> stored, std::string readError) {
            if (!readError.empty())
                done("reading it back failed: " + readError);
            else if (stored != password)
                done("the keyring gave back another password");
            else
                done({});
        });
    });
}

namespace {

// Walks the sites one after the other: each step starts the next from its
// own answer, so only one job runs at a time.
struct SiteWalk {
    SiteTable& table;
    Keyring& keyring;
    std::function<void(int, std::vector<std::string>)> done;
    // Next table position to look at; each started job moves it past its own site.
    int index = 0;
    int changed = 0;
    std::vector<std::string> failed;
};

std::string siteName(const TBookmark& b) { return b.Label.str() + " (" + KeyringKey(AccountOf(b)) + ")"; }

void moveNext(std::shared_ptr<SiteWalk> walk)
{
    for (; walk->index < walk->table.BookmarkCount; ++walk->index) {
        TBookmark& b = walk->table.Bookmarks[static_cast<std::size_t>(walk->index)];
        if (b.Kind != bkSite || b.Password.empty())
            continue;
        // The position is saved for the callback and advanced now, so the next step resumes after
        // this site however long the keyring takes to answer.
        const int index = walk->index++;
        // The table field holds the encoded form; the keyring gets the plain text, and Store's
        // read-back compares against that same plain text.
        const std::string password = DecodePassword(b.Password.str());
        walk->keyring.Store(AccountOf(b), password, [walk, index, password](std::string error) {
            TBookmark& site = walk->table.Bookmarks[static_cast<std::size_t>(index)];
            if (error.empty()) {
                site.Password = "";
                ++walk->changed;
            } else {
                walk->failed.push_back(siteName(site) + ": " + error);
            }
            moveNext(walk);
        });
        return;
    }
    // Reached when no site is left. With nothing to move at all, done runs before
    // MovePasswordsToKeyring returns, with zero and no failures.
    walk->done(walk->changed, walk->failed);
}

void takeNext(std::shared_ptr<SiteWalk> walk)
{
    for (; walk->index < walk->table.BookmarkCount; ++walk->index) {
        TBookmark& b = walk->table.Bookmarks[static_cast<std::size_t>(walk->index)];
        // Only sites with an empty field and a user name are looked up; a site whose field is
        // already filled keeps what it holds.
        if (b.Kind != bkSite || !b.Password.empty() || b.User.empty())
            continue;
        const int index = walk->index++;
        walk->keyring.Read(AccountOf(b), [walk, index](std::optional<std::string> password, std::string error) {
            TBookmark& site = walk->table.Bookmarks[static_cast<std::size_t>(index)];
            if (password)
                site.Password = EncodePassword(*password);
            if (password)
                ++walk->changed;
            else if (!error.empty())
                walk->failed.push_back(siteName(site) + ": " + error);
            takeNext(walk);
        });
        return;
    }
    walk->done(walk->changed, walk->failed);
}

}  // namespace

void MovePasswordsToKeyring(SiteTable& table, Keyring& keyring,
                            std::function<void(int moved, std::vector<std::string> failed)> done)
{
    moveNext(std::make_shared<SiteWalk>(SiteWalk{table, keyring, std::move(done)}));
}

void TakePasswordsFromKeyring(SiteTable& table, Keyring& keyring,
                              std::function<void(int restored, std::vector<std::string> failed)> done)
{
    takeNext(std::make_shared<SiteWalk>(SiteWalk{table, keyring, std::move(done)}));
}

}  // namespace sites
