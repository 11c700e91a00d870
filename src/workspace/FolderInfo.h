#pragma once
// What the folder information window counts in one pane: folders (".."
// included), files and their bytes, for all entries and for the selection.
#include "listings/PaneModel.h"

#include <cstdint>
#include <functional>
#include <string>

namespace workspace {

struct FolderCounts {
    int folders = 0, files = 0;
    std::int64_t bytes = 0;
    int selFolders = 0, selFiles = 0;
    std::int64_t selBytes = 0;
};

FolderCounts CountPane(const kiv::PaneModel& pane);

// Bytes as shown: below 1000000 in bytes, below 100000000 in whole
// kilobytes, otherwise in whole megabytes; `text` gives the unit words
// (413, 414, 415).
std::string SizeText(std::int64_t bytes, const std::function<std::string(int)>& text);

}  // namespace workspace
