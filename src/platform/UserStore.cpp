#include "platform/UserStore.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

constexpr const char* Hive = "HKEY_CURRENT_USER";
constexpr const char* FileHeader = "REGEDIT4";
constexpr std::size_t HexBytesPerLine = 20;

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only A-Z are folded; bytes outside ASCII must match exactly.
bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool startsWithText(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && sameText(text.substr(0, prefix.size()), prefix);
}

std::string normalizeKey(const std::string& key)
{
    std::size_t first = key.find_first_not_of('\\');
    if (first == std::string::npos)
        return {};
    std::size_t last = key.find_last_not_of('\\');
    return key.substr(first, last - first + 1);
}

std::string trim(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// --- writing ---------------------------------------------------------------

std::string quoted(const std::string& text)
{
    // Only backslash and double quote are escaped, each with a backslash; readQuoted undoes
    // exactly this.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

bool isPlainText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Printable ASCII only: a tab, a line break or any byte from 0x80 upward sends the string
        // out as hex(1).
        return u >= 0x20 && u < 0x7F;
    });
}

std::string hexByte(unsigned char b)
{
    static const char* digits = "0123456789abcdef";
    return {digits[b >> 4], digits[b & 15]};
}

// Strings with control characters or 8-bit bytes go out as the bytes of the
// string and its terminating zero, so every byte comes back unchanged.
std::string hexString(const std::string& text)
{
    // Example: "a\n" gives hex(1):61,0a,00. After every 20th byte's comma the line ends with a
    // backslash and the next line starts with two spaces; logicalLines joins these back together.
    std::string bytes = text;
    bytes += '\0';
    std::string out = "hex(1):";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += hexByte(static_cast<unsigned char>(bytes[i]));
        if (i + 1 < bytes.size()) {
            out += ',';
            if ((i + 1) % HexBytesPerLine == 0)
                out += "\\\n  ";
        }
    }
    return out;
}

std::string dwordText(std::uint32_t v)
{
    std::string out = "dword:";
    // The most significant byte comes first: 0x12345678 gives dword:12345678.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += hexByte(static_cast<unsigned char>(v >> shift));
    return out;
}

std::string valueLine(const UserStore::Value& v)
{
    // An empty name is the default value, written as @ instead of a quoted name.
    std::string line = v.Name.empty() ? "@" : quoted(v.Name);
    line += '=';
    if (v.Type == UserStore::ValueType::Dword)
        line += dwordText(v.Dword);
    else
        line += isPlainText(v.Text) ? quoted(v.Text) : hexString(v.Text);
    return line;
}

// --- reading ---------------------------------------------------------------

struct LogicalLine {
    std::string text;
    bool terminated = true;  // ended with a line break (a cut-off file's last line does not)
};

// Cuts the text into lines and joins hex continuations (a "\" at the end of
// a line). A continuation that never arrives drops the value it belongs to.
std::vector<LogicalLine> logicalLines(const std::string& text)
{
    std::vector<LogicalLine> lines;
    std::string pending;
    bool continuing = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool terminated = end != std::string::npos;
        if (!terminated)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = terminated ? end + 1 : end;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string body = trim(line);
        // A line continues only when its trimmed text ends in a backslash, and a line starting
        // with [ does so only inside a continuation, so a section header is never joined to the
        // line after it. In files this code writes, quoted strings end in a quote, so only hex
        // values continue.
        const bool continues = !body.empty() && body.back() == '\\' && (continuing || body.front() != '[');
        if (continues) {
            pending += body.substr(0, body.size() - 1);
            continuing = true;
            continue;
        }
        pending += continuing ? body : line;
        lines.push_back({pending, terminated});
        pending.clear();
        continuing = false;
    }
    return lines;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the quote.
std::optional<std::string> readQuoted(const std::string& text, std::size_t& pos)
{
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            if (++pos >= text.size())
                return std::nullopt;
            c = text[pos];
        }
        out += c;
    }
    return std::nullopt;  // no closing quote: the line was cut
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads comma-separated pairs of hex digits, with optional spaces or tabs around each pair. Empty
// text gives zero bytes; a trailing comma, a single digit or any other character gives nullopt.
// Example: "61, 0a,00" yields the bytes 0x61 0x0A 0x00.
std::optional<std::string> readHexBytes(const std::string& data)
{
    std::string out;
    std::size_t pos = 0;
    const std::string text = trim(data);
    if (text.empty())
        return out;
    while (true) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (pos + 2 > text.size())
            return std::nullopt;
        const int hi = hexDigit(text[pos]);
        const int lo = hexDigit(text[pos + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        pos += 2;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (pos == text.size())
            return out;
        if (text[pos] != ',')
            return std::nullopt;
        ++pos;
    }
}

std::optional<UserStore::Value> parseData(const std::string& data, bool terminated)
{
    UserStore::Value v;
    // A quoted string must be the whole data; anything after the closing quote rejects the value.
    if (!data.empty() && data.front() == '"') {
        std::size_t pos = 0;
        auto text = readQuoted(data, pos);
        if (!text || !trim(data.substr(pos)).empty())
            return std::nullopt;
        v.Type = UserStore::ValueType::String;
        v.Text = *text;
        return v;
    }
    if (startsWithText(data, "dword:")) {
        const std::string digits = trim(data.substr(6));
        // Exactly eight hex digits are required, so a dword line cut short is rejected here
        // without needing the terminated flag.
        if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), [](char c) { return hexDigit(c) >= 0; }))
            return std::nullopt;
        v.Type = UserStore::ValueType::Dword;
        v.Dword = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
        return v;
    }
    // A hex value on a cut-off last line may have lost bytes after any comma.
    if (!terminated)
        return std::nullopt;
    if (startsWithText(data, "hex(1):")) {
        auto bytes = readHexBytes(data.substr(7));
        // The stored bytes must end with the zero that hexString adds. That zero is removed, so
        // hex(1):61,00 reads back as "a".
        if (!bytes || bytes->empty() || bytes->back() != '\0')
            return std::nullopt;
        bytes->pop_back();
        v.Type = UserStore::ValueType::String;
        v.Text = *bytes;
        return v;
    }
    if (startsWithText(data, "hex(4):")) {
        auto bytes = readHexBytes(data.substr(7));
        if (!bytes || bytes->size() != 4)
            return std::nullopt;
        v.Type = UserStore::ValueType::Dword;
        // hex(4) holds the value least significant byte first: 78,56,34,12 is built from the last
        // byte down into 0x12345678.
        for (int i = 3; i >= 0; --i)
            v.Dword = (v.Dword << 8) | static_cast<unsigned char>((*bytes)[static_cast<std::size_t>(i)]);
        return v;
    }
    return std::nullopt;  // other types and deletions are not kept
}

std::optional<UserStore::Value> parseValueLine(const LogicalLine& line)
{
    std::size_t pos = 0;
    std::string name;
    // The caller passes a trimmed, non-empty line, so the first character exists; @ names the
    // default value.
    if (line.text[0] == '@') {
        pos = 1;
    } else {
        auto quotedName = readQuoted(line.text, pos);
        if (!quotedName)
            return std::nullopt;
        name = *quotedName;
    }
    // Spaces, but not tabs, may stand between the name and the equals sign.
    while (pos < line.text.size() && line.text[pos] == ' ')
        ++pos;
    if (pos >= line.text.size() || line.text[pos] != '=')
        return std::nullopt;
    auto value = parseData(trim(line.text.substr(pos + 1)), line.terminated);
    if (value)
        value->Name = name;
    return value;
}

// "[HKEY_CURRENT_USER\path]" -> path; nullopt for other hives, deletions and cut lines.
std::optional<std::string> parseSection(const std::string& line)
{
    // A deletion section [-...] and a line cut before its ] are both rejected, and parse then
    // skips that section's values.
    if (line.size() < 2 || line.back() != ']' || line[1] == '-')
        return std::nullopt;
    const std::string path = line.substr(1, line.size() - 2);
    const std::string hive = Hive;
    // [HKEY_CURRENT_USER] alone is the root, the empty path, and [HKEY_CURRENT_USER\Software\X]
    // gives Software\X. A name like HKEY_CURRENT_USERX is not taken as this hive.
    if (sameText(path, hive))
        return std::string();
    if (!startsWithText(path, hive + "\\"))
        return std::nullopt;
    return normalizeKey(path.substr(hive.size()));
}

}  // namespace

UserStore::UserStore(std::string filePath) : filePath_(std::move(filePath)) {}

std::string UserStore::defaultPath()
{
    std::string base;
    // XDG_CONFIG_HOME counts only when it is an absolute path. Otherwise the base is
    // $HOME/.config, and with no HOME it is Qt's home path plus .config.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0])
        base = std::string(home) + "/.config";
    else
        base = QDir::homePath().toStdString() + "/.config";
    return base + "/kivftp/kivftp.reg";
}

bool UserStore::load()
{
    // The store is cleared first, so a failed open also leaves it empty, and a missing file gives
    // an empty store with true.
    keys_.clear();
    QFile file(QString::fromStdString(filePath_));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(file.readAll().toStdString());
    return true;
}

bool UserStore::save() const
{
    const QString path = QString::fromStdString(filePath_);
    // Creates the folder that holds the file, with only its last part restricted to the user,
    // before QSaveFile writes the file there.
    MakePrivateFolder(QFileInfo(path).absolutePath().toStdString());
    // Stored passwords are only scrambled, so the file is the user's alone.
    return SavePrivateFile(filePath_, serialize());
}

std::string UserStore::serialize() const
{
    // A line break in a key path or value name has no spelling in this syntax;
    // such an entry is left out rather than allowed to break the lines after it.
    const auto oneLine = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
    std::string out = std::string(FileHeader) + "\n\n";
    for (const Key& key : keys_) {
        if (!oneLine(key.Path))
            continue;
        // The root key is written as [HKEY_CURRENT_USER] and any other key as
        // [HKEY_CURRENT_USER\path]. Each key, empty ones included, is followed by a blank line,
        // and parse recreates every key through ensureKey.
        out += "[" + std::string(Hive) + (key.Path.empty() ? "" : "\\" + key.Path) + "]\n";
        for (const Value& v : key.Values)
            if (oneLine(v.Name))
                out += valueLine(v) + "\n";
        out += "\n";
    }
    return out;
}

void UserStore::parse(const std::string& text)
{
    keys_.clear();
    // Holds the path of the last kept section; a rejected section header sets it back to nullopt.
    std::optional<std::string> section;
    for (const LogicalLine& line : logicalLines(text)) {
        const std::string body = trim(line.text);
        if (body.empty() || body[0] == ';')
            continue;
        if (body[0] == '[') {
            section = parseSection(body);
            if (section)
                ensureKey(*section);
            continue;
        }
        if (!section)
            continue;  // header line, or values of a section we do not keep
        if (auto value = parseValueLine({body, line.terminated})) {
            // A value repeated in one key replaces the earlier one at the earlier one's position,
            // matching names without regard to case.
            Value& slot = ensureValue(*section, value->Name);
            slot = *value;
        }
    }
}

UserStore::Key* UserStore::findKey(const std::string& key)
{
    const std::string path = normalizeKey(key);
    // A linear search. Paths are stored normalized by ensureKey, so only the argument needs
    // normalizing.
    auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return sameText(k.Path, path); });
    return it == keys_.end() ? nullptr : &*it;
}

const UserStore::Key* UserStore::findKey(const std::string& key) const
{
    // The non-const overload only searches, so the const overload reuses it.
    return const_cast<UserStore*>(this)->findKey(key);
}

UserStore::Key& UserStore::ensureKey(const std::string& key)
{
    if (Key* k = findKey(key))
        return *k;
    keys_.push_back({normalizeKey(key), {}});
    return keys_.back();
}

UserStore::Value& UserStore::ensureValue(const std::string& key, const std::string& name)
{
    Key& k = ensureKey(key);
    auto it = std::find_if(k.Values.begin(), k.Values.end(), [&](const Value& v) { return sameText(v.Name, name); });
    if (it != k.Values.end())
        return *it;
    k.Values.push_back({});
    k.Values.back().Name = name;
    return k.Values.back();
}

bool UserStore::keyExists(const std::string& key) const
{
    const std::string path = normalizeKey(key);
    return std::any_of(keys_.begin(), keys_.end(), [&](const Key& k) {
        // An empty path is true whenever any key exists. The appended backslash keeps A from
        // matching AB while still matching A\B.
        return path.empty() || sameText(k.Path, path) || startsWithText(k.Path, path + "\\");
    });
}

void UserStore::createKey(const std::string& key) { ensureKey(key); }

void UserStore::deleteKey(const std::string& key)
{
    const std::string path = normalizeKey(key);
    std::erase_if(keys_, [&](const Key& k) {
        // Uses the same test as keyExists: an empty path removes every key, and A removes A and
        // A\B but not AB.
        return path.empty() || sameText(k.Path, path) || startsWithText(k.Path, path + "\\");
    });
}

bool UserStore::deleteValue(const std::string& key, const std::string& name)
{
    Key* k = findKey(key);
    if (!k)
        return false;
    // True only when at least one value was removed.
    return std::erase_if(k->Values, [&](const Value& v) { return sameText(v.Name, name); }) > 0;
}

bool UserStore::valueExists(const std::string& key, const std::string& name) const
{
    const Key* k = findKey(key);
    return k && std::any_of(k->Values.begin(), k->Values.end(), [&](const Value& v) { return sameText(v.Name, name); });
}

std::optional<std::string> UserStore::readString(const std::string& key, const std::string& name) const
{
    const Key* k = findKey(key);
    if (!k)
        return std::nullopt;
    // The first value with the name decides; a value of the other type gives nullopt rather than a
    // converted value.
    for (const Value& v : k->Values)
        if (sameText(v.Name, name))
            return v.Type == ValueType::String ? std::optional(v.Text) : std::nullopt;
    return std::nullopt;
}

std::optional<std::uint32_t> UserStore::readDword(const std::string& key, const std::string& name) const
{
    const Key* k = findKey(key);
    if (!k)
        return std::nullopt;
    for (const Value& v : k->Values)
        if (sameText(v.Name, name))
            return v.Type == ValueType::Dword ? std::optional(v.Dword) : std::nullopt;
    return std::nullopt;
}

void UserStore::writeString(const std::string& key, const std::string& name, const std::string& text)
{
    Value& v = ensureValue(key, name);
    v.Type = ValueType::String;
    v.Text = text;
    // The unused member is reset, so a value's contents depend only on its current type.
    v.Dword = 0;
}

void UserStore::writeDword(const std::string& key, const std::string& name, std::uint32_t value)
{
    Value& v = ensureValue(key, name);
    v.Type = ValueType::Dword;
    v.Text.clear();
    v.Dword = value;
}

UserStore& userStore()
{
    // Constructed on the first call only; load must still be called before the store holds the
    // file's contents.
    static UserStore store;
    return store;
}

}  // namespace platform
