/*
 * Checks how IniFile parses text into sections and keys, and how it answers string and integer
 * lookups under profile-style rules. Both lookup tests parse the same sample text, and each
 * expectation says when a read should give the caller's default. The last test covers a path that
 * cannot be opened.
 */
#include "skins/IniFile.h"

#include <gtest/gtest.h>

using skins::IniFile;

namespace {

// The sample starts with three bytes before the first key, mixes CRLF and LF line ends, and
// repeats keys and section names in different letter case. The Numbers section holds valid and
// invalid integer forms so that each rule is tested once.
const char* const sample =
    "\xEF\xBB\xBF"
    "orphan=before any section\r\n"
    "[Colors]\r\n"
    "  Back ground = 102030  \r\n"
    "Text=first\r\n"
    "TEXT=second\r\n"
    "; Hidden=comment\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='one'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "no equals sign here\r\n"
    "[colors]\r\n"
    "Extra=from a second section of the same name\r\n"
    "[Numbers]\n"
    "plain=12\n"
    "spaced=  -5 \n"
    "plus=+7\n"
    "dollar=$1F\n"
    "hex=0x10\n"
    "unit=12px\n"
    "blank=\n"
    "huge=99999999999\n"
    "min=-2147483648\n"
    "sign=-\n";

// Each case carries its reason, which is streamed into the failure message, so a failing row
// explains itself without looking up the table.
TEST(IniFile, ReadsStringsWithProfileRules)
{
    const IniFile ini = IniFile::parse(sample);
    const struct {
        const char* section;
        const char* key;
        const char* expected;
        const char* why;
    } cases[] = {
        {"colors", "BACK GROUND", "102030", "names compare without case, blanks trimmed"},
        {"Colors", "Text", "first", "the first of two equal keys wins"},
        {"Colors", "Hidden", "<default>", "a line starting with ';' is a comment"},
        {"Colors", "Quoted", "  spaced  ", "one pair of quotes is removed, the inside kept"},
        {"Colors", "Single", "one", "single quotes too"},
        {"Colors", "Half", "\"open", "an unmatched quote stays"},
        {"Colors", "Empty", "", "a present but empty key is empty, not the default"},
        {"Colors", "Extra", "<default>", "only the first section of a name is read"},
        {"Colors", "orphan", "<default>", "keys before the first section belong to none"},
        {"Missing", "Text", "<default>", "a missing section gives the default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected) << c.why;
}

// Expected values as traced: "$1F" gives 1*16+15 = 31, "0x10" gives 16, and "12px", blank, a bare
// "-" and a value beyond int range all give the fallback of -1.
TEST(IniFile, ReadsIntegersOrFallsBack)
{
    const IniFile ini = IniFile::parse(sample);
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"plain", 12}, {"spaced", -5}, {"plus", 7}, {"dollar", 31}, {"hex", 16},
        {"unit", -1},  {"blank", -1},  {"huge", -1}, {"min", -2147483647 - 1}, {"sign", -1},
        {"absent", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readInteger("Numbers", c.key, -1), c.expected) << c.key;
}

TEST(IniFile, MissingFileReadsAsEmpty)
{
    // Loading a path that does not exist must give an empty IniFile rather than fail, so every
    // read falls back to its default.
    const IniFile ini = IniFile::load("/nonexistent/folder/skin.ini");
    EXPECT_FALSE(ini.hasSection("Header"));
    EXPECT_EQ(ini.readInteger("Header", "Height", 23), 23);
}

}  // namespace
