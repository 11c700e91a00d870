// Server-chosen text on its way to a terminal or the log: every control
// character, every byte outside valid UTF-8 and the bidirectional controls
// become visible escapes; valid UTF-8 passes unchanged.
#include "platform/SafeText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Hex(unsigned char c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    return buf;
}

}  // namespace

TEST(SafeText, EveryByteBelowSpaceAndDeleteIsEscaped)
{
    for (int c = 0; c < 0x20; ++c) {
        const std::string in = std::string("a") + static_cast<char>(c) + "b";
        const std::string shown = c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : Hex(c);
        EXPECT_EQ(platform::EscapeForDisplay(in), "a" + shown + "b") << c;
        EXPECT_EQ(platform::EscapeControlCharacters(in), "a" + shown + "b") << c;
        EXPECT_EQ(platform::EscapeForTerminal(in), "a" + shown + "b") << c;
    }
    EXPECT_EQ(platform::EscapeForDisplay("a\x7f"), "a\\x7f");
    EXPECT_EQ(platform::EscapeControlCharacters("a\x7f"), "a\\x7f");
}

TEST(SafeText, C1ControlsInUtf8AreEscaped)
{
    for (int c = 0x80; c <= 0x9f; ++c) {
        const std::string in = std::string("\xc2") + static_cast<char>(c);
        EXPECT_EQ(platform::EscapeForDisplay(in), "\\xc2" + Hex(c)) << c;
        EXPECT_EQ(platform::EscapeControlCharacters(in), "\\xc2" + Hex(c)) << c;
    }
    // U+00A0, the first character after them, is printable.
    EXPECT_EQ(platform::EscapeForDisplay("\xc2\xa0"), "\xc2\xa0");
}

TEST(SafeText, BidirectionalControlsAreEscaped)
{
    const struct {
        const char* utf8;
        const char* shown;
    } cases[] = {
        {"\xe2\x80\xaa", "\\u202a"}, {"\xe2\x80\xab", "\\u202b"}, {"\xe2\x80\xac", "\\u202c"},
        {"\xe2\x80\xad", "\\u202d"}, {"\xe2\x80\xae", "\\u202e"}, {"\xe2\x81\xa6", "\\u2066"},
        {"\xe2\x81\xa7", "\\u2067"}, {"\xe2\x81\xa8", "\\u2068"}, {"\xe2\x81\xa9", "\\u2069"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::EscapeForDisplay(std::string("x") + c.utf8 + "txt.exe"), std::string("x") + c.shown + "txt.exe");
        EXPECT_EQ(platform::EscapeControlCharacters(c.utf8), c.shown);
    }
    // Their neighbours are ordinary characters.
    EXPECT_EQ(platform::EscapeForDisplay("\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"),
              "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa");
}

TEST(SafeText, BytesOutsideValidUtf8AreEscaped)
{
    const struct {
        std::string in, shown;
    } cases[] = {
        {"\x9b" "31m", "\\x9b31m"},                 // the 8-bit CSI on its own
        {"caf\xe9", "caf\\xe9"},                    // Latin-1, not UTF-8
        {"\xc3", "\\xc3"},                          // cut off
        {"\xc0\xaf", "\\xc0\\xaf"},                 // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},        // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\x80", "\\x80"},                          // a stray continuation byte
        {"\xfe\xff", "\\xfe\\xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::EscapeForDisplay(c.in), c.shown);
        EXPECT_EQ(platform::EscapeForTerminal(c.in), c.shown);
        // Lines that may hold the program's own 8-bit texts keep such bytes.
        EXPECT_EQ(platform::EscapeControlCharacters(c.in), c.in);
    }
}

TEST(SafeText, ValidUtf8PrintsUnchangedAndBackslashesAreDoubled)
{
    for (const std::string name : {"\xd1\x80", "\xc4\x9b", "\xc3\x9f", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt",
                                   "\xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88", "Stra\xc3\x9f" "e", "\xf0\x9f\x98\x80"}) {
        EXPECT_EQ(platform::EscapeForDisplay(name), name);
        EXPECT_EQ(platform::EscapeForTerminal(name), name);
    }
    EXPECT_EQ(platform::EscapeForDisplay("a\\x1b"), "a\\\\x1b");
    EXPECT_EQ(platform::EscapeForTerminal("a\\x1b"), "a\\x1b");
    EXPECT_EQ(platform::EscapeForDisplay("\x1b]0;owned\x07\x1b[2J"), "\\x1b]0;owned\\x07\\x1b[2J");
}
