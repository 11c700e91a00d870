/*
 * Parses ini text into an ordered list of sections, each an ordered list of key/value pairs, and
 * answers reads by a linear search that ignores letter case. load reads the whole file and hands
 * the text to parse; readString and readInteger both go through findEntry, which first finds the
 * section by name. parse keeps duplicates, so the first section of a name and the first key within
 * it are the ones found. Integer values go through ParseProfileInteger, which takes an optional
 * sign and then decimal, "$" or "0x" hexadecimal digits.
 */
#include "skins/IniFile.h"

#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>

namespace skins {

namespace {

std::string trimmed(const std::string& s)
{
    // The set includes '\r', so a line read by getline from a file with CRLF endings loses its
    // trailing carriage return here.
    const char* blanks = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// The profile functions drop one pair of matching quotes around a value.
std::string unquoted(const std::string& value)
{
    // "\"abc\"" gives abc and "'abc'" gives abc, but "'abc\"" is kept whole because the ends
    // differ, and a lone quote is kept because it needs at least two characters.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool ParseProfileInteger(const std::string& text, int& result)
{
    const std::string s = trimmed(text);
    std::size_t pos = 0;
    bool negative = false;
    // The sign must come before any hexadecimal prefix: "-$1F" gives -31, while "$-1F" fails on
    // the '-'.
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        negative = s[pos] == '-';
        ++pos;
    }
    int base = 10;
    if (pos < s.size() && s[pos] == '$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < s.size() && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    // A sign or prefix with no digits after it ("-", "0x", "$") fails, as does an empty or
    // all-blank value.
    if (pos >= s.size())
        return false;
    long long value = 0;
    for (; pos < s.size(); ++pos) {
        const int digit = HexDigitValue(s[pos]);
        // HexDigitValue also accepts a-f, so this base check is what rejects "1A" as a decimal
        // number.
        if (digit < 0 || digit >= base)
            return false;
        value = value * base + digit;
        // The bound is one above INT_MAX so that the magnitude of INT_MIN can pass before
        // negation, and checking inside the loop keeps a long digit string from overflowing long
        // long. "-2147483648" reaches 2147483648, passes and becomes INT_MIN; "2147483648" passes
        // here but fails the range check below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    result = static_cast<int>(value);
    return true;
}

IniFile IniFile::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return IniFile{};
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

IniFile IniFile::parse(const std::string& text)
{
    IniFile ini;
    std::istringstream lines(text);
    std::string line;
    bool first = true;
    Section* current = nullptr;
    while (std::getline(lines, line)) {
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        line = trimmed(line);
        // Comment lines are recognised only after trimming, so an indented ';' line is skipped
        // too.
        if (line.empty() || line[0] == ';')
            continue;
        // The name runs to the first ']', or to the end of the line when there is none; text after
        // ']' is ignored. A repeated header starts a new section rather than adding to the old
        // one.
        if (line[0] == '[') {
            const auto close = line.find(']');
            const std::string name = trimmed(line.substr(1, close == std::string::npos
                                                                 ? std::string::npos
                                                                 : close - 1));
            ini.sections_.push_back(Section{name, {}});
            // Only the last section ever receives entries, so pointing at back() again after each
            // push_back keeps current valid even if the vector moved.
            current = &ini.sections_.back();
            continue;
        }
        // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c".
        const auto equals = line.find('=');
        if (current == nullptr || equals == std::string::npos)
            continue;  // text before the first section or without '=' is not a key
        current->entries.push_back(
            Entry{trimmed(line.substr(0, equals)), unquoted(trimmed(line.substr(equals + 1)))});
    }
    return ini;
}

const IniFile::Section* IniFile::findSection(const std::string& name) const
{
    for (const Section& section : sections_) {
        if (EqualsNoCase(section.name, name))
            return &section;
    }
    return nullptr;
}

const IniFile::Entry* IniFile::findEntry(const std::string& section, const std::string& key) const
{
    const Section* found = findSection(section);
    if (found == nullptr)
        return nullptr;
    for (const Entry& entry : found->entries) {
        if (EqualsNoCase(entry.key, key))
            return &entry;
    }
    return nullptr;
}

bool IniFile::hasSection(const std::string& section) const { return findSection(section) != nullptr; }

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const
{
    const Entry* entry = findEntry(section, key);
    return entry ? entry->value : defaultValue;
}

int IniFile::readInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    int value = 0;
    const Entry* entry = findEntry(section, key);
    // ParseProfileInteger writes value only on success, so a present but unparsable value falls
    // through to the default.
    if (entry && ParseProfileInteger(entry->value, value))
        return value;
    return defaultValue;
}

}  // namespace skins
