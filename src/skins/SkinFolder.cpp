/*
 * Finds skin files without regard to letter case, checks that a skin folder holds every required
 * file, lists the selectable skins and collects the optional cursor files. FindInFolder is the
 * base of the rest: it walks a relative name one component at a time and takes the directory's own
 * spelling when an entry differs only in case. SkinFolderPath, FirstMissingSkinFile,
 * CheckSkinFolder and CheckDefaultSkin build on it, and ListValidSkins also reads each candidate's
 * skin.ini version.
 */
#include "skins/SkinFolder.h"

#include "skins/IniFile.h"
#include "skins/SkinIni.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace skins {

// The order of this list decides which missing file is reported when several are absent.
const std::array<const char*, 29> RequiredSkinFiles = {
    "Active.bmp",          "Border.bmp",        "ButtonYes.bmp",         "ButtonNo.bmp",
    "MenuBackground.bmp",  "Passive.bmp",       "SettingsYes.bmp",       "SettingsApply.bmp",
    "SettingsNo.bmp",      "SimpleStatusBar.bmp", "skin.ini",            "SkinPreview.bmp",
    "StatusBar.bmp",       "System.bmp",        "ToolsAbort.bmp",        "ToolsBackground.bmp",
    "ToolsConnect.bmp",    "ToolsDelete.bmp",   "ToolsDisconnect.bmp",   "ToolsDownload.bmp",
    "ToolsExit.bmp",       "ToolsMkDir.bmp",    "ToolsRefresh.bmp",      "ToolsRename.bmp",
    "ToolsSkin.bmp",       "ToolsUpload.bmp",   "ToolsView.bmp",         "version2.txt",
    "YesNoBackground.bmp",
};

const std::array<ToolButtonFile, ToolButtonCount> ToolButtonFiles = {{
    {"Connect", "ToolsConnect.bmp"},
    {"Disconnect", "ToolsDisconnect.bmp"},
    {"Upload", "ToolsUpload.bmp"},
    {"Download", "ToolsDownload.bmp"},
    {"Abort", "ToolsAbort.bmp"},
    {"Refresh", "ToolsRefresh.bmp"},
    {"Delete", "ToolsDelete.bmp"},
    {"MkDir", "ToolsMkDir.bmp"},
    {"View", "ToolsView.bmp"},
    {"Rename", "ToolsRename.bmp"},
    {"Skin", "ToolsSkin.bmp"},
    {"Exit", "ToolsExit.bmp"},
}};

const std::array<CursorFile, 6> SkinCursorFiles = {{
    {CursorSlot::Arrow, "arrow.cur"},
    {CursorSlot::SizeNS, "sizens.cur"},
    {CursorSlot::SizeWE, "sizewe.cur"},
    {CursorSlot::Size, "size.cur"},
    {CursorSlot::Hand, "hand.cur"},
    {CursorSlot::Close, "close.cur"},
}};

namespace {

std::string withSeparator(std::string folder)
{
    // An empty folder becomes "/", so callers can always append a file name directly.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The entry of `folder` called `name` in any letter case; the exact spelling first.
std::optional<std::string> findEntryNoCase(const std::string& folder, const std::string& name)
{
    const QString qFolder = QString::fromStdString(folder);
    const QString qName = QString::fromStdString(name);
    // The exact spelling is tried first so that the usual case needs no directory listing.
    if (QFileInfo::exists(qFolder + qName))
        return folder + name;
    const QStringList entries =
        QDir(qFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(qName, Qt::CaseInsensitive) == 0)
            return folder + entry.toStdString();
    }
    return std::nullopt;
}

}  // namespace

std::string FindInFolder(const std::string& folder, const std::string& name)
{
    std::string path = withSeparator(folder);
    std::string rest = name;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // With folder "/app/Skins/" and name "Sub\\File.BMP", the backslash becomes '/', "Sub" matches
    // an entry "sub" and gets a '/', then "File.BMP" matches "file.bmp", giving
    // "/app/Skins/sub/file.bmp". Empty and "." components are skipped, so "a//b" and "./b" resolve
    // like "a/b" and "b".
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string part = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        const auto found = findEntryNoCase(path, part);
        // A component with no match is kept as spelt so that later components still form a path;
        // the result then names a file that does not exist.
        path = found ? *found : path + part;
        if (!rest.empty())
            path += '/';
    }
    return path;
}

bool ExistsInFolder(const std::string& folder, const std::string& name)
{
    return QFileInfo::exists(QString::fromStdString(FindInFolder(folder, name)));
}

std::string SkinFolderPath(const std::string& appFolder, const std::string& skinName)
{
    // "Skins" is matched first, then the skin name inside it, and the result always ends with '/'
    // so file names can be appended.
    return withSeparator(FindInFolder(FindInFolder(appFolder, "Skins") + "/", skinName));
}

std::optional<std::string> FirstMissingSkinFile(const std::string& folder)
{
    for (const char* name : RequiredSkinFiles) {
        if (!ExistsInFolder(folder, name))
            return withSeparator(folder) + name;
    }
    return std::nullopt;
}

std::string CannotFindMessage(const std::string& path) { return "Cannot find\n\r" + path; }

bool CheckSkinFolder(const std::string& folder, SkinReport how, const SkinMessageSink& show)
{
    const auto missing = FirstMissingSkinFile(folder);
    if (!missing)
        return true;
    if (show)
        show(how, CannotFindMessage(*missing));
    return false;
}

std::vector<std::string> ListValidSkins(const std::string& skinsFolder)
{
    std::vector<std::string> names;
    // Only sub-folders are listed; each must hold both skin.ini and SkinPreview.bmp, and others
    // are skipped without a message.
    const QStringList folders = QDir(QString::fromStdString(skinsFolder))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : folders) {
        const std::string folder = withSeparator(skinsFolder) + entry.toStdString() + "/";
        if (!ExistsInFolder(folder, "skin.ini") || !ExistsInFolder(folder, "SkinPreview.bmp"))
            continue;
        // A skin.ini whose version reads as anything but 2, including an unreadable file, excludes
        // the folder.
        if (ReadSkinVersion(IniFile::load(FindInFolder(folder, "skin.ini"))) != 2)
            continue;
        names.push_back(entry.toStdString());
    }
    // Comparing as QString without regard to case puts "alpha" before "Beta".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

DefaultSkinCheck CheckDefaultSkin(const std::string& appFolder)
{
    // skin.ini and version2.txt are also in the required list; testing them first only gives them
    // more specific messages before the general missing-file one.
    const std::string folder = SkinFolderPath(appFolder, "Default");
    if (!ExistsInFolder(folder, "skin.ini"))
        return {false, "Fatal error: default skin not found.\n\rIt should be in Skins\\Default folder"};
    if (!ExistsInFolder(folder, "version2.txt"))
        return {false, "Fatal error: default skin has another version."};
    if (const auto missing = FirstMissingSkinFile(folder))
        return {false, CannotFindMessage(*missing)};
    return {};
}

std::array<std::optional<std::string>, 6> FindSkinCursors(const std::string& folder, bool useSkinCursors)
{
    std::array<std::optional<std::string>, 6> found;
    // With skin cursors switched off, all six slots stay empty.
    if (!useSkinCursors)
        return found;
    for (const CursorFile& cursor : SkinCursorFiles) {
        const std::string path = FindInFolder(folder, cursor.file);
        // isFile skips a folder that happens to carry a cursor's name. The slot value minus one is
        // the index, so Arrow (1) fills index 0 and Close (6) fills index 5.
        if (QFileInfo(QString::fromStdString(path)).isFile())
            found[static_cast<int>(cursor.slot) - 1] = path;
    }
    return found;
}

}  // namespace skins
