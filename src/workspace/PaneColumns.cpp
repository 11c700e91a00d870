/*
 * Works out where a file pane draws its icon, name and data columns from the list width, the
 * widest name, the listing style and the scroll position. The local pane, and the remote pane
 * without descriptions, anchor their columns to the list's right edge and drop columns until the
 * names fit. With descriptions, every column is placed after the name column and moved left by the
 * horizontal scroll. A column that no branch sets keeps the layout's default place.
 */
#include "workspace/PaneColumns.h"

namespace workspace {
namespace {

// The name text starts this many pixels right of the icon's x.
constexpr int IconWidth = 20;

// EndingAt places a column by its right edge, so its text is right-aligned; StartingAt places it
// by its left edge.
ColumnPlace EndingAt(int x) { return {true, x, ColumnAnchor::End}; }
ColumnPlace StartingAt(int x) { return {true, x, ColumnAnchor::Start}; }

// Size at the right, date before it when there is room.
void LocalColumns(const PaneColumnsInput& in, PaneColumnsLayout& out)
{
    const int w = in.listWidth;
    // At width 400, a name width of 200 passes the first test (375 < 400), so size ends at 290 and
    // date at 370. A name width of 250 gets only size, at 370. A name width of 330 gets no data
    // columns.
    if (in.nameWidth + 175 < w) {
        out.size = EndingAt(w - 110);
        out.date = EndingAt(w - 30);
    } else if (in.nameWidth + 80 < w) {
        out.size = EndingAt(w - 30);
    }
}

// Columns anchored to the list's right edge; the widest set that fits.
void RemoteColumns(const PaneColumnsInput& in, PaneColumnsLayout& out)
{
    const int w = in.listWidth;
    const bool unix = in.style == ListingStyle::Unix;
    // Only Unix listings get the rights column, and only in the widest tier. At width 500 with a
    // name width of 200, size ends at 310, date at 390 and rights starts at 400. Non-Unix listings
    // get the same places in the top two tiers.
    if (in.nameWidth + 240 < w) {
        if (unix) {
            out.size = EndingAt(w - 190);
            out.date = EndingAt(w - 110);
            out.rights = StartingAt(w - 100);
        } else {
            out.size = EndingAt(w - 130);
            out.date = EndingAt(w - 30);
        }
    } else if (in.nameWidth + 180 < w) {
        if (unix) {
            out.size = EndingAt(w - 110);
            out.date = EndingAt(w - 30);
        } else {
            out.size = EndingAt(w - 130);
            out.date = EndingAt(w - 30);
        }
    } else if (in.nameWidth + 80 < w) {
        out.size = EndingAt(w - 30);
    }
}

// Columns anchored to the name column, all shown, moved by the scroll bar.
void DescribedColumns(const PaneColumnsInput& in, PaneColumnsLayout& out)
{
    // Every column, the icon included, moves left by the shift, so a negative x starts left of the
    // visible list.
    const int s = DescriptionShift(in.scrollPosition, in.listWidth);
    const int n = in.nameWidth;
    out.iconX = -s;
    out.nameX = IconWidth - s;
    out.size = EndingAt(n + 180 - s);
    if (in.style == ListingStyle::Unix) {
        out.date = EndingAt(n + 260 - s);
        out.rights = StartingAt(n + 270 - s);
        out.description = StartingAt(n + 340 - s);
    } else {
        out.date = EndingAt(n + 280 - s);
        out.description = StartingAt(n + 290 - s);
    }
}

}  // namespace

int DescriptionShift(int scrollPosition, int listWidth)
{
    // Each scroll step moves 10 px, or 15 px in lists narrower than 200: position 3 at width 150
    // shifts by 45.
    return scrollPosition * (listWidth < 200 ? 15 : 10);
}

PaneColumnsLayout LayOutPaneColumns(const PaneColumnsInput& in)
{
    PaneColumnsLayout out;
    out.iconX = 0;
    out.nameX = IconWidth;
    // The icon and name places set just above hold for the right-anchored layouts;
    // DescribedColumns replaces them with scrolled ones.
    if (!in.remotePane)
        LocalColumns(in, out);
    else if (in.descriptionsShown)
        DescribedColumns(in, out);
    else
        RemoteColumns(in, out);
    return out;
}

}  // namespace workspace
