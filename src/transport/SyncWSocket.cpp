#include <QCoreApplication>
#include <QDeadlineTimer>

#include "transport/WSocket.h"

int TCustomSyncWSocket::WaitUntilReady(bool& Done)
{
    constexpr int kTimedOut = 12001;
    QDeadlineTimer deadline(timeout_ > 0 ? timeout_ : 0);
    while (!Done) {
        if ((timeout_ > 0 && deadline.hasExpired()) || QCoreApplication::closingDown() ||
            !QCoreApplication::instance() || terminated_)
            return kTimedOut;
        // Waits for the next event (at most a short while) instead of spinning.
        MessagePumpWaiting(20);
    }
    return 0;
}

int TCustomSyncWSocket::Synchronize(const std::function<void()>& Proc, bool& Done)
{
    Done = false;
    if (Proc)
        Proc();
    return WaitUntilReady(Done);
}
