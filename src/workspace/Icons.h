#pragma once
// The small pictures of the panes and the transfer queue, 16 x 16 each, drawn
// once on first use and kept for the rest of the run.
#include <QPixmap>

namespace workspace {

// Pane icons: 0 is the link mark drawn over an entry's icon, k + 1 the icon of
// file kind k (1 folder, 2 other file, 3 archive, ... 14 animation).
inline constexpr int PaneIconCount = 15;
inline constexpr int PaneLinkOverlay = 0;
inline constexpr int PaneIconOfKind(int kind) { return kind + 1; }

// Queue icons: downloads waiting, resuming, running; uploads the same.
enum QueueIconIndex : int {
    QueueDownloadWaiting = 0,
    QueueDownloadResuming = 1,
    QueueDownloadRunning = 2,
    QueueUploadWaiting = 3,
    QueueUploadResuming = 4,
    QueueUploadRunning = 5,
};
inline constexpr int QueueIconCount = 6;

inline constexpr int IconSize = 16;

// An index outside the set gives an empty pixmap. Needs the GUI application.
const QPixmap& PaneIcon(int index);
const QPixmap& QueueIcon(int index);

// The queue icon of an item kind ('d', 'D', 'u', 'U') and its resume mark.
int QueueIconIndexOf(char kind, bool resumed);

}  // namespace workspace
