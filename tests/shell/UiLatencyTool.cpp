// Measures how long the window's event loop is kept from turning while it
// works, with the session log on:
//   kivftp-ui-latency download ftp://host:port/folder/ FILE LOCALDIR
//   kivftp-ui-latency remote-list ftp://host:port/ FOLDER
//   kivftp-ui-latency local-list LOCALDIR
//   kivftp-ui-latency upload ftp://host:port/folder/ LOCALFILE
// A 1 ms precise timer notes how late each of its ticks comes; the longest
// gap and the 99th percentile are printed with the work's wall time (for the
// listings: from the command to the list painted with its entries).
#include "engine/Session.h"
#include "platform/AppFolder.h"
#include "preferences/Preferences.h"
#include "shell/Shell.h"
#include "TestSupport.h"
#include "workspace/MainWindow.h"
#include "workspace/PaneListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records the lateness of a 1 ms timer while it runs.
class LoopWatch {
public:
    LoopWatch()
    {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(1);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (now - last_ > worst_) {
                worst_ = now - last_;
                worstAt_ = last_;
            }
            gaps_.push_back(now - last_);
            last_ = now;
        });
    }
    void start()
    {
        gaps_.clear();
        worst_ = worstAt_ = 0;
        clock_.start();
        last_ = 0;
        wall_.start();
        tick_.start();
    }
    void stop(const char* what)
    {
        const double seconds = wall_.nsecsElapsed() / 1e9;
        tick_.stop();
        std::sort(gaps_.begin(), gaps_.end());
        const double maxMs = gaps_.empty() ? 0 : gaps_.back() / 1e6;
        const double p99Ms = gaps_.empty() ? 0 : gaps_[gaps_.size() * 99 / 100] / 1e6;
        std::printf("%s: %.2f s, event-loop gaps: longest %.1f ms (from %.2f s on), 99th percentile %.1f ms, "
                    "%zu turns\n",
                    what, seconds, maxMs, worstAt_ / 1e9, p99Ms, gaps_.size());
    }

private:
    QTimer tick_;
    QElapsedTimer clock_, wall_;
    qint64 last_ = 0;
    qint64 worst_ = 0, worstAt_ = 0;
    std::vector<qint64> gaps_;
};

// Waits as the program's own event loop does: asleep until something
// happens. (A loop of processEvents calls never sleeps; while it spins it
// takes a core from the server and the system's copying, and a transfer
// measured under it is slower than the window's.)
bool waitInLoop(const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return done();
}

bool waitIdle(engine::Session& s, int ms)
{
    return waitInLoop([&] { return s.g_Connected && s.g_Status == engine::gsIdle && s.g_StepQueue.empty(); }, ms);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: kivftp-ui-latency download URL FILE LOCALDIR | remote-list URL FOLDER | "
                             "local-list LOCALDIR | upload URL LOCALFILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    kivtest::ScratchDir scratch;
    scratch.useAsXdgHome();
    const std::string appDir = scratch.file("app");
    fs::create_directories(appDir);
    for (const char* entry : {"english.dll", "Skins"})
        fs::copy(fs::path(KIV_APP_DIR) / entry, fs::path(appDir) / entry, fs::copy_options::recursive);
    platform::setApplicationFolder(appDir + "/");
    const std::string local = mode == "download" && argc > 4 ? argv[4] : scratch.path();
    fs::create_directories(scratch.file("config/kivftp"));
    std::ofstream(scratch.file("config/kivftp/kivftp.reg"))
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0]\n\"Last Dir\"=\"" << local << "\"\n";

    shell::ShellOptions o;
    o.registerFtpHandler = false;
    shell::Shell sh(o);
    const QStringList address = mode == "local-list" ? QStringList() : QStringList{QString::fromLocal8Bit(argv[2])};
    if (!sh.Start(address))
        return 1;
    engine::Session& s = sh.session();
    workspace::MainWindow& w = sh.window();
    LoopWatch watch;

    if (mode == "local-list") {
        w.localFolderEdit().setText(QString::fromLocal8Bit(argv[2]));
        watch.start();
        QMetaObject::invokeMethod(&w.localFolderEdit(), "returnPressed");
        waitInLoop([&] { return s.LocalPane.count() > 1; }, 600000);
        w.paneView(1).repaint();
        kivtest::pumpEvents(50);
        watch.stop(("local folder of " + std::to_string(s.LocalPane.count()) + " entries").c_str());
        sh.Shutdown();
        return 0;
    }
    if (!waitIdle(s, 30000)) {
        std::fprintf(stderr, "could not connect to %s\n", argv[2]);
        return 1;
    }
    if (mode == "remote-list" && argc > 3) {
        s.SetListingsFromServerOnly(true);
        watch.start();
        s.v_FTPCwd(argv[3]);
        waitIdle(s, 600000);
        w.paneView(2).repaint();
        kivtest::pumpEvents(50);
        watch.stop(("remote folder of " + std::to_string(s.RemotePane.count()) + " entries").c_str());
        sh.Shutdown();
        return 0;
    }
    if (mode == "upload" && argc > 3) {
        watch.start();
        s.UploadFiles({argv[3]});
        waitInLoop([&] { return s.TransferQueue.empty() && s.g_Status == engine::gsIdle; }, 600000);
        watch.stop("1 file uploaded through the queue");
        sh.Shutdown();
        return 0;
    }
    if (mode != "download" || argc < 5)
        return 2;
    const int index = s.RemotePane.indexOfName(argv[3]);
    if (index < 0) {
        std::fprintf(stderr, "%s is not listed\n", argv[3]);
        return 1;
    }
    s.RemotePane.setSelected(index, true);
    watch.start();
    s.mnu_DownloadClick();
    waitInLoop([&] { return s.TransferQueue.empty() && s.g_Status == engine::gsIdle; }, 600000);
    watch.stop("1 file through the queue");
    sh.Shutdown();
    return 0;
}
