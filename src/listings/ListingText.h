#pragma once
// Small byte-string helpers shared by the listing code. Listing text is 8-bit
// data from a server: only ASCII letters change case, everything else stays.
#include <string>
#include <string_view>

namespace kiv {

// Blanks in the listing sense: every byte up to and including the space.
inline bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

inline std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlankByte(s[b])) ++b;
    while (e > b && IsBlankByte(s[e - 1])) --e;
    return s.substr(b, e - b);
}

inline std::string_view TrimLeftView(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && IsBlankByte(s[b])) ++b;
    return s.substr(b);
}

inline std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LowerAscii(c);
    return r;
}

}  // namespace kiv
