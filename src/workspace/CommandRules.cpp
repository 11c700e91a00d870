/*
 * Decides which main-window commands are enabled from the active pane, the connection and the
 * engine status, and maps shortcut keys to commands. SwitchedCommandsEnabled builds a bitset
 * indexed by Command. CommandForKey then scans the ordered key table and returns the first entry
 * whose key matches and whose command is in that set, so the set passed in chooses between
 * commands sharing a key. AlwaysEnabled names the commands the caller keeps on whatever the state.
 */
#include "workspace/CommandRules.h"

#include <initializer_list>

namespace workspace {
namespace {

using C = Command;

// Each bit sits at the command's underlying value; passing Count would make bitset::set throw
// std::out_of_range, since Count is one past the last bit.
CommandSet setOf(std::initializer_list<Command> commands)
{
    CommandSet s;
    for (Command c : commands)
        s.set(static_cast<std::size_t>(c));
    return s;
}

constexpr int DownloadRunning = 14;
constexpr int UploadRunning = 15;
constexpr int WindowsListing = 2;

}  // namespace

// Url (Ctrl+U) is offered while connected and idle too: the session asks
// before it leaves its server.
CommandSet SwitchedCommandsEnabled(const CommandState& s)
{
    // Any non-zero status counts as busy, but only 14 and 15 count as a transfer, which is what
    // keeps Upload or Download (and so F5) enabled while busy.
    const bool busy = s.status != 0;
    const bool transfer = s.status == DownloadRunning || s.status == UploadRunning;
    CommandSet on;
    switch (s.activePane) {
    case 0:  // the log list
        if (busy)
            on |= setOf({C::Abort});
        // The log list always offers exactly one of Connect and Disconnect, adds Abort while busy
        // and Url while idle.
        on |= setOf({s.connected ? C::Disconnect : C::Connect});
        if (!busy)
            on |= setOf({C::Url});
        break;
    case 1:  // the local pane
        // Connected and busy, the local pane keeps its file operations and gains Abort, keeps
        // Upload only during a transfer, and drops Disconnect and Url.
        if (s.connected && !busy)
            on = setOf({C::Disconnect, C::Upload, C::Edit, C::Delete, C::Rename, C::Attributes, C::MkDir, C::Refresh,
                        C::Url});
        else if (s.connected)
            on = setOf({C::Abort, C::Edit, C::Delete, C::Rename, C::Attributes, C::MkDir, C::Refresh}) |
                 (transfer ? setOf({C::Upload}) : CommandSet());
        else
            on = setOf({C::Connect, C::Edit, C::Delete, C::Rename, C::Attributes, C::MkDir, C::Refresh, C::Url});
        break;
    default:  // the remote pane
        if (s.connected && !busy) {
            on = setOf({C::Disconnect, C::Download, C::Edit, C::Delete, C::Rename, C::MkDir, C::Execute, C::Refresh,
                        C::SaveDirList, C::Url});
            // Attributes is left out when the listing style is the Windows one (systemType 2).
            if (s.systemType != WindowsListing)
                on |= setOf({C::Attributes});
        } else if (s.connected) {
            // While the session is busy the remote pane offers Abort, Download only during a
            // transfer, and SaveDirList only while the status is the download code 14.
            on = setOf({C::Abort});
            if (transfer)
                on |= setOf({C::Download});
            if (s.status == DownloadRunning)
                on |= setOf({C::SaveDirList});
        } else {
            // Disconnected, the remote pane offers only Connect and Url.
            on = setOf({C::Connect, C::Url});
        }
        break;
    }
    // F5 follows whichever of its two commands the active pane offers.
    if (on.test(static_cast<std::size_t>(C::Download)) || on.test(static_cast<std::size_t>(C::Upload)))
        on.set(static_cast<std::size_t>(C::TransferKey));
    return on;
}

bool AlwaysEnabled(Command c)
{
    switch (c) {
    // SwitchedCommandsEnabled never sets any of these commands; the user commands appear in
    // neither place.
    case C::Exit: case C::ViewAsText: case C::DirInfo: case C::SiteManager: case C::Skins: case C::Language:
    case C::Filters: case C::Preferences:
        return true;
    default:
        return false;
    }
}

const std::vector<CommandKey>& CommandKeys()
{
    // The function-local static is built once, on first use, and every later call gets the same
    // vector. Entry order decides shared keys: Abort comes before Attributes for Ctrl+A, and
    // SiteManager has two keys.
    static const std::vector<CommandKey> keys = {
        {C::TransferKey, QKeySequence(Qt::Key_F5)},
        {C::Edit, QKeySequence(Qt::Key_F4)},
        {C::Rename, QKeySequence(Qt::Key_F6)},
        // Ctrl+A stops a running transfer from either pane; only an idle
        // session hands it to Attributes.
        {C::Abort, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {C::Attributes, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {C::MkDir, QKeySequence(Qt::Key_F7)},
        {C::Execute, QKeySequence(Qt::ALT | Qt::Key_X)},
        {C::Connect, QKeySequence(Qt::Key_F1)},
        {C::Disconnect, QKeySequence(Qt::Key_F10)},
        {C::SiteManager, QKeySequence(Qt::Key_F2)},
        {C::SiteManager, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {C::Refresh, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {C::Skins, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {C::Language, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {C::Preferences, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {C::Filters, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {C::UserCommand1, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {C::UserCommand2, QKeySequence(Qt::CTRL | Qt::Key_2)},
        {C::UserCommand3, QKeySequence(Qt::CTRL | Qt::Key_3)},
        {C::UserCommand4, QKeySequence(Qt::CTRL | Qt::Key_4)},
        {C::UserCommand5, QKeySequence(Qt::CTRL | Qt::Key_5)},
        {C::UserCommand6, QKeySequence(Qt::CTRL | Qt::Key_6)},
        {C::UserCommand7, QKeySequence(Qt::CTRL | Qt::Key_7)},
        {C::UserCommand8, QKeySequence(Qt::CTRL | Qt::Key_8)},
        {C::UserCommand9, QKeySequence(Qt::CTRL | Qt::Key_9)},
        {C::ViewAsText, QKeySequence(Qt::Key_F3)},
        {C::DirInfo, QKeySequence(Qt::Key_F8)},
        {C::Url, QKeySequence(Qt::CTRL | Qt::Key_U)},
        {C::Exit, QKeySequence(Qt::ALT | Qt::Key_F4)},
    };
    return keys;
}

Command CommandForKey(const QKeySequence& key, const CommandSet& enabled)
{
    // A linear scan in table order. Ctrl+A in the local pane while connected and busy, where Abort
    // and Attributes are both enabled, gives Abort. When only Attributes is enabled, the scan
    // falls through to Attributes.
    for (const CommandKey& k : CommandKeys())
        if (k.key == key && enabled.test(static_cast<std::size_t>(k.command)))
            return k.command;
    // Count means no enabled command owns the key, and that includes keys absent from the table.
    return C::Count;
}

}  // namespace workspace
