// kivftp: the desktop program. Opens the main window; an ftp:// address given
// as the first argument is opened at once.
#include "shell/EndSignals.h"
#include "shell/Shell.h"
#include "workspace/MainWindow.h"
#include "workspace/PageEngine.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display the toolkit would abort with a message about plugins;
// say what is wrong and what to do instead.
bool haveDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[])
{
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "kivftp: no display (DISPLAY is not set); run it as 'xvfb-run -a scripts/run.sh', "
                     "or use the console front build/app/kivftp-cli\n");
        return 1;
    }
    // A web engine shares its drawing contexts with the windows; it has to be
    // said before the application object exists.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    shell::ShellOptions options;
    options.pages = workspace::BuildPageEngine();
    shell::Shell shell(options);
    if (!shell.Start(args))
        return 1;
    QObject::connect(&shell.window(), &workspace::MainWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    // Asked to end by the desktop or the user: no question, everything saved.
    const shell::EndSignals endSignals([&shell, &app](int) {
        shell.Terminate();
        app.quit();
    });
    const int code = app.exec();
    shell.Shutdown();
    return code;
}
