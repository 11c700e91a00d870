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

}  // namespace engine
