#pragma once
// Turning the program's 8-bit texts into screen text. Language texts are in the
// Windows code page of their library's character set; file names are UTF-8 on
// this platform, but servers and old disks still hand out 8-bit names.
#include <QString>
#include <cstdint>
#include <string>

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

}  // namespace platform
