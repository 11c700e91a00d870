#pragma once
// The remote pane written out as aligned text columns: name, size (the word
// for a folder in place of a folder's size), date, rights for UNIX-style
// listings, and the description while descriptions are shown.
#include "listings/PaneModel.h"

#include <string>

namespace workspace {

struct SaveListingOptions {
    int systemType = 1;            // 1 UNIX (with the rights column), 2 Windows
    bool descriptions = false;     // descriptions are shown
    std::string folderWord;        // the size column of a folder
};

// The whole file: one line per entry in pane order, each ended by CR LF.
std::string SaveListingText(const kiv::PaneModel& pane, const SaveListingOptions& options);

}  // namespace workspace
