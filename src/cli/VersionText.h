#pragma once
#include <string>

namespace cli {

// --version: the program's version, then one line per library in use, with
// the version it runs with (and, where it differs, the one it was built with).
std::string VersionText();

}  // namespace cli
