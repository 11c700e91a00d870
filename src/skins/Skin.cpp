/*
 * Holds the skin in use (name, folder, values, cursor files) and drives its loading through a
 * SkinHost. At start-up ResolveCurrentSkin settles the name, falling back to "Default", and
 * LoadSkin then reads skin.ini and hands colours, bitmaps and cursors to the host. ChangeSkin
 * checks a new folder first and changes state and reloads only when the check passes.
 */
#include "skins/Skin.h"

#include "skins/IniFile.h"
#include "skins/SkinIni.h"

namespace skins {

bool IsPlainSkinName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
           && name.find('\\') == std::string::npos;
}

// folder_ is computed from name_, which is declared before it and so already holds "Default" here.
CurrentSkin::CurrentSkin(std::string appFolder)
    : appFolder_(std::move(appFolder)), folder_(SkinFolderPath(appFolder_, name_))
{
}

std::string CurrentSkin::filePath(const std::string& fileName) const
{
    return FindInFolder(folder_, fileName);
}

void CurrentSkin::ResolveCurrentSkin(const std::string& storedName, SkinHost& host)
{
    name_ = storedName;
    // nameToSave_ keeps the stored name even when the fallback below replaces name_.
    nameToSave_ = storedName;
    // Beyond a missing skin.ini, a skin lacking any required file would be drawn
    // with holes, so it falls back as well.
    const bool usable = IsPlainSkinName(name_)
                        && !FirstMissingSkinFile(SkinFolderPath(appFolder_, name_)).has_value();
    if (!usable) {
        host.logLine("Fatal : " + host.getText(TextSkinNotFound) + " " + name_ + " - "
                     + host.getText(TextUsingDefaultSkin));
        name_ = "Default";
    }
    folder_ = SkinFolderPath(appFolder_, name_);
}

void CurrentSkin::LoadSkin(bool useSkinCursors, SkinHost& host)
{
    // The folder is recomputed so loading follows whatever name_ holds at this point, including
    // "Default" after a fallback.
    folder_ = SkinFolderPath(appFolder_, name_);
    values_ = ReadSkinValues(IniFile::load(filePath("skin.ini")));
    host.applyDirListColors(values_.dirList);
    host.loadSkinBitmaps(*this);
    cursorFiles_ = FindSkinCursors(folder_, useSkinCursors);
    host.loadCursors(cursorFiles_);
}

bool CurrentSkin::ChangeSkin(const std::string& name, bool useSkinCursors, SkinHost& host)
{
    // With an empty skin name, SkinFolderPath gives the Skins folder itself, so the message shows
    // that folder with the rejected name appended.
    if (!IsPlainSkinName(name)) {
        host.showMessage(SkinReport::SkinnedMessage,
                         CannotFindMessage(SkinFolderPath(appFolder_, "") + name));
        return false;
    }
    const auto show = [&host](SkinReport how, const std::string& text) { host.showMessage(how, text); };
    if (!CheckSkinFolder(SkinFolderPath(appFolder_, name), SkinReport::SkinnedMessage, show))
        return false;
    // State changes only after the folder check passes, so a failed switch leaves name, folder and
    // nameToSave untouched.
    name_ = name;
    folder_ = SkinFolderPath(appFolder_, name_);
    nameToSave_ = name;
    host.logLine("Changing skin to " + name);
    LoadSkin(useSkinCursors, host);
    host.skinChanged(*this);
    return true;
}

}  // namespace skins
