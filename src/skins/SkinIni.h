#pragma once
// Reading "skin.ini" into SkinValues: every key with its default and conversion.
#include "skins/IniFile.h"
#include "skins/SkinValues.h"

#include <optional>
#include <string>
#include <string_view>

namespace skins {

// "RRGGBB" to a Windows colour value. Only the first six characters count; a shorter
// text or one whose first six are not all hexadecimal gives no value.
std::optional<Color> ParseSkinColor(std::string_view text);

// "left" and "right" in any case; every other text means centred.
Alignment ParseAlignment(const std::string& text);

// Reads every section in a fixed order; keys that are absent or unusable take their
// defaults, so nothing of a previously loaded skin can survive.
SkinValues ReadSkinValues(const IniFile& ini);

// [Version] SkinVersion, 0 when absent.
int ReadSkinVersion(const IniFile& ini);

}  // namespace skins
