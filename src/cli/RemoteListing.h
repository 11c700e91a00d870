#pragma once
// The console's listing: the remote pane as the program shows it, one entry
// per line.
#include "engine/Session.h"
#include "listings/PaneModel.h"

#include <optional>
#include <string>

namespace cli {

// "unix" gives 1, "windows" 2 (any case); anything else nothing.
std::optional<int> ParseSystemType(const std::string& text);

// One line per entry in the pane's order: name, size, date, rights and kind
// separated by one tab; a link shows its own name.
std::string RemotePaneText(const kiv::PaneModel& pane);

// Why the listing after login does not show the folder of the address: the
// server did not enter that folder (it then lists the one it is in), or the
// listing broke off. Nothing when it is the whole listing of that folder.
std::optional<std::string> ListingProblem(const engine::Session& session, const std::string& requestedPath,
                                          const std::string& lastResponse);

}  // namespace cli
