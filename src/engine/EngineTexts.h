#pragma once
// Texts by number. They come from the loaded language library, which lives
// above the engine; the program hands in a lookup over it. Until one is given
// the engine uses PlaceholderTexts, plain English wordings of the numbers it
// asks for.
#include <functional>
#include <string>

namespace engine {

using TextLookup = std::function<std::string(int number)>;

// The program title, text number 1, which never comes from a library.
inline constexpr const char* ProgramTitle = "KivFTP 1.0";

std::string PlaceholderText(int number);

// The delete questions name what they delete.
inline constexpr int TextDeleteOneRemote = 4200;   // %s: the name
inline constexpr int TextDeleteManyRemote = 4201;  // %s: how many; the names follow
inline constexpr int TextDeleteOneLocal = 4202;
inline constexpr int TextDeleteManyLocal = 4203;
inline constexpr int TextDeleteAndMore = 4204;     // %s: how many more names
// A folder the server would not change to.
inline constexpr int TextFolderRefused = 4205;     // %s: folder, %s: the server's words

}  // namespace engine
