/*
 * Makes a byte string printable on one line: backslash and the common whitespace controls become
 * two-character escapes, other control bytes become hex escapes.
 */
#include "platform/EscapeText.h"

namespace platform {

std::string EscapeControlBytes(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '\t': out += "\\t"; continue;
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        default: break;
        }
        // Bytes 0x00-0x1F and DEL become "\x" plus two hex digits (0x1B gives "\x1B"); bytes from
        // 0x80 up pass unchanged, so UTF-8 text stays intact.
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
