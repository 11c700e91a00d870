#pragma once
// A small reader for Windows-style ".ini" files with the rules of the Windows
// profile-string functions, which is how skin authors expect "skin.ini" to be read.
#include <string>
#include <vector>

namespace skins {

class IniFile {
public:
    // An absent or unreadable file gives an empty ini: every read returns its default.
    static IniFile load(const std::string& path);
    static IniFile parse(const std::string& text);

    // Section and key names compare case-insensitively; the first section of a name
    // and the first key within it win. A key that is present with an empty value
    // gives the empty string, not the default.
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal (or "$"/"0x" hexadecimal) with an optional sign; anything else,
    // including an empty value or one out of range, gives the default.
    int readInteger(const std::string& section, const std::string& key, int defaultValue) const;

    bool hasSection(const std::string& section) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* findSection(const std::string& name) const;
    const Entry* findEntry(const std::string& section, const std::string& key) const;

    std::vector<Section> sections_;
};

// Integer conversion used by readInteger, exposed for other settings of the skin.
bool ParseProfileInteger(const std::string& text, int& result);

bool EqualsNoCase(const std::string& a, const std::string& b);

// The value of a hexadecimal digit; -1 for any other character.
int HexDigitValue(char c);

}  // namespace skins
