#pragma once
// What one language library consists of: its name, a line of information, the
// character set its texts are written in, and the catalogue of texts by number.
// LanguageExports.cpp serves the six exported functions from it.
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace languages {

struct Text {
    std::int32_t number;
    const char* text;
};

// The key that opens one of the main window's top-level menus.
struct MenuKey {
    std::int32_t number;
    std::uint16_t shortcut;
};

struct LanguagePack {
    const char* languageName;
    const char* info;
    std::uint8_t charSet;  // Windows font character set, 0 = ANSI (CP1252)
    const Text* texts;     // ordered by number
    std::size_t textCount;
    const MenuKey* menuKeys;
    std::size_t menuKeyCount;
};

// Defined once in every language library.
extern const LanguagePack kLanguagePack;

// The exports look texts up by binary search, so a catalogue must be in
// strictly ascending order; this also rules out a number given twice.
template <std::size_t N>
constexpr bool IsStrictlyAscending(const Text (&texts)[N])
{
    for (std::size_t i = 1; i < N; ++i)
        if (texts[i - 1].number >= texts[i].number)
            return false;
    return true;
}

// Shortcut values: a Windows key code plus modifier bits.
constexpr std::uint16_t NoKey = 0;
constexpr std::uint16_t Alt(char letter) { return static_cast<std::uint16_t>(32768 + letter); }

}  // namespace languages
