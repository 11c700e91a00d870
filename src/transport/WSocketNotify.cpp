#include <sys/ioctl.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>

#include "platform/SocketErrors.h"
#include "transport/CustomWSocket.h"

// How readiness reaches a socket here: a QSocketNotifier pair on the owning
// thread turns the descriptor's state into the component's notifications
// (read, write, accept, connect, close), and queued calls on the socket's own
// endpoint object carry what the socket posts to itself. WndProc then
// dispatches one notification in the fixed order.

namespace wsa = platform::wsa;

namespace {
constexpr int kStreamType = 1;
constexpr int kDatagramType = 2;
}  // namespace

// ---------------------------------------------------------------------------
// Notification endpoint

void TCustomWSocket::EnsureEndpoint()
{
    if (!FWindowHandle)
        FWindowHandle = std::make_unique<QObject>();
}

void TCustomWSocket::PostMessageToSelf(const TWSocketMessage& Msg)
{
    EnsureEndpoint();
    QMetaObject::invokeMethod(
        FWindowHandle.get(), [this, Msg] { DispatchMessage(Msg); }, Qt::QueuedConnection);
}

void TCustomWSocket::DispatchMessage(const TWSocketMessage& Msg)
{
    try {
        WndProc(Msg);
    } catch (const std::exception& E) {
        HandleBackGroundException(E);
    } catch (...) {
        HandleBackGroundException(std::runtime_error("Unknown exception"));
    }
}

void TCustomWSocket::WSAASyncSelect(uint32_t Mask)
{
    FSelectEvent = Mask;
    UpdateNotifiers();
}

void TCustomWSocket::DropNotifiers()
{
    for (QSocketNotifier** n : {&FReadNotifier, &FWriteNotifier}) {
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->disconnect();
            // It may be the notifier whose signal is being handled right now.
            (*n)->deleteLater();
            *n = nullptr;
        }
    }
    FNotifierHandle = INVALID_SOCKET;
}

// Level-triggered readiness is turned into the edge-like notifications the
// component expects: read only while a receive is awaited, write only while
// data waits in the send buffer (or a connect is pending).
void TCustomWSocket::UpdateNotifiers()
{
    if (FHSocket == INVALID_SOCKET || FSelectEvent == 0) {
        DropNotifiers();
        return;
    }
    if (FReadNotifier && FNotifierHandle != FHSocket)
        DropNotifiers();
    if (!FReadNotifier) {
        EnsureEndpoint();
        FReadNotifier = new QSocketNotifier(FHSocket, QSocketNotifier::Read, FWindowHandle.get());
        FWriteNotifier = new QSocketNotifier(FHSocket, QSocketNotifier::Write, FWindowHandle.get());
        FReadNotifier->setEnabled(false);
        FWriteNotifier->setEnabled(false);
        FNotifierHandle = FHSocket;
        QObject::connect(FReadNotifier, &QSocketNotifier::activated, FWindowHandle.get(),
                         [this] { OnReadReady(); });
        QObject::connect(FWriteNotifier, &QSocketNotifier::activated, FWindowHandle.get(),
                         [this] { OnWriteReady(); });
    }
    const bool wantRead = !bPaused && FReadArmed && FState != wsConnecting &&
                          (FSelectEvent & (FD_READ | FD_ACCEPT | FD_CLOSE)) != 0;
    bool wantWrite = false;
    if (!bPaused) {
        if (FState == wsConnecting)
            wantWrite = (FSelectEvent & FD_CONNECT) != 0 && FPendingConnectError == 0;
        else
            wantWrite = (FSelectEvent & FD_WRITE) != 0 && !bAllSent;
    }
    if (FReadNotifier->isEnabled() != wantRead)
        FReadNotifier->setEnabled(wantRead);
    if (FWriteNotifier->isEnabled() != wantWrite)
        FWriteNotifier->setEnabled(wantWrite);
}

TWSocketMessage TCustomWSocket::SelectMessage() const
{
    TWSocketMessage msg;
    msg.Kind = TWSocketMessage::wmSelect;
    msg.Handle = FHSocket;
    msg.Serial = FSerial;
    return msg;
}

void TCustomWSocket::OnReadReady()
{
    if (FHSocket == INVALID_SOCKET || bPaused)
        return;
    TWSocketMessage msg = SelectMessage();

    if (FState == wsListening && FType == kStreamType) {
        // As with Windows Sockets: the next incoming-connection notice
        // comes only after Accept.
        FReadArmed = false;
        UpdateNotifiers();
        msg.Events = FD_ACCEPT;
        DispatchMessage(msg);
        return;
    }

    int count = 0;
    if (FType == kDatagramType) {
        msg.Events = FD_READ;
    } else if (::ioctl(FHSocket, FIONREAD, &count) == 0 && count > 0) {
        msg.Events = FD_READ;
    } else {
        char probe;
        const ssize_t r = ::recv(FHSocket, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r > 0) {
            msg.Events = FD_READ;
        } else if (r == 0) {
            msg.Events = FD_CLOSE;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            return;  // nothing after all
        } else {
            msg.Events = FD_CLOSE;
            msg.Error = static_cast<uint16_t>(platform::socketErrorFromErrno(errno));
        }
    }
    // No further read notice until somebody receives (or the connection ends).
    FReadArmed = false;
    UpdateNotifiers();
    DispatchMessage(msg);
}

void TCustomWSocket::OnWriteReady()
{
    if (FHSocket == INVALID_SOCKET || bPaused)
        return;
    TWSocketMessage msg = SelectMessage();
    if (FState == wsConnecting) {
        if (FPendingConnectError)
            return;  // the posted message reports it
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(FHSocket, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
            err = errno;
        msg.Events = FD_CONNECT;
        msg.Error = static_cast<uint16_t>(platform::socketErrorFromErrno(err));
    } else {
        msg.Events = FD_WRITE;
    }
    DispatchMessage(msg);
}

// ---------------------------------------------------------------------------
// Notification dispatch

void TCustomWSocket::WndProc(const TWSocketMessage& Msg)
{
    switch (Msg.Kind) {
    case TWSocketMessage::wmSelect:
        break;
    case TWSocketMessage::wmDnsLookupDone:
        if (Msg.Handle != FDnsLookupHandle || FDnsLookupHandle == 0) {
            // A completion for the request being started right now (its handle
            // is not known yet) is kept and processed by the starter.
            if (FDnsLookupHandle == 0 && Msg.Handle == FNextDnsHandle && FNextDnsHandle != 0) {
                FDnsLookupCompletedEarly = true;
                FDnsLookupEarlyMessage = Msg;
            }
            return;
        }
        FDnsLookupHandle = 0;
        if (Msg.Error == 0) {
            FDnsResultList = Msg.Names;
            FDnsResult = FDnsResultList.empty() ? std::string() : FDnsResultList.front();
        }
        TriggerDnsLookupDone(Msg.Error);
        return;
    case TWSocketMessage::wmCloseDelayed:
        Close();
        return;
    case TWSocketMessage::wmRelease: {
        // The queued call holds no reference to the socket after this.
        delete this;
        return;
    }
    case TWSocketMessage::wmUser:
        return;
    }

    if (Msg.Handle != FHSocket || Msg.Serial != FSerial || FHSocket == INVALID_SOCKET || bPaused)
        return;
    const uint32_t events = Msg.Events;
    const uint16_t error = Msg.Error;

    if (events & FD_CONNECT) {
        FPendingConnectError = 0;
        ChangeState(wsConnected);
        TriggerSessionConnected(error);
        if (error != 0 && FState != wsClosed)
            Close();
    }
    if (events & FD_READ)
        ASyncReceive(error);
    if (events & FD_WRITE) {
        const uint64_t serial = FSerial;
        TryToSend();
        // Nothing to report for a connection that the send itself has ended.
        if (bAllSent && FHSocket != INVALID_SOCKET && FSerial == serial)
            TriggerDataSent(error);
    }
    if (events & FD_ACCEPT)
        TriggerSessionAvailable(error);
    if (events & FD_CLOSE) {
        if (FState != wsConnecting) {
            const uint64_t serial = FSerial;
            ASyncReceive(0);
            // A handler that closed the socket while draining has already
            // raised OnSessionClosed for this connection.
            const bool closedWhileDraining = FHSocket == INVALID_SOCKET || FSerial != serial;
            if (!closedWhileDraining && !FCloseInvoked) {
                FCloseInvoked = true;
                TriggerSessionClosed(error);
            }
            if (FState != wsClosed && FSerial == serial)
                Close();
        }
    }
}

void TCustomWSocket::ASyncReceive(uint16_t Error)
{
    // Data that keeps arriving (a fast download) would keep this loop going
    // for as long as the transfer lasts; after a short slice the event loop
    // gets its turn, and the read notification brings the loop back at once.
    const auto sliceEnd = std::chrono::steady_clock::now() + ReceiveSlice;
    for (;;) {
        FLastError = 0;
        const uint64_t recvCallsBefore = FRecvCalls;
        const bool handled = TriggerDataAvailable(Error);
        if (!handled) {
            char discard[1024];
            const int len = Receive(discard, sizeof discard);
            if (len < 0 && platform::lastSocketError() == wsa::WSAEWOULDBLOCK)
                break;
        }
        if (FComponentOptions.contains(wsoNoReceiveLoop))
            break;
        if (FLastError != 0)
            break;
        if (FHSocket == INVALID_SOCKET || bPaused)
            break;
        // A handler that did not receive at all is not called again until it
        // does (as with Windows Sockets read notifications); one that
        // read only part of the data is called again at once.
        if (handled && FRecvCalls == recvCallsBefore)
            break;
        int count = 0;
        if (::ioctl(FHSocket, FIONREAD, &count) < 0)
            break;
        if (count == 0)
            break;
        if (std::chrono::steady_clock::now() >= sliceEnd)
            break;
    }
    UpdateNotifiers();
}

