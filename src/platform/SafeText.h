#pragma once
// Text a server chose (file names, folder names, replies) on its way to a
// terminal, the log pane or session.log. Bytes that would steer a terminal
// (escape sequences, BEL, backspace, the 8-bit CSI), shift tab-separated
// columns or turn a line around (bidirectional controls) are written as
// visible escapes; valid UTF-8 text passes unchanged.
#include <string>
#include <string_view>

namespace platform {

// Every byte below 0x20 (\t, \n, \r by their letters, the rest as \xNN),
// 0x7F, the C1 controls as UTF-8 encodes them (C2 80 to C2 9F, as
// \xc2\xNN), the bidirectional controls U+202A-U+202E and U+2066-U+2069
// (as \u202a ...), every byte that is not part of valid UTF-8 (\xNN), and
// the backslash itself (\\), so that the escapes cannot be mistaken.
std::string EscapeForDisplay(std::string_view text);

// The same for the control characters only: bytes outside valid UTF-8 and
// backslashes stay as they are. For lines that mix a server's words with the
// program's own texts, which may come in an 8-bit code page.
std::string EscapeControlCharacters(std::string_view text);

// Controls and bytes outside valid UTF-8, backslashes unchanged: for lines
// whose server-chosen parts were escaped already, on their way to a terminal.
std::string EscapeForTerminal(std::string_view text);

}  // namespace platform
