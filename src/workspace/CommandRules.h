#pragma once
// Which of the main window's commands are enabled in which state, and the
// keys that run them. Pure tables: the window applies them, tests read them.
#include <QKeySequence>

#include <bitset>
#include <vector>

namespace workspace {

enum class Command {
    Connect, Disconnect, Url, Exit,
    Download, Upload, Abort, Refresh, ViewAsText, Edit, Delete, Rename, Attributes, MkDir,
    Execute, DirInfo, SaveDirList,
    SiteManager, Skins, Language, Filters, Preferences,
    TransferKey,  // F5: download in the remote pane, upload in the local pane
    UserCommand1, UserCommand2, UserCommand3, UserCommand4, UserCommand5, UserCommand6, UserCommand7,
    UserCommand8, UserCommand9,
    Count
};
inline constexpr int CommandCount = static_cast<int>(Command::Count);
using CommandSet = std::bitset<CommandCount>;

// The active pane: the log list (0), the local (1) or the remote pane (2).
struct CommandState {
    int activePane = 1;
    bool connected = false;
    int status = 0;      // the engine's operation code; 0 idle, 14 download, 15 upload
    int systemType = 1;  // 2: Windows listing style
};

// The commands the state table switches, enabled for `s`. Commands the table
// does not switch (View as Text, DirInfo, the user commands, Exit and the
// settings items) are not in the result; see AlwaysEnabled.
CommandSet SwitchedCommandsEnabled(const CommandState& s);
// Commands that stay enabled in every state (they check the state themselves).
bool AlwaysEnabled(Command c);

// The shortcut table in its declaration order: where two enabled commands
// share a key, the first one runs.
struct CommandKey {
    Command command;
    QKeySequence key;
};
const std::vector<CommandKey>& CommandKeys();

// The command a key runs in state `enabled`, or Count when none.
Command CommandForKey(const QKeySequence& key, const CommandSet& enabled);

}  // namespace workspace
