/*
 * Converts between the permissions dialog's attribute string and the entries' rights. Building a
 * string tallies each box over the selected entries. Applying one merges its choices with each
 * entry's own rights: remote letters turned into octal for SITE CHMOD steps, or local attribute
 * bits.
 */
#include "workspace/Permissions.h"

#include <array>

namespace workspace {
namespace {

// Position p of the nine letters is character p+1 of a rights text, because the first character is
// the entry type.
constexpr char Letters[] = "rwxrwxrwx";
constexpr std::array<int, 4> LocalBits = {AttrReadOnly, AttrArchive, AttrHidden, AttrSystem};

// 'x' when every entry has the bit, '-' when none has it, '?' when mixed. For an empty selection,
// 0 equals 0, which gives 'x'.
char Tally(int set, int total) { return set == total ? 'x' : set == 0 ? '-' : '?'; }

std::string NineOf(const std::string& rights)
{
    return rights.size() < 10 ? std::string(Letters) : rights.substr(1, 9);
}

}  // namespace

std::string RemoteAttrString(const std::vector<std::string>& rights)
{
    // Always "rs" or "rm" followed by nine tallies, 11 characters in all.
    std::string attr = rights.size() == 1 ? "rs" : "rm";
    for (int pos = 0; pos < 9; ++pos) {
        int set = 0;
        for (const std::string& r : rights)
            if (r.size() > static_cast<std::size_t>(pos + 1) && r[static_cast<std::size_t>(pos + 1)] == Letters[pos])
                ++set;
        attr += Tally(set, static_cast<int>(rights.size()));
    }
    return attr;
}

std::string OctalOfLetters(const std::string& nine)
{
    std::string out;
    for (int triple = 0; triple < 3; ++triple) {
        int digit = 0;
        for (int k = 0; k < 3; ++k) {
            const std::size_t at = static_cast<std::size_t>(triple * 3 + k);
            if (at < nine.size() && nine[at] == Letters[at])
                digit += 4 >> k;
        }
        out += static_cast<char>('0' + digit);
    }
    return out;
}

std::string LettersOfOctal(const std::string& octal)
{
    std::string out(9, '-');
    for (int triple = 0; triple < 3 && triple < static_cast<int>(octal.size()); ++triple) {
        const int digit = octal[static_cast<std::size_t>(triple)] - '0';
        for (int k = 0; k < 3; ++k)
            if (digit >= 0 && digit <= 7 && (digit & (4 >> k)))
                out[static_cast<std::size_t>(triple * 3 + k)] = Letters[triple * 3 + k];
    }
    return out;
}

std::string NewOctalPermissions(const std::string& attr, const std::string& rights)
{
    std::string nine = NineOf(rights);
    // Box choices begin at character 2 of the string. A '?', or a string too short, keeps the
    // entry's own letter.
    for (std::size_t pos = 0; pos < 9 && pos + 2 < attr.size(); ++pos) {
        const char choice = attr[pos + 2];
        if (choice == 'x')
            nine[pos] = Letters[pos];
        else if (choice == '-')
            nine[pos] = '-';
    }
    return OctalOfLetters(nine);
}

std::vector<std::string> ChmodSteps(const std::string& attr, const std::vector<std::string>& names,
                                    const std::vector<std::string>& rights)
{
    std::vector<std::string> steps;
    // Reverse list order. An entry without a rights text starts from rwxrwxrwx.
    for (std::size_t i = names.size(); i-- > 0;)
        steps.push_back("CMD SITE CHMOD " + NewOctalPermissions(attr, i < rights.size() ? rights[i] : "") + " " +
                        names[i]);
    steps.push_back("LIST");
    return steps;
}

std::string LocalAttrString(const std::vector<int>& attributes)
{
    std::string attr = attributes.size() == 1 ? "ls" : "lm";
    for (int bit : LocalBits) {
        int set = 0;
        for (int a : attributes)
            if (a & bit)
                ++set;
        attr += Tally(set, static_cast<int>(attributes.size()));
    }
    return attr;
}

int NewLocalAttributes(const std::string& attr, int old)
{
    int out = 0;
    for (std::size_t k = 0; k < LocalBits.size(); ++k) {
        // A missing character counts as '?', so the entry keeps its old bit.
        const char choice = k + 2 < attr.size() ? attr[k + 2] : '?';
        const int bit = LocalBits[k];
        if (choice == 'x' || (choice == '?' && (old & bit)))
            out |= bit;
    }
    return out;
}

}  // namespace workspace
