#include <QCoreApplication>
#include <QDeadlineTimer>

#include "transport/WSocket.h"

int TCustomSyncWSocket::WaitUntilReady(bool& Done)
{
    constexpr int kTimedOut = 12001;
    QDeadlineTimer deadline(FTimeout > 0 ? FTimeout : 0);
    while (!Done) {
        if ((FTimeout > 0 && deadline.hasExpired()) || QCoreApplication::closingDown() ||
            !QCoreApplication::instance() || FTerminated)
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
