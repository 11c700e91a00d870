#pragma once
// The language library interface: every text the program shows is asked for by
// number from one loaded language library (an ELF shared object that keeps its
// ".dll" file name). One library is current at a time.
#include "language/LanguageAbi.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace language {

// Receives the trace lines (".log ...") of loading and checking.
using LogSink = std::function<void(const std::string& line)>;

enum class SwitchResult {
    AlreadyCurrent,  // same file name, in any letter case: nothing happened
    Failed,          // the library could not be loaded; the current one stays
    Switched,        // loaded, made current and the texts renewed
};

class LanguageLibrary {
public:
    // `folder` is where names without a folder are looked up; empty means the
    // application folder at the time of each call.
    explicit LanguageLibrary(std::string folder = {});
    ~LanguageLibrary();
    LanguageLibrary(const LanguageLibrary&) = delete;
    LanguageLibrary& operator=(const LanguageLibrary&) = delete;

    void setLogSink(LogSink sink);

    // Loads the library and makes it current. On failure the current library stays.
    bool LoadLanguage(const std::string& fileName);
    // True when the file is a language library of version 2; then fills the
    // language name and the information text. The file is never kept loaded.
    bool CheckLanguage(const std::string& fileName, std::string& languageName, std::string& info);
    void FreeLanguageLibrary();

    // The text for a number: "KivFTP 1.0" for 1, "error" without a library.
    std::string GetText(int number) const;
    // GetText decoded from the library's character set for the screen.
    QString GetDisplayText(int number) const;
    // The shortcut value (key code plus Shift/Ctrl/Alt bits) for a top-level
    // menu; 0 when there is none.
    std::uint16_t GetKey(int number) const;
    // The language name the current library reports; empty without a library.
    std::string LanguageName() const;
    // The character set byte the library reported (0, ANSI, without a library).
    std::uint8_t CharSet() const { return charSet_; }

    bool IsLoaded() const { return static_cast<bool>(handle_); }
    // The current library's file name as it was given (stored as "Language").
    const std::string& FileName() const { return fileName_; }

    // Loads another library and, when that worked, lets the caller renew every
    // visible text. A name equal to the current one in any letter case does nothing.
    SwitchResult SwitchLanguage(const std::string& fileName, const std::function<void()>& renewTexts);

    // Start-up: the stored "Language" value when there is one, else or when it
    // fails "English.dll".
    bool LoadStartupLanguage(const std::optional<std::string>& storedName);

    // The folder names without a folder are looked up in, with a trailing separator.
    std::string Folder() const;
    // The path a file name stands for: relative names live in Folder(), and the
    // name is matched without regard to letter case inside its folder.
    std::string ResolvePath(const std::string& fileName) const;

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    using Handle = std::unique_ptr<void, Closer>;

    Handle openLanguageLibrary(const std::string& fileName) const;
    void log(const std::string& line) const;

    std::string folder_;
    LogSink logSink_;
    Handle handle_;
    std::string fileName_;
    std::uint8_t charSet_ = 0;
    // Entry points of the current library; null when it does not export them.
    DLLGetLanguageFn getLanguage_ = nullptr;
    DLLGetStringFn getString_ = nullptr;
    DLLGetKeyFn getKey_ = nullptr;
};

// The program-wide library the windows take their texts from.
LanguageLibrary& CurrentLanguage();
std::string GetText(int number);

}  // namespace language
