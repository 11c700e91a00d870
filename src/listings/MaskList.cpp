#include "listings/MaskList.h"

#include "listings/ListingText.h"

#include <string>
#include <unordered_map>

namespace kiv {
namespace {

bool SameMaskByte(char a, char b) { return LowerAscii(a) == LowerAscii(b); }

// Iterative wildcard match: on a mismatch go back to the last '*' and let it
// swallow one more byte. Worst case is length(name) x length(mask), never
// exponential, so a hostile name or mask cannot hang the program.
bool WildcardMatch(std::string_view name, std::string_view mask) {
    size_t n = 0, m = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || SameMaskByte(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

struct KindRow {
    int kind;
    std::string_view masks;
};

// Tested in this order; a later match overrides an earlier one.
constexpr KindRow kKindTable[] = {
    {fkArchive, "*.zip;*.rar;*.rpm;*.tar;*.tgz;*.hqx;*.gz;*.ha;*.z;*.cab;*.lzh;*.arj;*.arc;*.taz;*.tz;"
                "*.uu;*.uue;*.xxe;*.b64;*.bhx;*.mim"},
    {fkAudio, "*.mp1;*.mp2;*.mp3"},
    {fkText, "*.txt;*.text;readme;*.log"},
    {fkWebPage, "*.htm;*.html;*.xml;*.css"},
    {fkImage, "*.bmp;*.dib;*.gif;*.jpg;*.jpe;*.jpeg;*.tif;*.tiff;*.ico;*.lbm;*.jfif;*.jif;*.rle;*.wmf;"
              "*.psd;*.pcx;*.pcd;*.png;*.tga;*.wif"},
    {fkProgram, "*.exe;*.com"},
    {fkBatch, "*.bat"},
    {fkStreaming, "*.ra;*.rm;*.rp;*.rmm;*.ram;*.rnx;*.rt;*.rv;*.smi;*.smil;*.ssm"},
    {fkPortableDocument, "*.pdf;*.fdf"},
    {fkWordDocument, "*.doc;*.dot;*.rtf;*.wiz;*.wll"},
    {fkSpreadsheet, "*.xls;*.xld;*.csv;*.xlc;*.xlb;*.xla;*.xlv;*.xll;*.xlk;*.slk;*.dif;*.xlt"},
    {fkAnimation, "*.swf;*.fla;*.spa;*.spl"},
};

}  // namespace

static bool EndsWithLiteral(std::string_view name, std::string_view tail) {
    if (tail.size() > name.size()) return false;
    const std::string_view end = name.substr(name.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (!SameMaskByte(end[i], tail[i])) return false;
    return true;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    if (mask == "*." && name.find('.') == std::string_view::npos) return true;
    // "*.ext" is by far the most common mask: a suffix compare.
    if (!mask.empty() && mask[0] == '*' && mask.find_first_of("*?", 1) == std::string_view::npos)
        return EndsWithLiteral(name, mask.substr(1));
    return WildcardMatch(name, mask);
}

bool MatchesMaskList(std::string_view name, std::string_view masks) {
    const std::string_view trimmedName = TrimView(name);
    std::string list(TrimView(masks));
    for (char& c : list)
        if (c == ',') c = ';';
    // Walk the list instead of recursing on the remainder: a list with a huge
    // number of separators must not exhaust the stack.
    std::string_view rest = list;
    for (;;) {
        const size_t sep = rest.find(';');
        // No separator, or one in front: the whole remaining text is one mask.
        if (sep == std::string_view::npos || sep == 0) return MatchesMask(trimmedName, rest);
        if (MatchesMask(trimmedName, TrimView(rest.substr(0, sep)))) return true;
        rest = rest.substr(sep + 1);
        if (rest.empty()) return false;
        rest = TrimView(rest);
    }
}

namespace {

// The kind table holds only masks "*.ext" and plain names, so a name's kind is
// a look-up of its last extension (or of the whole name); a later row
// overrides an earlier one as when the rows are matched in order.
struct KindLookup {
    std::unordered_map<std::string, int> byExtension;  // ".zip" -> archive
    std::unordered_map<std::string, int> byName;       // "readme" -> text
};

const KindLookup& Kinds() {
    static const KindLookup lookup = [] {
        KindLookup k;
        for (const KindRow& row : kKindTable) {
            std::string_view rest = row.masks;
            for (;;) {
                const size_t sep = rest.find(';');
                const std::string_view mask = rest.substr(0, sep);
                if (mask.size() > 2 && mask.substr(0, 2) == "*.")
                    k.byExtension[std::string(mask.substr(1))] = row.kind;
                else
                    k.byName[std::string(mask)] = row.kind;
                if (sep == std::string_view::npos) break;
                rest.remove_prefix(sep + 1);
            }
        }
        return k;
    }();
    return lookup;
}

}  // namespace

int FileKindOf(std::string_view name) {
    const std::string lower = LowerCase(TrimView(name));
    const KindLookup& kinds = Kinds();
    if (auto it = kinds.byName.find(lower); it != kinds.byName.end()) return it->second;
    const size_t dot = lower.rfind('.');
    if (dot == std::string::npos) return fkOther;
    const auto it = kinds.byExtension.find(lower.substr(dot));
    return it == kinds.byExtension.end() ? fkOther : it->second;
}

}  // namespace kiv
