// Where an installed copy keeps its files: its folders below the desktop's
// data and cache folders are the user's alone (mode 700), also when an older
// version left them open.
#include "platform/AppFolder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

unsigned ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(AppFolder, InstalledCopyKeepsItsFoldersPrivate)
{
    QTemporaryDir app, data, cache;
    const std::string appDir = app.path().toStdString();
    std::ofstream(appDir + "/" + platform::InstalledMarkerFile) << "";
    platform::setApplicationFolder(appDir);
    ::setenv("XDG_DATA_HOME", data.path().toUtf8().constData(), 1);
    ::setenv("XDG_CACHE_HOME", cache.path().toUtf8().constData(), 1);
    // One of them exists already, open to everyone.
    ::mkdir((cache.path().toStdString() + "/kivftp").c_str(), 0755);
    ::chmod((cache.path().toStdString() + "/kivftp").c_str(), 0755);
    ASSERT_FALSE(platform::applicationFolderWritable());
    const struct {
        std::string folder;
        std::string expected;
    } cases[] = {
        {platform::writableFolder(), data.path().toStdString() + "/kivftp/"},
        {platform::cacheFolder(), cache.path().toStdString() + "/kivftp/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.folder, c.expected);
        EXPECT_EQ(ModeOf(c.folder), 0700u) << c.folder;
    }
}
