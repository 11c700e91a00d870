/*
 * Builds scratch application folders for the skin tests: copies the skins the build produced into
 * them, and removes files from those copies. Failed removals throw, so a test cannot go on with a
 * folder other than the one it set up.
 */
#include "SkinTestSupport.h"

#include <filesystem>
#include <QFile>
#include <stdexcept>

namespace skintest {

// KIV_APP_DIR is a compile-time path to the build's application folder.
std::string builtSkinsFolder() { return std::string(KIV_APP_DIR) + "/Skins/"; }

void copyFolder(const std::string& from, const std::string& to)
{
    // The target folder and its parents are created first, so copying into a fresh scratch folder
    // works.
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        // Subfolders are skipped; only files directly in the folder are copied.
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename());
    }
}

void removeFile(const std::string& path)
{
    // A file that is already missing also throws, which stops a test that meant to damage a skin
    // in a particular way.
    if (!QFile::remove(QString::fromStdString(path)))
        throw std::runtime_error("cannot remove " + path);
}

void installBuiltSkins(const std::string& appFolder)
{
    // Only Default and Dark are installed, which is why the folder tests expect exactly these two
    // to be valid at the start.
    copyFolder(builtSkinsFolder() + "Default", appFolder + "/Skins/Default");
    copyFolder(builtSkinsFolder() + "Dark", appFolder + "/Skins/Dark");
}

}  // namespace skintest
