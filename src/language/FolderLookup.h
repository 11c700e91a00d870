#pragma once
// Names the program spells in a fixed way ("English.dll") must be found in a
// folder whatever letter case the file on disk has.
#include <string>

namespace language {

// Joins a folder and a name with exactly one separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// The name of the entry in `folder` that equals `name` ignoring letter case;
// the exact spelling wins when it exists. Empty when there is none.
std::string FindNameIgnoringCase(const std::string& folder, const std::string& name);

// True when both names are equal ignoring letter case (UTF-8 aware).
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace language
