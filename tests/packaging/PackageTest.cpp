// The Debian package, extracted into a temporary root: what it holds, and
// the programs run from there, read-only, with their files in the XDG folders.
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

struct Ran {
    int exitCode = -1;
    std::string out;  // stdout and stderr together
};

Ran runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
               int waitMs = 240000)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.out = "(did not end) ";
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out += p.readAll().toStdString();
    return r;
}

std::set<std::string> filesUnder(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

bool installed(const char* program) { return QProcess::execute("sh", {"-c", QString("command -v ") + program + " >/dev/null"}) == 0; }

struct Package : ::testing::Test {
    kivtest::ScratchDir scratch;
    fs::path root, appDir;
    QProcessEnvironment env;

    void SetUp() override
    {
        if (!installed("cpack") || !installed("dpkg-deb") || !installed("dpkg-shlibdeps"))
            GTEST_SKIP() << "needs cpack, dpkg-deb and dpkg-shlibdeps (dpkg-dev)";
        const std::string out = scratch.file("out");
        const Ran built = runProgram("cpack", {"-G", "DEB", "--config", KIV_BINARY_DIR "/CPackConfig.cmake", "-B",
                                               QString::fromStdString(out)});
        ASSERT_EQ(built.exitCode, 0) << built.out;
        const QStringList debs = QDir(QString::fromStdString(out)).entryList({"kivftp_*_amd64.deb"});
        ASSERT_EQ(debs.size(), 1) << built.out;
        deb = out + "/" + debs.front().toStdString();
        root = scratch.file("root");
        const Ran extracted = runProgram("dpkg-deb", {"-x", QString::fromStdString(deb), QString::fromStdString(root)});
        ASSERT_EQ(extracted.exitCode, 0) << extracted.out;
        appDir = root / "usr/lib/kivftp";
        // Read-only as far as the file modes go (root may still write: the
        // installed-copy marker is what keeps the program out).
        ASSERT_EQ(QProcess::execute("chmod", {"-R", "a-w", QString::fromStdString((root / "usr").string())}), 0);

        const std::string home = scratch.file("home");
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", QString::fromStdString(home));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/data"));
        env.insert("XDG_CACHE_HOME", QString::fromStdString(home + "/cache"));
        env.remove("KIVFTP_APP_DIR");
    }
    void TearDown() override
    {
        // The scratch folder must be removable again.
        if (!root.empty() && fs::exists(root))
            QProcess::execute("chmod", {"-R", "u+w", QString::fromStdString(root.string())});
    }
    QString path(const char* inRoot) const { return QString::fromStdString((root / inRoot).string()); }
    std::string deb;
};

}  // namespace

TEST_F(Package, HoldsTheProgramsAndWhatADesktopNeeds)
{
    for (const char* link : {"usr/bin/kivftp", "usr/bin/kivftp-cli"}) {
        ASSERT_TRUE(fs::is_symlink(root / link)) << link;
        const fs::path target = fs::read_symlink(root / link);
        EXPECT_TRUE(target.is_relative()) << target;
        EXPECT_EQ(fs::canonical(root / link).parent_path(), fs::canonical(appDir)) << link;
    }
    for (const char* f : {"kivftp", "kivftp-cli", "english.dll", "german.dll", "Skins/Default/skin.ini",
                          "kivftp.installed"})
        EXPECT_TRUE(fs::exists(appDir / f)) << f;
    const std::string desktop = kivtest::readFile((root / "usr/share/applications/kivftp.desktop").string());
    EXPECT_NE(desktop.find("MimeType=x-scheme-handler/ftp;"), std::string::npos);
    for (const char* size : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256"})
        EXPECT_TRUE(fs::exists(root / "usr/share/icons/hicolor" / size / "apps/kivftp.png")) << size;
    for (const char* f : {"usr/share/man/man1/kivftp.1.gz", "usr/share/man/man1/kivftp-cli.1.gz",
                          "usr/share/bash-completion/completions/kivftp-cli", "usr/share/doc/kivftp/copyright",
                          "usr/share/doc/kivftp/changelog.gz"})
        EXPECT_TRUE(fs::exists(root / f)) << f;
    // The dependencies by their Debian names, found from what the programs link.
    const Ran depends = runProgram("dpkg-deb", {"-f", QString::fromStdString(deb), "Depends"});
    for (const char* name : {"libqt6core6", "libqt6widgets6", "libc6", "qt6-qpa-plugins"})
        EXPECT_NE(depends.out.find(name), std::string::npos) << depends.out;
}

TEST_F(Package, ProgramsRunFromTheExtractedRootAndWriteOnlyIntoXdgFolders)
{
    const std::set<std::string> shipped = filesUnder(appDir);
    const Ran version = runProgram(path("usr/bin/kivftp-cli"), {"--version"}, env, 20000);
    EXPECT_EQ(version.exitCode, 0) << version.out;
    EXPECT_EQ(version.out.rfind("kivftp-cli 1.0\nQt 6.", 0), 0u) << version.out;

    kivtest::ScratchDir serverRoot;
    kivtest::writeFile(serverRoot.file("hello.txt"), "hello\n");
    auto server = kivtest::startPyFtpd(serverRoot.path());
    ASSERT_TRUE(server->started());
    const QString url = QString("ftp://user:pass@127.0.0.1:%1/").arg(server->port());
    const Ran listing = runProgram(path("usr/bin/kivftp-cli"), {"-q", "--ls", url}, env, 60000);
    EXPECT_EQ(listing.exitCode, 0) << listing.out;
    EXPECT_EQ(listing.out.rfind("hello.txt\t", 0), 0u) << listing.out;
    const std::string home = env.value("HOME").toStdString();
    // pyftpdlib offers MLST, so the folder is listed with MLSD.
    EXPECT_NE(kivtest::readFile(home + "/data/kivftp/session.log").find("Command : MLSD"), std::string::npos);

    // The window, offscreen, connects to the same server.
    QProcess window;
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::MergedChannels);
    window.start(path("usr/bin/kivftp"), {url});
    ASSERT_TRUE(window.waitForStarted(10000));
    const std::string log = home + "/data/kivftp/session.log";
    const bool loggedIn = kivtest::waitUntil([&] {
        return kivtest::readFile(log).find("Status : 230") != std::string::npos &&
               kivtest::readFile(log).find("KivFTP 1.0") != std::string::npos;
    }, 30000);
    window.terminate();
    if (!window.waitForFinished(10000)) {
        window.kill();
        window.waitForFinished(5000);
    }
    EXPECT_TRUE(loggedIn) << window.readAll().toStdString() << kivtest::readFile(log);
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the session file is the user's alone";
    EXPECT_EQ(filesUnder(appDir), shipped) << "nothing was written beside the programs";
    EXPECT_TRUE(fs::is_directory(home + "/cache/kivftp/Temp"));
}
