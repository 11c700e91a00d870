#pragma once
// The skin folder: which files a skin must hold, finding them, listing the skins.
#include "skins/SkinValues.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skins {

// A skin is usable only when every one of these exists; checked in this order.
extern const std::array<const char*, 29> RequiredSkinFiles;

// The twelve toolbar buttons: their skin.ini key prefix and their bitmap, in toolbar order.
struct ToolButtonFile {
    const char* key;
    const char* bitmap;
};
extern const std::array<ToolButtonFile, ToolButtonCount> ToolButtonFiles;

// Background of the settings pages.
inline constexpr const char* PrefencesBackgroundFile = "PrefencesBackground.bmp";

// Optional cursors and the slot each one fills.
enum class CursorSlot { Arrow = 1, SizeNS = 2, SizeWE = 3, Size = 4, Hand = 5, Close = 6 };
struct CursorFile {
    CursorSlot slot;
    const char* file;
};
extern const std::array<CursorFile, 6> SkinCursorFiles;

// The folder of a skin: application folder + "Skins/" + name + "/", where both
// "Skins" and the skin's folder are matched case-insensitively when they exist.
std::string SkinFolderPath(const std::string& appFolder, const std::string& skinName);

// Full path of `name` inside `folder` (which ends with a separator). A file of that
// name in another letter case is found too; without any match the path is built as
// spelt. A name with "\" or "/" is followed component by component.
std::string FindInFolder(const std::string& folder, const std::string& name);
bool ExistsInFolder(const std::string& folder, const std::string& name);

// Full path (as spelt) of the first required file that is missing, if any.
std::optional<std::string> FirstMissingSkinFile(const std::string& folder);

// The message for a missing file: "Cannot find" + line feed + carriage return + path.
std::string CannotFindMessage(const std::string& path);

// How CheckSkinFolder's message reaches the user: the program's skinned message
// window once the skin is up, a plain message box before that.
enum class SkinReport { SkinnedMessage, PlainMessageBox };
using SkinMessageSink = std::function<void(SkinReport, const std::string& text)>;

// True when all required files exist; otherwise reports the first missing one.
bool CheckSkinFolder(const std::string& folder, SkinReport how, const SkinMessageSink& show);

// Names of the sub-folders of `skinsFolder` that hold "skin.ini" and "SkinPreview.bmp"
// and whose [Version] SkinVersion is 2, sorted without regard to case.
std::vector<std::string> ListValidSkins(const std::string& skinsFolder);

// The start-up checks of the default skin. The message is empty when all is well.
struct DefaultSkinCheck {
    bool ok = true;
    std::string message;
};
DefaultSkinCheck CheckDefaultSkin(const std::string& appFolder);

// The cursor files found in a skin folder, by slot (index slot − 1). Empty when the
// skin's own cursors are switched off. The close slot falls back to whatever the
// arrow slot holds, which the caller applies.
std::array<std::optional<std::string>, 6> FindSkinCursors(const std::string& folder, bool useSkinCursors);

}  // namespace skins
