/*
 * Creates folders and files that only the owning user can read. It uses POSIX mkdir, stat and
 * chmod for folders and file modes, and Qt's QSaveFile to replace a file whole.
 */
#include "platform/PrivateFiles.h"

#include <QSaveFile>

#include <sys/stat.h>

#include <cerrno>

namespace platform {

bool MakePrivateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    // Parents are ordinary folders (the application folder, ~/.config); only
    // the last one is ours to close.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    // mkdir's mode is reduced by the umask, so the mode is checked and corrected below. An
    // existing folder (EEXIST) is accepted and tightened the same way.
    if (::mkdir(path.c_str(), PrivateFolderMode) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if ((st.st_mode & 07777) != PrivateFolderMode)
        ::chmod(path.c_str(), PrivateFolderMode);
    return true;
}

bool MakePrivateFile(const std::string& path)
{
    return ::chmod(path.c_str(), PrivateFileMode) == 0;
}

bool SavePrivateFile(const std::string& path, std::string_view bytes)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        // Discards the temporary file, so the file at path keeps its previous contents.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace platform
