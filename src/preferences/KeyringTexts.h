#pragma once
// Language texts of the keyring: log lines, the settings' state line and the
// question when it is turned off; the settings dialog shows two of them.
namespace preferences {

enum KeyringText {
    TextPasswordsMoved = 4500,   // "Site passwords moved into the desktop's keyring:" + count
    TextPasswordStayed = 4501,   // "A site password stayed in bookmarks.dat:" + site and reason
    TextUseKeyring = 4502,       // the settings' check box
    TextKeyringInUse = 4503,
    TextNoKeyring = 4504,        // + reason
    TextKeyringOff = 4505,
    TextKeyringAsking = 4506,
    TextWriteBackQuestion = 4507,
    TextPasswordsBack = 4508,    // + count
    TextPasswordNotBack = 4509,  // + site and reason
};

}  // namespace preferences
