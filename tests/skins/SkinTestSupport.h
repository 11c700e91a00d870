#pragma once
// Scratch application folders with skins in them, and a host that records what
// loading and switching skins asked of the windows.
#include "skins/Skin.h"

#include <string>
#include <vector>

namespace skintest {

// The folder the build draws the shipped skins into.
std::string builtSkinsFolder();

void copyFolder(const std::string& from, const std::string& to);
void removeFile(const std::string& path);

// An application folder holding copies of the built Default and Dark skins.
void installBuiltSkins(const std::string& appFolder);

struct RecordingHost : skins::SkinHost {
    std::vector<std::string> log;
    std::vector<std::pair<skins::SkinReport, std::string>> messages;
    std::vector<skins::DirListValues> dirListColors;
    std::array<std::optional<std::string>, 6> cursors;
    int bitmapLoads = 0;
    int changes = 0;

    void logLine(const std::string& line) override { log.push_back(line); }
    std::string getText(int number) override
    {
        return number == skins::TextSkinNotFound ? "Skin not found:" : "using the Default skin";
    }
    void showMessage(skins::SkinReport how, const std::string& text) override
    {
        messages.emplace_back(how, text);
    }
    void applyDirListColors(const skins::DirListValues& colors) override { dirListColors.push_back(colors); }
    void loadSkinBitmaps(const skins::CurrentSkin&) override { ++bitmapLoads; }
    void loadCursors(const std::array<std::optional<std::string>, 6>& files) override { cursors = files; }
    void skinChanged(const skins::CurrentSkin&) override { ++changes; }
};

}  // namespace skintest
