#pragma once
// The attribute string behind the permissions dialog and what its answer does
// to each selected entry: UNIX permission letters for the remote pane, the
// Read-only, Archive, Hidden and System bits for the local pane.
//
// The string: character 1 "l" local or "r" remote, character 2 "s" one entry
// or "m" several, then one character per box: "x" set, "-" clear, "?" mixed
// (left as each entry has it). Local: Read-only, Archive, Hidden, System.
// Remote: owner read, write, execute, group the same, others the same.
#include <string>
#include <vector>

namespace workspace {

// Local attribute bits.
inline constexpr int AttrReadOnly = 1, AttrHidden = 2, AttrSystem = 4, AttrArchive = 32;

// The remote string for the selected entries' rights texts (as -rwxr-x---).
std::string RemoteAttrString(const std::vector<std::string>& rights);
// The three octal digits an entry gets: its own letters where the string says
// "?", the string's choice elsewhere. Rights shorter than ten characters
// start from rwxrwxrwx.
std::string NewOctalPermissions(const std::string& attr, const std::string& rights);
// The steps that apply the string to the selection, in the order the step
// queue will run them: one "CMD SITE CHMOD nnn name" per entry in reverse
// list order, then "LIST".
std::vector<std::string> ChmodSteps(const std::string& attr, const std::vector<std::string>& names,
                                    const std::vector<std::string>& rights);

// The local string for the selected entries' attribute numbers.
std::string LocalAttrString(const std::vector<int>& attributes);
// The new attribute number of an entry (bits other than the four are dropped).
int NewLocalAttributes(const std::string& attr, int old);

// Octal digits of nine letters (rwxr-x--- → 750), and back.
std::string OctalOfLetters(const std::string& nine);
std::string LettersOfOctal(const std::string& octal);

}  // namespace workspace
