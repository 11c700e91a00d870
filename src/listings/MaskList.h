#pragma once
// Name masks ("*.txt", "readme.?", "*.") and mask lists ("*.txt;*.text;readme"),
// and the file kinds that pick an entry's icon.
#include <string_view>

namespace kiv {

// File kinds of pane entries: 0 is a directory, 1 to 13 classify files.
enum FileKind : int {
    fkDirectory = 0,
    fkOther = 1,
    fkArchive = 2,
    fkAudio = 3,
    fkText = 4,
    fkWebPage = 5,
    fkImage = 6,
    fkProgram = 7,
    fkBatch = 8,
    fkStreaming = 9,
    fkPortableDocument = 10,
    fkWordDocument = 11,
    fkSpreadsheet = 12,
    fkAnimation = 13,
};

// A UNIX link whose lower-cased name text (with "->" and target) matches this
// is listed as a file; every other link is taken for a directory.
inline constexpr std::string_view LinkFileMask = "*.txt;readme.*;ls-lr.*;*.gz;*.z;*.zip;*.htm?";

// One mask: '*' any run, '?' any one byte, a-z regardless of case. "*." also
// matches a name without any '.'.
bool MatchesMask(std::string_view name, std::string_view mask);

// A list of masks separated by ';' or ','; true when any of them matches.
bool MatchesMaskList(std::string_view name, std::string_view masks);

// Kind of a file by its name (lower-cased first); the last matching row wins.
int FileKindOf(std::string_view name);

}  // namespace kiv
