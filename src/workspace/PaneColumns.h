#pragma once
// Where the columns of a pane's row are drawn: which columns fit the list's
// width, and at which x each one starts or ends. Pure arithmetic, so the
// thresholds can be tested without a window.
#include <QtGlobal>

namespace workspace {

enum class ColumnAnchor {
    Start,  // the text starts at x
    End,    // the text ends at x (right-aligned)
};

struct ColumnPlace {
    bool shown = false;
    int x = 0;
    ColumnAnchor anchor = ColumnAnchor::Start;
    bool operator==(const ColumnPlace&) const = default;
};

enum class ListingStyle { Unix, Windows };

struct PaneColumnsInput {
    bool remotePane = false;
    ListingStyle style = ListingStyle::Unix;  // remote pane only
    int nameWidth = 0;                        // LocalNameWidth or RemoteNameWidth
    int listWidth = 0;                        // W
    bool descriptionsShown = false;           // remote pane only
    int scrollPosition = 0;                   // the remote pane's horizontal scroll bar
};

struct PaneColumnsLayout {
    int iconX = 0;
    int nameX = 0;
    ColumnPlace size;
    ColumnPlace date;
    ColumnPlace rights;
    ColumnPlace description;
    bool operator==(const PaneColumnsLayout&) const = default;
};

// The shift of every column in the remote pane while descriptions are shown:
// ten pixels per step of the scroll bar, fifteen in a list narrower than 200.
int DescriptionShift(int scrollPosition, int listWidth);

PaneColumnsLayout LayOutPaneColumns(const PaneColumnsInput& in);

}  // namespace workspace
