#pragma once
// Every text number the program asks a language library for, by window.
// A library has to answer all of them; the language tests check both of ours.
#include <array>

namespace language {

struct TextRange {
    int first;
    int last;  // inclusive
    const char* usedBy;
};

inline constexpr std::array kTextRanges{
    TextRange{2, 2, "site manager caption"},
    TextRange{315, 315, "new folder"},
    TextRange{500, 519, "site manager"},
    TextRange{200, 204, "File menu"},
    TextRange{210, 225, "Command menu"},
    TextRange{230, 231, "Bookmarks menu"},
    TextRange{240, 243, "Settings menu"},
    TextRange{250, 254, "Help menu"},
    TextRange{280, 286, "transfer queue menu"},
    TextRange{290, 290, "Settings menu, filters"},
    TextRange{300, 332, "session engine"},
    TextRange{350, 359, "log, skin and local rename texts"},
    TextRange{361, 374, "log, start-up, confirmation and input-box texts"},
    TextRange{400, 415, "common words"},
    TextRange{450, 453, "pane sort menu"},
    TextRange{460, 461, "pane sort direction"},
    TextRange{520, 526, "select by mask"},
    TextRange{550, 559, "resume dialog"},
    TextRange{600, 610, "toolbar"},
    TextRange{700, 700, "settings dialog"},
    TextRange{710, 724, "settings: main and confirmation pages"},
    TextRange{730, 730, "settings: Apply"},
    TextRange{740, 740, "settings: Close"},
    TextRange{750, 750, "settings: skins page"},
    TextRange{760, 761, "settings: language page"},
    TextRange{770, 770, "settings: skin preview hint"},
    TextRange{780, 783, "settings: proxy page"},
    TextRange{790, 797, "settings: filter page and chooser"},
    TextRange{1700, 1704, "settings: user commands page"},
    TextRange{1710, 1714, "settings: transfer page"},
    TextRange{800, 813, "permissions dialog"},
    TextRange{900, 908, "folder information"},
    TextRange{950, 950, "browser window"},
    TextRange{1000, 1005, "delete, transfer and viewer texts"},
    TextRange{4103, 4104, "settings: reply time-out"},
    TextRange{4250, 4263, "connection failures, lost connections and failure reports"},
    TextRange{4300, 4302, "remote listings: lines not read"},
    TextRange{4500, 4509, "the desktop's keyring: log lines, settings, question"},
};

// The five top-level menus of the main window; their captions come from these
// numbers and the keys that open them from DLLGetKey with the same numbers.
inline constexpr std::array kMenuTextNumbers{200, 210, 230, 240, 250};

}  // namespace language
