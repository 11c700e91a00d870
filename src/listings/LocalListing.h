#pragma once
// The local pane's listing: a folder of the local disk read into a pane model,
// with the date column in the packed DOS date-time form and the rights column
// holding the file attribute bits.
#include "listings/PaneModel.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kiv {

// Language text that introduces a folder the local pane could not read; the
// system's own words (LocalListingResult::error) follow it.
inline constexpr int TextCannotReadLocalFolder = 3600;

// File attribute bits as the rights column shows them.
enum FileAttribute : int {
    faReadOnly = 1,
    faHidden = 2,
    faSystem = 4,
    faDirectory = 16,
    faArchive = 32,
};

struct LocalListingResult {
    bool ok = false;
    std::string error;  // the system's words when the folder could not be read
};

// Rebuilds `pane` from `folder` (a trailing separator is optional): first the
// sub-folders (".." included, except at the root, which has no parent) that
// match `dirsMask`, then the other entries that match `filesMask`, then the
// pane's sort. Names are kept as the bytes the file system gives. A folder
// that cannot be read leaves the pane empty.
LocalListingResult ListLocalDir(const std::string& folder, std::string_view dirsMask,
                                std::string_view filesMask, PaneModel& pane);

// The packed DOS date-time (bits 0-4 seconds / 2, 5-10 minute, 11-15 hour,
// 16-20 day, 21-24 month, 25-31 years since 1980) of a moment, in local
// time. Empty for a moment the packed form cannot hold (before 1980, after 2107).
std::optional<std::uint32_t> DosDateTimeOf(std::time_t moment);

// "dd.mm.yy hh:mm" of a packed DOS date-time given as a decimal number;
// "n/a" stays "n/a", and so does any text that is not such a number.
std::string FormatDosDateTime(std::string_view text);

// Widest entry name in pixels as measured by the caller's text-width function
// (the list's font), at least 100, plus 30.
int LocalNameWidth(const PaneModel& pane, const TextWidthFunction& textWidth);

}  // namespace kiv
