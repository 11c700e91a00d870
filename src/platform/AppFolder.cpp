#include "platform/AppFolder.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <unistd.h>

namespace platform {

namespace {
std::string& overriddenFolder()
{
    static std::string folder;
    return folder;
}

std::string withSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}
}  // namespace

std::string applicationFolder()
{
    if (!overriddenFolder().empty())
        return overriddenFolder();
    const QByteArray fromEnv = qgetenv("KIVFTP_APP_DIR");
    if (!fromEnv.isEmpty())
        return withSeparator(fromEnv.toStdString());
    if (QCoreApplication::instance())
        return withSeparator(QCoreApplication::applicationDirPath().toStdString());
    return withSeparator(QDir::currentPath().toStdString());
}

void setApplicationFolder(const std::string& folder) { overriddenFolder() = withSeparator(folder); }

// An installed copy carries a marker beside the program and never writes into
// its folder, not even when root runs it.
bool applicationFolderWritable()
{
    const std::string folder = applicationFolder();
    return ::access(folder.c_str(), W_OK) == 0 && ::access((folder + InstalledMarkerFile).c_str(), F_OK) != 0;
}

namespace {

std::string userFolder(const char* variable, const char* belowHome)
{
    QString base = QString::fromLocal8Bit(qgetenv(variable));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + "/" + belowHome;
    const QString folder = base + "/kivftp/";
    // The base is the desktop's shared folder; ours in it holds the user's
    // session log, listings and temporary copies: the user's alone.
    QDir().mkpath(base);
    MakePrivateFolder((base + "/kivftp").toStdString());
    return folder.toStdString();
}

}  // namespace

std::string writableFolder()
{
    return applicationFolderWritable() ? applicationFolder() : userFolder("XDG_DATA_HOME", ".local/share");
}

std::string cacheFolder()
{
    return applicationFolderWritable() ? applicationFolder() : userFolder("XDG_CACHE_HOME", ".cache");
}

std::string tempFolder() { return cacheFolder() + "Temp/"; }

}  // namespace platform
