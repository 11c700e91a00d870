#pragma once
// The skin in use: its name, folder and values, loading it, the start-up fallback
// and switching skins.
#include "skins/SkinFolder.h"
#include "skins/SkinValues.h"

#include <array>
#include <optional>
#include <string>

namespace skins {

class CurrentSkin;

// What loading or switching a skin asks of the rest of the program. The windows
// implement it; until they do, the defaults do nothing.
class SkinHost {
public:
    virtual ~SkinHost() = default;
    virtual void logLine(const std::string& line) { (void)line; }
    // A text of the current language library by number.
    virtual std::string getText(int number) { return std::to_string(number); }
    virtual void showMessage(SkinReport how, const std::string& text) { (void)how, (void)text; }
    // The four directory lists take the skin's background and text colours.
    virtual void applyDirListColors(const DirListValues& colors) { (void)colors; }
    // Load the toolbar buttons, "ButtonYes.bmp"/"ButtonNo.bmp", lay out toolbar and menu bar.
    virtual void loadSkinBitmaps(const CurrentSkin& skin) { (void)skin; }
    // Register the skin's cursor files by slot (index slot − 1); absent ones keep
    // the system cursor, the close slot takes what the arrow slot holds.
    virtual void loadCursors(const std::array<std::optional<std::string>, 6>& files) { (void)files; }
    // After a switch: lay the main window out again, give the site manager its
    // [Bookmarks] values, resize and repaint every skinned window.
    virtual void skinChanged(const CurrentSkin& skin) { (void)skin; }
};

// Language texts of the fallback log line.
inline constexpr int TextSkinNotFound = 350;
inline constexpr int TextUsingDefaultSkin = 351;

class CurrentSkin {
public:
    explicit CurrentSkin(std::string appFolder);

    const std::string& name() const { return name_; }
    const std::string& folder() const { return folder_; }  // with trailing separator
    // The value to store as "Current skin" at exit; changed only by a switch.
    const std::string& nameToSave() const { return nameToSave_; }
    const SkinValues& values() const { return values_; }
    const std::array<std::optional<std::string>, 6>& cursorFiles() const { return cursorFiles_; }
    // Full path of a file named by the skin, found without regard to letter case.
    std::string filePath(const std::string& fileName) const;

    // Start-up, with the stored "Current skin": a skin that cannot be used falls
    // back to "Default" with a "Fatal : " log line.
    void ResolveCurrentSkin(const std::string& storedName, SkinHost& host);
    // Reads skin.ini of the current folder and hands the values to the windows.
    void LoadSkin(bool useSkinCursors, SkinHost& host);
    // Switches to `name` when its folder holds every required file; otherwise the
    // missing file is reported in the skinned message window and the skin stays.
    bool ChangeSkin(const std::string& name, bool useSkinCursors, SkinHost& host);

private:
    std::string appFolder_;
    std::string name_ = "Default";
    std::string folder_;
    std::string nameToSave_ = "Default";
    SkinValues values_;
    std::array<std::optional<std::string>, 6> cursorFiles_;
};

// A skin name is one folder name below "Skins": not empty, no separators, not "." or "..".
bool IsPlainSkinName(const std::string& name);

}  // namespace skins
