// Delete, rename and make folder with the local pane active, and the removal
// of a local folder with everything below it.
#include "engine/Session.h"

#include "listings/MaskList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace engine {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool EntryExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Removes the entry `name` of the folder open as `parentFd`. A folder is
// opened without following a symbolic link, and everything inside it is
// reached through its own descriptor, so a link (or a folder swapped for a
// link meanwhile) is removed as a link and what it points to stays untouched.
void RemoveTreeAt(int parentFd, const char* name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parentFd, name, 0);  // a file, a link, or nothing we may enter
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> folders, others;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string child = entry->d_name;
        if (child == "." || child == "..")
            continue;
        struct stat st {};
        if (::fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            folders.push_back(child);
        else
            others.push_back(child);
    }
    for (const std::string& child : folders)
        RemoveTreeAt(fd, child.c_str());
    for (const std::string& child : others)
        ::unlinkat(fd, child.c_str(), 0);
    ::closedir(dir);  // closes fd
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

}  // namespace

void Session::RemoveLocalTree(const std::string& path)
{
    if (path.empty())
        return;
    RemoveTreeAt(AT_FDCWD, path.c_str());
}

void Session::DeleteLocalEntries()
{
    LogLine(".call DeleteLocalEntries");
    if (LocalPane.empty() || LocalPane.selectedCount() == 0)
        return;
    if (prefs_.Flag("Confirm Delete") && !AskYesNoText(DeleteQuestion(LocalPane, false)))
        return;
    for (int index : LocalPane.selectedIndexes()) {
        const std::string name = LocalPane.PaneItemName(index);
        if (RefuseUnsafeName(name))
            continue;  // ".." would take the parent folder with it
        const std::string path = JoinLocalPath(g_LocalDir, name);
        if (LocalPane.PaneItemKind(index) == kiv::fkDirectory)
            RemoveLocalTree(path);
        else
            ::unlink(path.c_str());
    }
    ui_.ListLocalDir();
}

void Session::RenameLocalEntries()
{
    if (LocalPane.selectedCount() == 0)
        return;
    std::string renamedTo, renamedFrom;
    for (int index : LocalPane.selectedIndexes()) {
        const std::string old = LocalPane.PaneItemName(index);
        if (RefuseUnsafeName(old))
            continue;
        g_Choice = LocalPane.PaneItemKind(index);
        LogLine("Status : " + GetText(g_Choice != 0 ? 355 : 354) + " " + old);
        std::string initial = old;
        for (;;) {
            Dialog.input = initial;
            Dialog.caption = GetText(g_Choice != 0 ? 353 : 352);
            Dialog.message = GetText(311) + Quoted(old);
            Dialog.hint = GetText(g_Choice != 0 ? 313 : 312) + " : " + Quoted(old);
            if (ui_.InputBox(Dialog) != DialogResult::Yes)
                break;
            const std::string wanted = Dialog.input;
            const std::string target = JoinLocalPath(g_LocalDir, wanted);
            if (EntryExists(target)) {
                Dialog.message = GetText(g_Choice != 0 ? 358 : 357) + " " + wanted + " " + GetText(356);
                Dialog.caption = GetText(359);
                Dialog.hint.clear();
                if (ui_.YesNoDialog(Dialog) != DialogResult::Yes) {
                    initial = wanted;  // offer the same entry again
                    continue;
                }
            }
            if (std::rename(JoinLocalPath(g_LocalDir, old).c_str(), target.c_str()) == 0) {
                LogLine(".log : " + Quoted(old) + " renamed to " + Quoted(wanted));
                renamedFrom = old;
                renamedTo = wanted;
            } else {
                LogLine("Error : " + GetText(361) + " " + Quoted(old));
            }
            break;
        }
        if (!renamedTo.empty())
            break;  // one rename per command
    }
    if (renamedTo.empty())
        return;
    ui_.ListLocalDir([this, renamedTo, renamedFrom] { SelectLocalEntry(renamedTo, renamedFrom); });
}

// Selects and focuses the first of the names the local pane holds.
void Session::SelectLocalEntry(const std::string& name, const std::string& otherwise)
{
    int index = LocalPane.indexOfName(name);
    if (index < 0)
        index = LocalPane.indexOfName(otherwise);
    if (index < 0)
        return;
    LocalPane.clearSelection();
    LocalPane.setSelected(index, true);
    LocalPane.setFocused(index);
    ui_.PaneChanged(kiv::LocalPane);
}

void Session::MakeLocalFolder()
{
    Dialog.input = GetText(315);
    Dialog.caption = GetText(331);
    Dialog.message = GetText(317);
    Dialog.hint.clear();
    if (ui_.InputBox(Dialog) != DialogResult::Yes)
        return;
    const std::string path = JoinLocalPath(g_LocalDir, Dialog.input);
    if (::mkdir(path.c_str(), 0777) == 0)
        ui_.ListLocalDir([this, made = Dialog.input] { SelectLocalEntry(made, {}); });
    else
        LogLine(GetText(332) + " " + Quoted(path));
}

}  // namespace engine
