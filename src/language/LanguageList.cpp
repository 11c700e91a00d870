#include "language/LanguageList.h"

#include "language/FolderLookup.h"
#include "language/Language.h"
#include "language/LanguageAbi.h"

#include <QString>
#include <algorithm>
#include <filesystem>

namespace language {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileNameColumns = 31;
constexpr std::size_t kInfoColumn = 63;

std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Characters `first`..`last` (1-based, inclusive; 0 = to the end), trimmed.
std::string columns(const std::string& text, std::size_t first, std::size_t last = 0)
{
    if (text.size() < first)
        return {};
    const std::size_t count = last ? last - first + 1 : std::string::npos;
    return trimmed(text.substr(first - 1, count));
}

bool hasDllExtension(const fs::path& path)
{
    return QString::fromStdString(path.extension().string()).toLower() == QLatin1String(".dll");
}

std::vector<std::string> libraryFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (it->is_regular_file(kindError) && hasDllExtension(it->path()))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

struct KeyCode {
    std::uint16_t code;
    Qt::Key key;
};

// Key codes of the shortcut values that are not letters, digits or F-keys.
constexpr KeyCode kOtherKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0D, Qt::Key_Return},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},    {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},      {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},      {0x26, Qt::Key_Up},       {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},   {0x2E, Qt::Key_Delete},
};

Qt::Key keyOf(std::uint16_t code)
{
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return static_cast<Qt::Key>(code);  // same values in both worlds
    if (code >= 0x70 && code <= 0x87)
        return static_cast<Qt::Key>(Qt::Key_F1 + (code - 0x70));
    for (const KeyCode& other : kOtherKeys)
        if (other.code == code)
            return other.key;
    return Qt::Key_unknown;
}

}  // namespace

std::string MakeLanguageEntryText(const std::string& fileName, const std::string& languageName,
                                  const std::string& info)
{
    return padded(padded(fileName, kFileNameColumns) + languageName, kInfoColumn) + info;
}

std::string LanguageEntryFileName(const std::string& text) { return columns(text, 1, 30); }
std::string LanguageEntryLanguageName(const std::string& text) { return columns(text, 31, 60); }
std::string LanguageEntryInfo(const std::string& text) { return columns(text, kInfoColumn); }

std::vector<LanguageEntry> ListLanguages(LanguageLibrary& library)
{
    std::vector<LanguageEntry> entries;
    for (const std::string& fileName : libraryFileNames(library.Folder())) {
        LanguageEntry entry;
        entry.fileName = fileName;
        if (!library.CheckLanguage(fileName, entry.languageName, entry.info))
            continue;
        entry.text = MakeLanguageEntryText(entry.fileName, entry.languageName, entry.info);
        entries.push_back(std::move(entry));
    }
    return entries;
}

int FindLanguageEntry(const std::vector<LanguageEntry>& entries, const std::string& currentFileName)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (SameNameIgnoringCase(entries[i].fileName, currentFileName))
            return static_cast<int>(i);
    return -1;
}

QKeyCombination ShortcutToKeyCombination(std::uint16_t shortcut)
{
    const Qt::Key key = keyOf(shortcut & 0x1FFF);
    if (key == Qt::Key_unknown)
        return QKeyCombination(Qt::Key_unknown);
    Qt::KeyboardModifiers modifiers;
    if (shortcut & kShortcutShift)
        modifiers |= Qt::ShiftModifier;
    if (shortcut & kShortcutCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortcut & kShortcutAlt)
        modifiers |= Qt::AltModifier;
    return QKeyCombination(modifiers, key);
}

}  // namespace language
