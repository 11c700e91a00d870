#pragma once
// Named filters: a small library of mask lists kept in "filters.dat" in the
// application folder, one "name=masks" line each, in the order they were added.
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

struct NamedFilter {
    std::string name;   // everything before the first '='
    std::string masks;  // everything after it
    bool operator==(const NamedFilter&) const = default;
};

inline constexpr std::string_view FiltersFileName = "filters.dat";
// What the chooser offers when the library is missing or empty.
inline const NamedFilter AllFilesFilter{"All Files", "*"};

// The library's path in a folder given with or without its trailing separator.
std::string FiltersFilePath(const std::string& folder);

// Reads the lines of a library (ended by LF, CR LF or CR). Lines without '='
// or with NUL bytes are damage and are left out.
std::vector<NamedFilter> ParseFilters(std::string_view text);
// One "name=masks" line per filter, each ending in a line break.
std::string SerializeFilters(const std::vector<NamedFilter>& filters);

// A missing or unreadable file reads as an empty library.
std::vector<NamedFilter> LoadFilters(const std::string& path);
// Written beside the old file and renamed over it, readable by the user only.
// False when it could not be written; the old file is then unchanged.
bool SaveFilters(const std::string& path, const std::vector<NamedFilter>& filters);

// The chooser's entries: the library, or All Files alone when it is empty.
std::vector<NamedFilter> ChooserFilters(const std::string& path);

// Saving under a name: the masks of the last entry with exactly that name are
// replaced, or a new entry is appended. A name cannot hold '=' and neither
// part a line break (they would not read back), so those are left out.
void StoreNamedFilter(std::vector<NamedFilter>& filters, std::string_view name, std::string_view masks);

// Index of the first entry named exactly `name`, or -1.
int FindNamedFilter(const std::vector<NamedFilter>& filters, std::string_view name);

}  // namespace kiv
