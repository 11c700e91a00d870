// The program installed under a prefix runs from there, and with its folder
// installed it writes its files to the user's XDG folders instead.
#include "TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(Install, TheInstalledProgramRunsAndWritesIntoTheUsersFolders)
{
    kivtest::ScratchDir scratch;
    const std::string prefix = scratch.file("prefix");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", KIV_BINARY_DIR, "--prefix", QString::fromStdString(prefix)});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const fs::path bin = fs::path(prefix) / "bin" / "kivftp";
    ASSERT_TRUE(fs::is_symlink(bin));
    const fs::path appDir = fs::canonical(bin).parent_path();
    for (const char* f : {"kivftp", "english.dll", "german.dll", "Skins/Default/skin.ini", "Skins/Dark/skin.ini",
                          "kivftp.installed"})
        EXPECT_TRUE(fs::exists(appDir / f)) << f;
    const std::string desktop = kivtest::readFile(prefix + "/share/applications/kivftp.desktop");
    EXPECT_NE(desktop.find("MimeType=x-scheme-handler/ftp;"), std::string::npos);
    EXPECT_TRUE(fs::exists(prefix + "/share/icons/hicolor/scalable/apps/kivftp.svg"));

    const std::string home = scratch.file("home");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/data"));
    env.insert("XDG_CACHE_HOME", QString::fromStdString(home + "/cache"));
    env.remove("KIVFTP_APP_DIR");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromStdString(bin.string()), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const std::string log = home + "/data/kivftp/session.log";
    const bool logged = kivtest::waitUntil([&] {
        return fs::exists(log) && kivtest::readFile(log).find("KivFTP 1.0") != std::string::npos;
    }, 30000);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(logged) << program.readAll().toStdString();
    EXPECT_FALSE(fs::exists(appDir / "session.log"));
    EXPECT_FALSE(fs::exists(appDir / "Temp"));
    EXPECT_TRUE(fs::is_directory(home + "/cache/kivftp/Temp"));
    // The link handler names the installed program.
    const std::string handler = kivtest::readFile(home + "/data/applications/kivftp.desktop");
    EXPECT_NE(handler.find((appDir / "kivftp").string()), std::string::npos);
}

}  // namespace
