#pragma once
// One entry of a file pane. The entry is kept as a record so that no field can
// run into another; the classic fixed-column text line is produced from it
// where a text line is wanted (display, saving, old callers).
#include <string>
#include <string_view>

namespace kiv {

// Panes: 1 is the local pane, 2 the remote pane.
enum PaneSide : int { LocalPane = 1, RemotePane = 2 };

// Listing styles of a server (g_SystemType).
enum SystemType : int { UnixSystem = 1, WindowsSystem = 2 };

struct PaneItem {
    std::string name;         // as listed; a UNIX link keeps " -> target"
    std::string size;         // as listed: decimal bytes or <DIR>
    std::string date;         // as listed
    std::string rights;       // UNIX: first 10 characters of the line
    std::string description;  // from an index file; empty when none
    int kind = 1;             // FileKind: 0 directory, 1..13 files
};

// Columns of the fixed-column text (1-based, as the text is counted).
namespace PaneColumns {
inline constexpr size_t NameEnd = 161;         // name padded to this length
inline constexpr size_t SizeEnd = 181;         // size written at 162, padded to 181
inline constexpr size_t DateEnd = 211;         // date written at 182, padded to 211
inline constexpr size_t DescriptionPad = 231;  // description written at 232
// Characters each column reader sees of its own field.
inline constexpr size_t NameRead = 159;         // positions 1..159
inline constexpr size_t SizeRead = 18;          // positions 162..179
inline constexpr size_t DateRead = 28;          // positions 182..209
inline constexpr size_t RightsRead = 17;        // positions 212..228
inline constexpr size_t DescriptionRead = 253;  // positions 232..484
}  // namespace PaneColumns

// The fixed-column text of an entry. Every field is cut to what its column can
// show, so a long name never spills into the size, date or rights columns.
std::string PaneItemText(const PaneItem& item);

// Reads a fixed-column text line back by its columns (each trimmed).
PaneItem ReadPaneItemText(std::string_view text, int kind);

// Column readings of an entry: the field trimmed, except the name, which is
// given exactly as listed, blanks included. Longer fields are given whole
// (the name acted on is always the whole listed name).
std::string PaneItemRawName(const PaneItem& item);
std::string PaneItemSize(const PaneItem& item);
std::string PaneItemDate(const PaneItem& item);
std::string PaneItemRights(const PaneItem& item);
std::string PaneItemDescription(const PaneItem& item);

// The name the rest of the program uses: in the remote pane of a UNIX-style
// listing a link's own name (the text before "->", trimmed); in the local pane
// the file's name exactly as the file system has it.
std::string PaneItemName(const PaneItem& item, int pane, int systemType);

// True when a remote entry is a link: UNIX style and listed as a link ('l' in
// its rights). The one rule for links everywhere: naming, entering, the icon.
bool IsLinkEntry(const PaneItem& item, int systemType);

// The text before " -> " of a link's name text (the name's own blanks kept);
// the whole name otherwise.
std::string LinkOwnName(std::string_view nameText);

// A listed name is only data from the server. True when it can safely be used
// as one component of a local path: not empty, not "." or "..", and without
// '/', '\' or NUL.
bool IsPlainEntryName(std::string_view name);

}  // namespace kiv
