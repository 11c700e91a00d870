#include "language/Language.h"

#include "language/FolderLookup.h"
#include "platform/AppFolder.h"
#include "platform/CodePage.h"

#include <array>
#include <cstring>
#include <dlfcn.h>

namespace language {

namespace {

const char* const kProgramTitle = "KivFTP 1.0";
const char* const kNoText = "error";
const char* const kFallbackLanguage = "English.dll";

template <typename Fn>
Fn resolveExport(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

// A library writes a NUL-terminated string; we keep at most kMaxTextLength
// characters of it even when it forgot the terminator.
std::string textFromBuffer(const char* buffer)
{
    return std::string(buffer, strnlen(buffer, kMaxTextLength));
}

using TextBuffer = std::array<char, kStringBufferSize>;

}  // namespace

void LanguageLibrary::Closer::operator()(void* handle) const
{
    if (handle)
        dlclose(handle);
}

LanguageLibrary::LanguageLibrary(std::string folder) : folder_(std::move(folder)) {}

// Unloads silently: the log may already be gone when the program-wide
// instance is destroyed at exit.
LanguageLibrary::~LanguageLibrary() = default;

void LanguageLibrary::setLogSink(LogSink sink) { logSink_ = std::move(sink); }

void LanguageLibrary::log(const std::string& line) const
{
    if (logSink_)
        logSink_(line);
}

std::string LanguageLibrary::Folder() const
{
    std::string folder = folder_.empty() ? platform::applicationFolder() : folder_;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string LanguageLibrary::ResolvePath(const std::string& fileName) const
{
    std::string folder = Folder();
    std::string name = fileName;
    if (const auto slash = fileName.rfind('/'); slash != std::string::npos) {
        folder = fileName.substr(0, slash + 1);
        name = fileName.substr(slash + 1);
    }
    const std::string found = FindNameIgnoringCase(folder, name);
    return JoinPath(folder, found.empty() ? name : found);
}

// Opens a file only when it is a language library of the right version: one
// that lacks any of the three identifying exports is never called at all.
LanguageLibrary::Handle LanguageLibrary::openLanguageLibrary(const std::string& fileName) const
{
    const std::string path = ResolvePath(fileName);
    Handle handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle)
        return {};
    const auto getVersion = resolveExport<DLLGetVersionFn>(handle.get(), "DLLGetVersion");
    const bool identifiable = getVersion && dlsym(handle.get(), "DLLGetLanguage")
        && dlsym(handle.get(), "DLLGetInfo");
    if (!identifiable || getVersion() != kLanguageLibraryVersion)
        return {};
    return handle;
}

bool LanguageLibrary::LoadLanguage(const std::string& fileName)
{
    log(".log LoadingDLL - " + fileName);
    Handle loaded = openLanguageLibrary(fileName);
    if (!loaded)
        return false;

    FreeLanguageLibrary();
    handle_ = std::move(loaded);
    fileName_ = fileName;
    getLanguage_ = resolveExport<DLLGetLanguageFn>(handle_.get(), "DLLGetLanguage");
    getString_ = resolveExport<DLLGetStringFn>(handle_.get(), "DLLGetString");
    getKey_ = resolveExport<DLLGetKeyFn>(handle_.get(), "DLLGetKey");
    const auto getCharSet = resolveExport<DLLGetCharSetFn>(handle_.get(), "DLLGetCharSet");
    charSet_ = getCharSet ? getCharSet() : 0;
    return true;
}

bool LanguageLibrary::CheckLanguage(const std::string& fileName, std::string& languageName,
                                    std::string& info)
{
    log(".log CheckingDLL - " + fileName);
    const Handle checked = openLanguageLibrary(fileName);
    if (!checked)
        return false;

    TextBuffer buffer{};
    resolveExport<DLLGetLanguageFn>(checked.get(), "DLLGetLanguage")(buffer.data());
    languageName = textFromBuffer(buffer.data());
    buffer.fill(0);
    resolveExport<DLLGetInfoFn>(checked.get(), "DLLGetInfo")(buffer.data());
    info = textFromBuffer(buffer.data());
    return true;
}

void LanguageLibrary::FreeLanguageLibrary()
{
    if (!handle_)
        return;
    log(".log FreeLanguageLibrary");
    handle_.reset();
    getLanguage_ = nullptr;
    getString_ = nullptr;
    getKey_ = nullptr;
}

std::string LanguageLibrary::GetText(int number) const
{
    if (number == 1)
        return kProgramTitle;
    if (!handle_ || !getString_)
        return kNoText;
    TextBuffer buffer{};
    getString_(number, buffer.data());
    return textFromBuffer(buffer.data());
}

std::string LanguageLibrary::LanguageName() const
{
    if (!handle_ || !getLanguage_)
        return {};
    TextBuffer buffer{};
    getLanguage_(buffer.data());
    return textFromBuffer(buffer.data());
}

QString LanguageLibrary::GetDisplayText(int number) const
{
    return platform::decodeCharSetText(GetText(number), charSet_);
}

std::uint16_t LanguageLibrary::GetKey(int number) const
{
    if (!handle_ || !getKey_)
        return 0;
    return getKey_(number);
}

SwitchResult LanguageLibrary::SwitchLanguage(const std::string& fileName,
                                             const std::function<void()>& renewTexts)
{
    if (handle_ && SameNameIgnoringCase(fileName, fileName_))
        return SwitchResult::AlreadyCurrent;
    if (!LoadLanguage(fileName))
        return SwitchResult::Failed;
    if (renewTexts)
        renewTexts();
    return SwitchResult::Switched;
}

bool LanguageLibrary::LoadStartupLanguage(const std::optional<std::string>& storedName)
{
    if (storedName && LoadLanguage(*storedName))
        return true;
    return LoadLanguage(kFallbackLanguage);
}

LanguageLibrary& CurrentLanguage()
{
    static LanguageLibrary library;
    return library;
}

std::string GetText(int number) { return CurrentLanguage().GetText(number); }

}  // namespace language
