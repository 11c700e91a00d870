/*
 * Maps the anonymous identity to one of five numbered boxes and back, and joins a loaded mask onto
 * a mask list with the right separator.
 */
#include "preferences/SettingsRules.h"

namespace preferences {

int AnonymousIdBox(const Preferences& p)
{
    // The custom identities are tested first, so a custom text equal to "MOZILLA@" checks box 4,
    // not box 2.
    if (p.AnonymousId == p.CustomID1)
        return 4;
    if (p.AnonymousId == p.CustomID2)
        return 5;
    if (p.AnonymousId == "MOZILLA@")
        return 2;
    if (p.AnonymousId == "IEUSER@")
        return 3;
    return 1;
}

std::string AnonymousIdOfBox(int box, const std::string& custom1, const std::string& custom2)
{
    switch (box) {
    case 2: return "MOZILLA@";
    case 3: return "IEUSER@";
    case 4: return custom1;
    case 5: return custom2;
    // Box 1 and any number outside 2..5 give the program's own identity.
    default: return ProgramAnonymousId;
    }
}

std::string AppendMask(const std::string& list, const std::string& mask)
{
    if (list.empty() || list.back() == ';' || list.back() == ',')
        return list + mask;
    return list + ";" + mask;
}

}  // namespace preferences
