#pragma once
// The six C functions a language library exports, as the loader calls them.
// Both sides include this header so the signatures cannot drift apart.
#include <cstdint>

namespace language {

inline constexpr std::int32_t kLanguageLibraryVersion = 2;

// Buffer sizes the loader hands to the library. A library writes a
// NUL-terminated string; the loader never reads more than kMaxTextLength
// characters of it, whatever the library wrote.
inline constexpr int kNameBufferSize = 256;    // DLLGetLanguage, DLLGetInfo
inline constexpr int kStringBufferSize = 260;  // DLLGetString
inline constexpr int kMaxTextLength = 256;

// Shortcut values returned by DLLGetKey: a key code plus modifier bits.
inline constexpr std::uint16_t kShortcutShift = 8192;
inline constexpr std::uint16_t kShortcutCtrl = 16384;
inline constexpr std::uint16_t kShortcutAlt = 32768;

}  // namespace language

extern "C" {
using DLLGetVersionFn = std::int32_t (*)();
using DLLGetLanguageFn = void (*)(char* buffer);
using DLLGetInfoFn = void (*)(char* buffer);
using DLLGetStringFn = void (*)(std::int32_t number, char* buffer);
using DLLGetCharSetFn = std::uint8_t (*)();
using DLLGetKeyFn = std::uint16_t (*)(std::int32_t number);
}
