#pragma once
// What a drag out of a pane carries, and what a drop onto a pane does. One
// builder and one check, so that drag-over and drop always agree and tests
// can ask the check directly.
#include <string>
#include <vector>

class QMimeData;

namespace workspace {

// Entries dragged from one of our panes: the process and the pane they left.
inline constexpr const char* PaneDragFormat = "application/x-kivftp-pane-entries";

// A drag of the selection of pane `side` (1 local, 2 remote). Local files
// also travel as a URI list, so other programs can take them.
QMimeData* MakePaneDrag(int side, const std::vector<std::string>& localPaths);

enum class DropAction {
    None,               // refused: nothing happens
    DownloadSelection,  // remote entries dropped on the local pane
    UploadSelection,    // local entries dropped on the remote pane
    UploadFiles,        // files from the desktop dropped on the remote pane
};

struct DropDecision {
    DropAction action = DropAction::None;
    std::vector<std::string> files;  // UploadFiles: the local paths
};

// Onto pane `targetSide`. Entries of another running KivFTP, a drop back onto
// the pane it came from, a URI list naming anything but existing local files
// (folders, web addresses) are all refused as a whole.
DropDecision DecideDrop(const QMimeData& data, int targetSide);

}  // namespace workspace
