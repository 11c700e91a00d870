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
    if (!windowHandle_)
        windowHandle_ = std::make_unique<QObject>();
}

void TCustomWSocket::PostMessageToSelf(const TWSocketMessage& Msg)
{
    EnsureEndpoint();
    QMetaObject::invokeMethod(
        windowHandle_.get(), [this, Msg] { DispatchMessage(Msg); }, Qt::QueuedConnection);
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
    selectEvent_ = Mask;
    UpdateNotifiers();
}

void TCustomWSocket::DropNotifiers()
{
    for (QSocketNotifier** n : {&readNotifier_, &writeNotifier_}) {
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->disconnect();
            // It may be the notifier whose signal is being handled right now.
            (*n)->deleteLater();
            *n = nullptr;
        }
    }
    notifierHandle_ = INVALID_SOCKET;
}

// Level-triggered readiness is turned into the edge-like notifications the
// component expects: read only while a receive is awaited, write only while
// data waits in the send buffer (or a connect is pending).
void TCustomWSocket::UpdateNotifiers()
{
    if (hSocket_ == INVALID_SOCKET || selectEvent_ == 0) {
        DropNotifiers();
        return;
    }
    if (readNotifier_ && notifierHandle_ != hSocket_)
        DropNotifiers();
    if (!readNotifier_) {
        EnsureEndpoint();
        readNotifier_ = new QSocketNotifier(hSocket_, QSocketNotifier::Read, windowHandle_.get());
        writeNotifier_ = new QSocketNotifier(hSocket_, QSocketNotifier::Write, windowHandle_.get());
        readNotifier_->setEnabled(false);
        writeNotifier_->setEnabled(false);
        notifierHandle_ = hSocket_;
        QObject::connect(readNotifier_, &QSocketNotifier::activated, windowHandle_.get(),
                         [this] { OnReadReady(); });
        QObject::connect(writeNotifier_, &QSocketNotifier::activated, windowHandle_.get(),
                         [this] { OnWriteReady(); });
    }
    const bool wantRead = !bPaused && readArmed_ && state_ != wsConnecting &&
                          (selectEvent_ & (FD_READ | FD_ACCEPT | FD_CLOSE)) != 0;
    bool wantWrite = false;
    if (!bPaused) {
        if (state_ == wsConnecting)
            wantWrite = (selectEvent_ & FD_CONNECT) != 0 && pendingConnectError_ == 0;
        else
            wantWrite = (selectEvent_ & FD_WRITE) != 0 && !bAllSent;
    }
    if (readNotifier_->isEnabled() != wantRead)
        readNotifier_->setEnabled(wantRead);
    if (writeNotifier_->isEnabled() != wantWrite)
        writeNotifier_->setEnabled(wantWrite);
}

TWSocketMessage TCustomWSocket::SelectMessage() const
{
    TWSocketMessage msg;
    msg.Kind = TWSocketMessage::wmSelect;
    msg.Handle = hSocket_;
    msg.Serial = serial_;
    return msg;
}

void TCustomWSocket::OnReadReady()
{
    if (hSocket_ == INVALID_SOCKET || bPaused)
        return;
    TWSocketMessage msg = SelectMessage();

    if (state_ == wsListening && type_ == kStreamType) {
        // As with Windows Sockets: the next incoming-connection notice
        // comes only after Accept.
        readArmed_ = false;
        UpdateNotifiers();
        msg.Events = FD_ACCEPT;
        DispatchMessage(msg);
        return;
    }

    int count = 0;
    if (type_ == kDatagramType) {
        msg.Events = FD_READ;
    } else if (::ioctl(hSocket_, FIONREAD, &count) == 0 && count > 0) {
        msg.Events = FD_READ;
    } else {
        char probe;
        const ssize_t r = ::recv(hSocket_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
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
    readArmed_ = false;
    UpdateNotifiers();
    DispatchMessage(msg);
}

void TCustomWSocket::OnWriteReady()
{
    if (hSocket_ == INVALID_SOCKET || bPaused)
        return;
    TWSocketMessage msg = SelectMessage();
    if (state_ == wsConnecting) {
        if (pendingConnectError_)
            return;  // the posted message reports it
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(hSocket_, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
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
        if (Msg.Handle != dnsLookupHandle_ || dnsLookupHandle_ == 0) {
            // A completion for the request being started right now (its handle
            // is not known yet) is kept and processed by the starter.
            if (dnsLookupHandle_ == 0 && Msg.Handle == nextDnsHandle_ && nextDnsHandle_ != 0) {
                dnsLookupCompletedEarly_ = true;
                dnsLookupEarlyMessage_ = Msg;
            }
            return;
        }
        dnsLookupHandle_ = 0;
        if (Msg.Error == 0) {
            dnsResultList_ = Msg.Names;
            dnsResult_ = dnsResultList_.empty() ? std::string() : dnsResultList_.front();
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

    if (Msg.Handle != hSocket_ || Msg.Serial != serial_ || hSocket_ == INVALID_SOCKET || bPaused)
        return;
    const uint32_t events = Msg.Events;
    const uint16_t error = Msg.Error;

    if (events & FD_CONNECT) {
        pendingConnectError_ = 0;
        ChangeState(wsConnected);
        TriggerSessionConnected(error);
        if (error != 0 && state_ != wsClosed)
            Close();
    }
    if (events & FD_READ)
        ASyncReceive(error);
    if (events & FD_WRITE) {
        const uint64_t serial = serial_;
        TryToSend();
        // Nothing to report for a connection that the send itself has ended.
        if (bAllSent && hSocket_ != INVALID_SOCKET && serial_ == serial)
            TriggerDataSent(error);
    }
    if (events & FD_ACCEPT)
        TriggerSessionAvailable(error);
    if (events & FD_CLOSE) {
        if (state_ != wsConnecting) {
            const uint64_t serial = serial_;
            ASyncReceive(0);
            // A handler that closed the socket while draining has already
            // raised OnSessionClosed for this connection.
            const bool closedWhileDraining = hSocket_ == INVALID_SOCKET || serial_ != serial;
            if (!closedWhileDraining && !closeInvoked_) {
                closeInvoked_ = true;
                TriggerSessionClosed(error);
            }
            if (state_ != wsClosed && serial_ == serial)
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
        lastError_ = 0;
        const uint64_t recvCallsBefore = recvCalls_;
        const bool handled = TriggerDataAvailable(Error);
        if (!handled) {
            char discard[1024];
            const int len = Receive(discard, sizeof discard);
            if (len < 0 && platform::lastSocketError() == wsa::WSAEWOULDBLOCK)
                break;
        }
        if (componentOptions_.contains(wsoNoReceiveLoop))
            break;
        if (lastError_ != 0)
            break;
        if (hSocket_ == INVALID_SOCKET || bPaused)
            break;
        // A handler that did not receive at all is not called again until it
        // does (as with Windows Sockets read notifications); one that
        // read only part of the data is called again at once.
        if (handled && recvCalls_ == recvCallsBefore)
            break;
        int count = 0;
        if (::ioctl(hSocket_, FIONREAD, &count) < 0)
            break;
        if (count == 0)
            break;
        if (std::chrono::steady_clock::now() >= sliceEnd)
            break;
    }
    UpdateNotifiers();
}

