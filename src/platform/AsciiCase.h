#pragma once
// Letter case of byte strings the way the protocol and the stored names need
// it: ASCII letters only, every other byte left as it is.
#include <cctype>
#include <string>

namespace platform {

inline std::string LowerCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace platform
