/*
 * Links the current connection in the preferences, and the site table, to the desktop keyring
 * through sites::Keyring, with every result arriving in callbacks. Start resets the state. With
 * UseKeyring on, a successful probe marks the keyring in use, settles the current password and
 * moves the site passwords. `ready` runs after the move, or at once when the setting is off or the
 * probe fails. heldKey_ and heldPassword_ record what the keyring was last seen to hold, and
 * HoldsCurrentPassword compares them with the current preferences.
 */
#include "shell/KeyringLink.h"

#include "preferences/KeyringTexts.h"

namespace shell {

using namespace preferences;  // the keyring's text numbers

KeyringLink::KeyringLink(sites::SiteTable& sites, preferences::Preferences& prefs, KeyringHooks hooks)
    : sites_(sites), prefs_(prefs), hooks_(std::move(hooks))
{
}

sites::SiteAccount KeyringLink::currentAccount() const { return {prefs_.HostName, prefs_.HostPort, prefs_.User}; }

void KeyringLink::Start(std::function<void()> ready)
{
    // Cleared so that, until the probe answers, StateText reports the asking text, also when Start
    // runs again after the setting is turned back on.
    inUse_ = false;
    reason_.clear();
    if (!prefs_.UseKeyring) {
        if (ready)
            ready();
        return;
    }
    keyring_.Probe([this, ready](std::string error) {
        if (!error.empty()) {
            reason_ = error;
            if (ready)
                ready();
            return;
        }
        inUse_ = true;
        settleCurrentPassword();
        moveSitePasswords(ready);
    });
}

// Passwords still in bookmarks.dat move into the keyring; the file is
// written again only when one did.
void KeyringLink::moveSitePasswords(std::function<void()> ready)
{
    sites::MovePasswordsToKeyring(sites_, keyring_, [this, ready](int moved, std::vector<std::string> failed) {
        if (moved > 0) {
            hooks_.saveSites();
            hooks_.log("Status : " + hooks_.text(TextPasswordsMoved) + " " + std::to_string(moved));
        }
        for (const std::string& line : failed)
            hooks_.log("Error : " + hooks_.text(TextPasswordStayed) + " " + line);
        if (ready)
            ready();
    });
}

// The current connection's password: an old one from the store moves into
// the keyring; none in the store is read from the keyring.
void KeyringLink::settleCurrentPassword()
{
    const sites::SiteAccount account = currentAccount();
    // Without a host or a user nothing is stored or read, and held_ keeps its value.
    if (account.host.empty() || account.user.empty())
        return;
    const std::string key = sites::KeyringKey(account);
    if (!prefs_.Passwd.empty()) {
        const std::string password = prefs_.Passwd;
        keyring_.Store(account, password, [this, key, password](std::string error) {
            // A failed Store leaves held_ false, so HoldsCurrentPassword is false and the password
            // is still written to the store at shutdown.
            held_ = error.empty();
            heldKey_ = key;
            heldPassword_ = password;
        });
        return;
    }
    keyring_.Read(account, [this, key](std::optional<std::string> password, std::string) {
        if (!password)
            return;
        // The user may have typed another one meanwhile: that one stays.
        if (prefs_.Passwd.empty() && sites::KeyringKey(currentAccount()) == key)
            prefs_.Passwd = *password;
        held_ = true;
        heldKey_ = key;
        heldPassword_ = *password;
    });
}

bool KeyringLink::HoldsCurrentPassword() const
{
    // Example: the keyring held the password read at start, then the user typed a new Passwd;
    // heldPassword_ no longer matches, so this is false and the new one is written to the store.
    return inUse_ && held_ && heldKey_ == sites::KeyringKey(currentAccount()) && heldPassword_ == prefs_.Passwd;
}

std::string KeyringLink::StateText() const
{
    if (!prefs_.UseKeyring)
        return hooks_.text(TextKeyringOff);
    if (inUse_)
        return hooks_.text(TextKeyringInUse);
    if (reason_.empty())
        return hooks_.text(TextKeyringAsking);
    return hooks_.text(TextNoKeyring) + " " + reason_;
}

void KeyringLink::PasswordFor(const sites::TBookmark& site, std::function<void(std::string password)> then)
{
    // A filled field, a keyring not in use or an empty user: the decoded field password goes to
    // `then` at once, before this method returns.
    if (!site.Password.empty() || !inUse_ || site.User.empty())
        return then(sites::DecodePassword(site.Password.str()));
    keyring_.Read(sites::AccountOf(site), [then](std::optional<std::string> password, std::string) {
        then(password.value_or(""));
    });
}

void KeyringLink::SwitchOff(std::function<void(int restored)> done)
{
    auto finish = [this, done](int restored, std::vector<std::string> failed) {
        inUse_ = false;
        held_ = false;
        hooks_.saveSites();
        if (restored > 0)
            hooks_.log("Status : " + hooks_.text(TextPasswordsBack) + " " + std::to_string(restored));
        for (const std::string& line : failed)
            hooks_.log("Error : " + hooks_.text(TextPasswordNotBack) + " " + line);
        if (done)
            done(restored);
    };
    // With the keyring not in use, finish still runs with zero, so the sites are saved, the state
    // is cleared and done(0) is called.
    if (!inUse_)
        return finish(0, {});
    sites::TakePasswordsFromKeyring(sites_, keyring_, finish);
}

}  // namespace shell
