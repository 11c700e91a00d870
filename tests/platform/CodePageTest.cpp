// Decoding 8-bit language texts and file names for the screen.
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using platform::decodeCharSetText;
using platform::decodeFileName;

TEST(CodePage, CharacterSetsChooseTheirCodePage)
{
    struct Case {
        std::uint8_t charSet;
        const char* codePage;
    };
    const Case cases[] = {
        {0, "CP1252"},   {204, "CP1251"}, {238, "CP1250"}, {161, "CP1253"},
        {162, "CP1254"}, {128, "CP932"},  {255, "CP437"},
        {1, "CP1252"},   {2, "CP1252"},   {99, "CP1252"},  // no code page of their own
    };
    for (const Case& c : cases)
        EXPECT_STREQ(platform::codePageOfCharSet(c.charSet), c.codePage) << int(c.charSet);
}

TEST(CodePage, DecodesLanguageTextsByCharacterSet)
{
    struct Case {
        std::uint8_t charSet;
        std::string bytes;
        const char* expected;  // UTF-8
    };
    const Case cases[] = {
        {0, "L\xF6schen \x80 \xDF", "Löschen € ß"},
        {204, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {238, "\x8A\xE8\xF8", "Ščř"},
        {161, "\xC1\xE8\xE7\xED\xE1", "Αθηνα"},
        {128, "\x82\xA0" "abc", "あabc"},  // a multi-byte code page
        {77, "\x8A", "ä"},                   // Macintosh
        {123, "\xE4", "ä"},                  // unknown set: Windows-1252
        {0, "a\x81" "b\x9D", "a\xC2\x81" "b\xC2\x9D"},  // undefined in CP1252: kept, not dropped
        {128, "x\x82", "x\xC2\x82"},         // a sequence cut off at the end
        {0, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeCharSetText(c.bytes, c.charSet), QString::fromUtf8(c.expected))
            << int(c.charSet) << " " << c.expected;
}

TEST(CodePage, DecodesFileNamesAsUtf8WithWindows1252Fallback)
{
    struct Case {
        std::string bytes;
        const char* expected;  // UTF-8
        const char* why;
    };
    const Case cases[] = {
        {"readme.txt", "readme.txt", "plain ASCII"},
        {"Gr\xC3\xBC\xC3\x9F" "e.txt", "Grüße.txt", "UTF-8"},
        {"\xF0\x9F\x98\x80.png", "😀.png", "four-byte UTF-8"},
        {"Gr\xFC\xDF" "e.txt", "Grüße.txt", "Windows-1252 name from an old server"},
        {"\xC3\xA4-\xE4-\xC3\xA4", "ä-ä-ä", "UTF-8 and Windows-1252 mixed"},
        {"\xC0\xAF", "À¯", "overlong form is not UTF-8"},
        {"\xED\xA0\x80", "í\xC2\xA0€", "surrogate is not UTF-8"},
        {"\xF4\x90\x80\x80", "ô\xC2\x90€€", "beyond U+10FFFF is not UTF-8"},
        {"ab\xC3", "abÃ", "sequence cut off at the end"},
        {"\xE2\x82", "â‚", "three-byte sequence cut short"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeFileName(c.bytes), QString::fromUtf8(c.expected)) << c.why;
}
