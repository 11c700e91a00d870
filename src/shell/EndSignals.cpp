/*
 * Delivers SIGTERM, SIGINT and SIGHUP to the constructor's callback on the Qt event loop. onSignal
 * only writes the signal number as one byte into a process-wide pipe. A QSocketNotifier on the
 * read end runs readPending, which drains every pending byte and calls `ended` with each one. The
 * destructor puts back the default actions.
 */
#include "shell/EndSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace shell {
namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write to a pipe; the loop reads the signal number
// from the other end.
int g_pipe[2] = {-1, -1};

void onSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
}

}  // namespace

EndSignals::EndSignals(std::function<void(int signal)> ended) : ended_(std::move(ended))
{
    // The pipe is made once per process and reused by later instances. If pipe2 fails, neither the
    // notifier nor any handler is installed.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPending(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : HandledSignals)
        ::sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals()
{
    for (int signal : HandledSignals)
        ::signal(signal, SIG_DFL);
}

void EndSignals::readPending()
{
    unsigned char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1)
        if (ended_)
            ended_(number);
}

}  // namespace shell
