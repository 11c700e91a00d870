#pragma once
// Fills a pane with a local folder's entries: ".." first unless at the root,
// then folders and files as the folder lists them, sorted by the pane's rules.
#include <string>

namespace kiv {
class PaneModel;
}

namespace workspace {

// False when the folder cannot be read; the pane is then empty.
bool ListLocalFolder(const std::string& folder, kiv::PaneModel& pane);

}  // namespace workspace
