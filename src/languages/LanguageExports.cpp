// The six functions every language library exports, served from the library's
// own LanguagePack. Nothing else of a library is visible from outside.
#include "language/LanguageAbi.h"
#include "languages/LanguagePack.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#define KIV_LANGUAGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using languages::kLanguagePack;

// Copies at most `maxLength` characters and always terminates the string.
void copyText(const char* text, char* buffer, std::size_t maxLength)
{
    const std::size_t length = strnlen(text, maxLength);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

const char* findText(std::int32_t number)
{
    const languages::Text* begin = kLanguagePack.texts;
    const languages::Text* end = begin + kLanguagePack.textCount;
    const auto* found = std::lower_bound(
        begin, end, number, [](const languages::Text& t, std::int32_t n) { return t.number < n; });
    return found != end && found->number == number ? found->text : "";
}

}  // namespace

KIV_LANGUAGE_EXPORT std::int32_t DLLGetVersion() { return language::kLanguageLibraryVersion; }

KIV_LANGUAGE_EXPORT void DLLGetLanguage(char* buffer)
{
    copyText(kLanguagePack.languageName, buffer, language::kNameBufferSize - 1);
}

KIV_LANGUAGE_EXPORT void DLLGetInfo(char* buffer)
{
    copyText(kLanguagePack.info, buffer, language::kNameBufferSize - 1);
}

KIV_LANGUAGE_EXPORT void DLLGetString(std::int32_t number, char* buffer)
{
    copyText(findText(number), buffer, language::kMaxTextLength);
}

KIV_LANGUAGE_EXPORT std::uint8_t DLLGetCharSet() { return kLanguagePack.charSet; }

KIV_LANGUAGE_EXPORT std::uint16_t DLLGetKey(std::int32_t number)
{
    for (std::size_t i = 0; i < kLanguagePack.menuKeyCount; ++i)
        if (kLanguagePack.menuKeys[i].number == number)
            return kLanguagePack.menuKeys[i].shortcut;
    return 0;
}

static_assert(std::is_same_v<decltype(&DLLGetVersion), DLLGetVersionFn>);
static_assert(std::is_same_v<decltype(&DLLGetLanguage), DLLGetLanguageFn>);
static_assert(std::is_same_v<decltype(&DLLGetInfo), DLLGetInfoFn>);
static_assert(std::is_same_v<decltype(&DLLGetString), DLLGetStringFn>);
static_assert(std::is_same_v<decltype(&DLLGetCharSet), DLLGetCharSetFn>);
static_assert(std::is_same_v<decltype(&DLLGetKey), DLLGetKeyFn>);
