#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>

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

}  // namespace platform
