#pragma once
// Turns the raw lines of a remote listing into pane entries: UNIX "ls -l"
// lines and the MS-DOS style lines of Windows servers.
#include "listings/PaneItem.h"
#include "listings/PaneModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace kiv {

// The remote filters ("Remote Dirs Mask", "Remote Files Mask").
struct RemoteMasks {
    std::string RemoteDirsMask = "*";
    std::string RemoteFilesMask = "*";
};

// 1-based position of the first character of the n-th blank-separated word
// (n from 0) in the line with its outer blanks removed; 0 when there is none.
size_t FieldStart(std::string_view line, int n);

// The fields of one UNIX line, read with the given column shift (1 when the
// listing has no group column).
struct UnixFields {
    std::string name;    // from the ninth word (eighth when shifted) to the end
    std::string size;
    std::string date;
    std::string rights;  // the first 10 characters
};
UnixFields ReadUnixFields(std::string_view line, int columnShift);

// 1 when the first line has no ninth word or its ninth word begins with "->".
int ColumnShiftOf(const std::vector<std::string>& lines);

// Entries in listing order: directories first, then files (unsorted).
std::vector<PaneItem> ParseUnixListing(const std::vector<std::string>& lines, const RemoteMasks& masks);
std::vector<PaneItem> ParseWindowsListing(const std::vector<std::string>& lines, const RemoteMasks& masks);
std::vector<PaneItem> ParseListing(const std::vector<std::string>& lines, int systemType,
                                   const RemoteMasks& masks);

// The entries of a completed listing in the given style, sorted as `sort`
// says. Touches nothing shared, so it may run beside the window.
PaneModel ParseRemotePane(const std::vector<std::string>& lines, int systemType, const RemoteMasks& masks,
                          SortSettings sort);

// The parsing core of a completed listing: rebuilds the remote pane from the
// raw lines in the given style, sorts it and returns RemoteNameWidth.
int FillRemotePane(PaneModel& remote, const std::vector<std::string>& lines, int systemType,
                   const RemoteMasks& masks, const TextWidthFunction& textWidth);

}  // namespace kiv
