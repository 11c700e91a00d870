#pragma once
// Site passwords in the desktop's secret store (Secret Service: GNOME Keyring,
// KWallet), through QtKeychain's asynchronous jobs. Every call returns at once;
// its answer comes later on the calling thread, so a window never waits on an
// unlock prompt.
//
// An entry lives in service "kivftp" under the key "user@host:port": QtKeychain
// names an entry by service and key only, so host, port and user travel in the
// key.
#include "sites/Bookmarks.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sites {

inline constexpr const char* KeyringService = "kivftp";

struct SiteAccount {
    std::string host;
    int port = 21;
    std::string user;
};
std::string KeyringKey(const SiteAccount& account);
SiteAccount AccountOf(const TBookmark& site);

class Keyring {
public:
    // password: the stored one, or nothing when there is none or it could
    // not be read (error then says why; empty for "no entry").
    using ReadDone = std::function<void(std::optional<std::string> password, std::string error)>;
    // error: empty when the keyring did it.
    using Done = std::function<void(std::string error)>;

    // Whether this build can talk to a secret store at all (QtKeychain).
    static bool Built();

    // Finds out whether a secret store answers: `done` gets an empty text when
    // one does, else the reason (no QtKeychain in this build, no Secret
    // Service on the session bus, locked and refused, ...).
    void Probe(Done done);
    void Read(const SiteAccount& account, ReadDone done);
    void Write(const SiteAccount& account, const std::string& password, Done done);
    void Remove(const SiteAccount& account, Done done);
    // Writes, then reads the entry back: `done` gets an empty text only when
    // the keyring confirmed the write and gives back the same password.
    void Store(const SiteAccount& account, const std::string& password, Done done);
};

// The sites of `table` whose password field holds a password move into the
// keyring: one at a time, each field emptied only after Store confirmed it.
// `done` gets how many moved and a line for each that did not. The caller
// saves the table.
void MovePasswordsToKeyring(SiteTable& table, Keyring& keyring,
                            std::function<void(int moved, std::vector<std::string> failed)> done);

// The reverse, for turning the keyring off: each site with an empty field
// whose account has an entry gets the password back into its field.
void TakePasswordsFromKeyring(SiteTable& table, Keyring& keyring,
                              std::function<void(int restored, std::vector<std::string> failed)> done);

}  // namespace sites
