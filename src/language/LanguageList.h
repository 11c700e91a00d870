#pragma once
// The list of language libraries offered on the Language page of the settings.
#include <QKeyCombination>
#include <cstdint>
#include <string>
#include <vector>

namespace language {

class LanguageLibrary;

struct LanguageEntry {
    std::string fileName;      // as found in the folder
    std::string languageName;  // as the library reports it
    std::string info;
    // The list line in fixed columns: the file name padded to 31 characters,
    // the language name up to column 63, then the information text.
    std::string text;
};

std::string MakeLanguageEntryText(const std::string& fileName, const std::string& languageName,
                                  const std::string& info);
// Reading a list line back: characters 1..30, 31..60 and 63 onward, trimmed.
// A file name longer than 30 characters does not survive this; use
// LanguageEntry::fileName where the entry itself is at hand.
std::string LanguageEntryFileName(const std::string& text);
std::string LanguageEntryLanguageName(const std::string& text);
std::string LanguageEntryInfo(const std::string& text);

// Every file (not folder) in the library's folder whose extension is ".dll" in
// any letter case and which is a language library of version 2, ordered by name.
std::vector<LanguageEntry> ListLanguages(LanguageLibrary& library);

// The entry of the current library (file names compared without regard to
// letter case), or -1.
int FindLanguageEntry(const std::vector<LanguageEntry>& entries, const std::string& currentFileName);

// A DLLGetKey value as a key combination for the menu bar; an empty
// combination (Qt::Key_unknown) for 0 or a key code we do not know.
QKeyCombination ShortcutToKeyCombination(std::uint16_t shortcut);

}  // namespace language
