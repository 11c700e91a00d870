#pragma once
// The window's use of the desktop's keyring: at start it finds out whether a
// secret store answers, moves the passwords still in bookmarks.dat into it
// and reads the current connection's password from it; a site whose field is
// empty gets its password from it before the connection starts. Everything
// is asynchronous: the window goes on while the keyring (or its unlock
// prompt) takes its time.
#include "preferences/Preferences.h"
#include "sites/Keyring.h"

#include <functional>
#include <string>

namespace shell {

struct KeyringHooks {
    std::function<void(const std::string& line)> log;  // a session log line
    std::function<void()> saveSites;                   // write bookmarks.dat
    std::function<std::string(int)> text;              // language texts
};

class KeyringLink {
public:
    KeyringLink(sites::SiteTable& sites, preferences::Preferences& prefs, KeyringHooks hooks);

    // With the "Use Keyring" preference on: probe, then the moves. `ready`
    // (optional) is called once the start has run its course.
    void Start(std::function<void()> ready = {});
    bool InUse() const { return inUse_; }
    // What the settings show: in use, off by the setting, or why there is none.
    std::string StateText() const;

    // Hands the site's password to `then`: the field's, or, when that is
    // empty and the keyring is in use, the keyring's (empty when it has none).
    void PasswordFor(const sites::TBookmark& site, std::function<void(std::string password)> then);

    // Whether the store may hold "Passwd" empty: the keyring holds the
    // current connection's password as it is now.
    bool HoldsCurrentPassword() const;

    // The setting turned off: every password goes back into bookmarks.dat
    // (the caller has asked the user); `done` gets how many came back.
    void SwitchOff(std::function<void(int restored)> done);

private:
    sites::SiteAccount currentAccount() const;
    void moveSitePasswords(std::function<void()> ready);
    void settleCurrentPassword();

    sites::SiteTable& sites_;
    preferences::Preferences& prefs_;
    KeyringHooks hooks_;
    sites::Keyring keyring_;
    bool inUse_ = false;
    std::string reason_;  // why not, when a probe failed
    // The current connection and password the keyring was seen to hold.
    std::string heldKey_, heldPassword_;
    bool held_ = false;
};

}  // namespace shell
