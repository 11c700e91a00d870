#pragma once
// Turning the program's 8-bit texts into screen text. Language texts are in the
// Windows code page of their library's character set; file names are UTF-8 on
// this platform, but servers and old disks still hand out 8-bit names.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The iconv name of the code page of a Windows font character set number
// (0 ANSI -> CP1252, 204 Russian -> CP1251, ...); CP1252 for numbers without one.
const char* codePageOfCharSet(std::uint8_t charSet);

// Decodes a text in the code page of `charSet`. Bytes the code page leaves
// undefined are kept as the characters of the same number (as Windows does).
QString decodeCharSetText(const std::string& text, std::uint8_t charSet);

// Decodes a remote or local file name: UTF-8 where the bytes are UTF-8, each
// other byte as CP1252.
QString decodeFileName(const std::string& name);

// Length of the valid UTF-8 sequence starting at `i` (1 for ASCII), or 0
// when the bytes there are not UTF-8 (stray continuation bytes, overlong
// forms, surrogates, values past U+10FFFF, a cut-off end).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i);

// True when every byte of the text belongs to a valid UTF-8 sequence.
bool isUtf8(const std::string& text);

// A remote name as the name of a local file, which is UTF-8 here: a UTF-8
// name stays as it is; other bytes are read as CP1252, as they are shown.
std::string localFileNameOf(const std::string& remoteName);

// The CP1252 bytes of a UTF-8 text; nothing when a character has none there.
std::optional<std::string> cp1252BytesOf(const std::string& utf8);

}  // namespace platform
