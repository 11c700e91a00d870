#pragma once
// Bytes from a server shown on one line of text: a log line or a console
// line. Control bytes would break the line or drive the terminal, so they are
// written as escapes; everything else, UTF-8 included, stays as it is.
#include <string>
#include <string_view>

namespace platform {

// "\t", "\r", "\n" for those three, "\xNN" (two upper-case hex digits) for the
// other bytes below 0x20 and for 0x7F, "\\" for a backslash, so an escaped
// text can be told from one that holds the escape's characters.
std::string EscapeControlBytes(std::string_view text);

}  // namespace platform
