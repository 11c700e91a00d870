// Measures how long the window's event loop is kept from turning while it
// downloads through the queue with the session log on:
//   kivftp-ui-latency ftp://host:port/folder/ FILE LOCALDIR
// A 1 ms precise timer notes how late each of its ticks comes; the longest
// gap and the 99th percentile are printed with the transfer's wall time.
#include "engine/Session.h"
#include "platform/AppFolder.h"
#include "preferences/Preferences.h"
#include "shell/Shell.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: kivftp-ui-latency ftp://host:port/folder/ FILE LOCALDIR\n");
        return 2;
    }
    const std::string url = argv[1], file = argv[2], local = argv[3];
    kivtest::ScratchDir scratch;
    scratch.useAsXdgHome();
    const std::string appDir = scratch.file("app");
    fs::create_directories(appDir);
    for (const char* entry : {"english.dll", "Skins"})
        fs::copy(fs::path(KIV_APP_DIR) / entry, fs::path(appDir) / entry, fs::copy_options::recursive);
    platform::setApplicationFolder(appDir + "/");
    fs::create_directories(scratch.file("config/kivftp"));
    std::ofstream(scratch.file("config/kivftp/kivftp.reg"))
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0]\n\"Last Dir\"=\"" << local << "\"\n";

    shell::ShellOptions o;
    o.registerFtpHandler = false;
    shell::Shell sh(o);
    if (!sh.Start({QString::fromStdString(url)}))
        return 1;
    engine::Session& s = sh.session();
    if (!kivtest::waitUntil([&] { return s.g_Connected && s.g_Status == engine::gsIdle; }, 30000)) {
        std::fprintf(stderr, "could not connect to %s\n", url.c_str());
        return 1;
    }
    const int index = s.RemotePane.indexOfName(file);
    if (index < 0) {
        std::fprintf(stderr, "%s is not listed\n", file.c_str());
        return 1;
    }
    s.RemotePane.setSelected(index, true);

    std::vector<qint64> gaps;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(now - last);
        last = now;
    });
    QElapsedTimer wall;
    wall.start();
    clock.start();
    tick.start();
    s.mnu_DownloadClick();
    kivtest::waitUntil([&] { return s.TransferQueue.empty() && s.g_Status == engine::gsIdle; }, 600000);
    const double seconds = wall.nsecsElapsed() / 1e9;
    tick.stop();
    std::sort(gaps.begin(), gaps.end());
    const double maxMs = gaps.empty() ? 0 : gaps.back() / 1e6;
    const double p99Ms = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100] / 1e6;
    std::printf("transfer %.2f s, event-loop gaps: longest %.1f ms, 99th percentile %.1f ms, %zu ticks\n", seconds,
                maxMs, p99Ms, gaps.size());
    sh.Shutdown();
    return 0;
}
