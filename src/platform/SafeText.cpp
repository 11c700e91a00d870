/*
 * One loop, Escape, serves all three entry points; they differ only in whether bytes outside valid
 * UTF-8 become \xNN and whether a backslash is doubled. ASCII is handled byte by byte. Longer
 * sequences are measured by utf8SequenceLength and copied whole unless they encode a C1 control or
 * a bidirectional control.
 */
#include "platform/SafeText.h"

#include "platform/CodePage.h"

#include <cstdio>

namespace platform {

namespace {

void AppendHex(std::string& out, unsigned char c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
}

// The code point of a valid sequence of 2 or 3 bytes.
unsigned CodePoint(std::string_view s, std::size_t at, std::size_t length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])); };
    if (length == 2)
        return ((byte(at) & 0x1F) << 6) | (byte(at + 1) & 0x3F);
    return ((byte(at) & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F);
}

bool IsBidiControl(unsigned cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

std::string Escape(std::string_view text, bool invalidBytes, bool backslash)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += backslash ? "\\\\" : "\\"; break;
            default:
                if (c < 0x20 || c == 0x7F)
                    AppendHex(out, c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A length of 0 is treated as a byte that starts no valid sequence. Only that one byte is
        // consumed, so the byte after it is examined afresh.
        const std::size_t length = utf8SequenceLength(text, i);  // ASCII was taken above
        if (length == 0) {
            if (invalidBytes)
                AppendHex(out, c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Four-byte sequences get code point 0, which matches neither test below, so they are
        // copied unchanged. Example: C2 85 gives ((0xC2 & 0x1F) << 6) | (0x85 & 0x3F) = 0x85, a C1
        // control, which is written as \xc2\x85.
        const unsigned cp = length <= 3 ? CodePoint(text, i, length) : 0;
        if (cp >= 0x80 && cp <= 0x9F) {
            AppendHex(out, c);
            AppendHex(out, static_cast<unsigned char>(text[i + 1]));
        } else if (IsBidiControl(cp)) {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04x", cp);
            out += buf;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace

std::string EscapeForDisplay(std::string_view text) { return Escape(text, true, true); }

std::string EscapeControlCharacters(std::string_view text) { return Escape(text, false, false); }

std::string EscapeForTerminal(std::string_view text) { return Escape(text, true, false); }

}  // namespace platform
