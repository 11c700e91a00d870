// A language library for the odd cases, built in several variants: other
// versions, missing exports, over-long and unterminated texts, a character set
// other than ANSI.
#include "language/LanguageAbi.h"

#include <cstdio>
#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef FAKE_VERSION
#define FAKE_VERSION 2
#endif
#ifndef FAKE_NAME
#define FAKE_NAME "Fakish"
#endif

#ifndef FAKE_NO_VERSION
FAKE_EXPORT std::int32_t DLLGetVersion() { return FAKE_VERSION; }
#endif

#ifndef FAKE_NO_LANGUAGE
FAKE_EXPORT void DLLGetLanguage(char* buffer) { std::strcpy(buffer, FAKE_NAME); }
#endif

#ifndef FAKE_NO_INFO
// As long as the buffer allows: 255 characters and the terminator.
FAKE_EXPORT void DLLGetInfo(char* buffer)
{
    std::memset(buffer, 'i', 255);
    std::memcpy(buffer, "Info:", 5);
    buffer[255] = '\0';
}
#endif

#ifndef FAKE_NO_STRING
FAKE_EXPORT void DLLGetString(std::int32_t number, char* buffer)
{
    switch (number) {
    case 7:  // longer than the 256 characters the program keeps
        std::memset(buffer, 'x', 259);
        buffer[259] = '\0';
        break;
    case 8:  // fills the whole buffer and never terminates it
        std::memset(buffer, 'y', language::kStringBufferSize);
        break;
    case 9:  // "Привет" in Windows-1251
        std::strcpy(buffer, "\xCF\xF0\xE8\xE2\xE5\xF2");
        break;
    case 10:  // an empty text is a valid answer
        buffer[0] = '\0';
        break;
    default:
        std::snprintf(buffer, language::kStringBufferSize, "text %d of %s", number, FAKE_NAME);
    }
}
#endif

#ifndef FAKE_NO_CHARSET
FAKE_EXPORT std::uint8_t DLLGetCharSet() { return 204; }  // Russian, Windows-1251
#endif

#ifndef FAKE_NO_KEY
FAKE_EXPORT std::uint16_t DLLGetKey(std::int32_t number)
{
    return number == 210 ? language::kShortcutAlt + 'X' : 0;
}
#endif
