#pragma once
// Turns the raw lines of a remote listing into pane entries: UNIX "ls -l"
// lines, the MS-DOS style lines of Windows servers, EPLF lines, and the fact
// lines of a machine-readable listing (MLSD).
//
// Every line is read by its own fields: the date of the line (month, day and
// time or year; an ISO date and time; an MS-DOS date and time) fixes where its
// size ends and its name begins. Only a line without any recognisable date
// falls back to the word counts of the listing's first line.
#include "listings/PaneItem.h"
#include "listings/PaneModel.h"

#include <optional>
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

// The reading of one UNIX line by its date: the size is the word before the
// date, the name the exact text after the time or year and its one blank
// (leading and trailing blanks belong to the name). Nothing when the line has
// no recognisable date followed by a name.
std::optional<UnixFields> ReadDatedUnixFields(std::string_view line);

// An EPLF line ("+" facts, a tab, the name). Nothing when the line is not one.
struct EplfEntry {
    UnixFields fields;
    bool isDir = false;
};
std::optional<EplfEntry> ReadEplfLine(std::string_view line);

// One MS-DOS line: date, time, <DIR> or size, name (any number of words).
struct DosFields {
    std::string name, size, date;
    bool isDir = false;
};
std::optional<DosFields> ReadDosLine(std::string_view line);

// One MLSD fact line ("fact=value;...; name"). Nothing for a line that is not
// one; `skip` is set for the entries of the folder itself and its parent.
struct MlsdEntry {
    UnixFields fields;  // name, size, date (local time, to the minute), rights
    bool isDir = false;
    bool isLink = false;
    bool skip = false;
};
std::optional<MlsdEntry> ReadMlsdLine(std::string_view line);

// Listing styles beyond the server's system type: MLSD facts.
inline constexpr int MlsdListing = 3;

// The entries of a listing and the lines that could not be read as entries.
struct ReadListingResult {
    std::vector<PaneItem> items;
    std::vector<std::string> unreadable;
};
ReadListingResult ReadListing(const std::vector<std::string>& lines, int style, const RemoteMasks& masks);

// Entries in listing order: directories first, then files (unsorted).
std::vector<PaneItem> ParseUnixListing(const std::vector<std::string>& lines, const RemoteMasks& masks);
std::vector<PaneItem> ParseWindowsListing(const std::vector<std::string>& lines, const RemoteMasks& masks);
std::vector<PaneItem> ParseListing(const std::vector<std::string>& lines, int systemType,
                                   const RemoteMasks& masks);

// The entries of a completed listing in the given style, sorted as `sort`
// says. Touches nothing shared, so it may run beside the window.
PaneModel ParseRemotePane(const std::vector<std::string>& lines, int systemType, const RemoteMasks& masks,
                          SortSettings sort);

// The same, keeping the lines that were not read (for the log).
struct ParsedRemotePane {
    PaneModel pane{RemotePane};
    std::vector<std::string> unreadable;
};
ParsedRemotePane ParseRemoteListing(const std::vector<std::string>& lines, int style, const RemoteMasks& masks,
                                    SortSettings sort);

// The parsing core of a completed listing: rebuilds the remote pane from the
// raw lines in the given style, sorts it and returns RemoteNameWidth.
int FillRemotePane(PaneModel& remote, const std::vector<std::string>& lines, int systemType,
                   const RemoteMasks& masks, const TextWidthFunction& textWidth);

}  // namespace kiv
