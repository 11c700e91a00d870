#pragma once
// The socket component as the program uses it: TCustomSyncWSocket (a waiting
// loop for synchronous use) and TWSocket (publishes everything; no behaviour of
// its own). Including this header gives the whole class chain and the free
// routines.
#include <functional>

#include "transport/CustomWSocket.h"
#include "transport/LineWSocket.h"
#include "transport/SocksWSocket.h"
#include "transport/WSocketBuffer.h"
#include "transport/WSocketErrors.h"
#include "transport/WSocketResolve.h"
#include "transport/WSocketTypes.h"

class TCustomSyncWSocket : public TCustomLineWSocket {
public:
    TCustomSyncWSocket() = default;

    // Waits (running the event loop) until Done becomes true: returns 0, or
    // 12001 when Timeout (ms) is positive and has passed, when the application
    // is terminating or when the socket's terminated flag is set.
    virtual int WaitUntilReady(bool& Done);
    // Clears Done, calls Proc, then WaitUntilReady(Done).
    int Synchronize(const std::function<void()>& Proc, bool& Done);

    int Timeout() const { return timeout_; }
    void SetTimeout(int Milliseconds) { timeout_ = Milliseconds; }

protected:
    int timeout_ = 0;
};

class TWSocket : public TCustomSyncWSocket {
public:
    TWSocket() = default;
};
