/*
 * Implements a non-blocking socket endpoint with the Windows Sockets–style lifecycle (Connect,
 * Listen, Accept, Dup, Close, Abort), callbacks and error codes on top of POSIX sockets and the Qt
 * event loop. Addr, Port and Proto are kept as text and resolved into `sin`/`sin6` only when a
 * handle is opened. Each new handle bumps `serial_`, and self-posted messages carry the handle and
 * serial current when they were posted. Outgoing data goes to the system directly when nothing is
 * queued, otherwise into `bufList_`, which `TryToSend` drains as the system accepts it.
 * `ChangeState` drives the notifiers and `OnChangeState`, and `RaiseException` either calls
 * `OnError` or throws, so every caller returns right after it.
 */
#include "transport/CustomWSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/SocketErrors.h"
#include "transport/WSocketErrors.h"
#include "transport/WSocketResolve.h"

namespace wsa = platform::wsa;

namespace {

// Sockets alive in this process. The socket "library" of this platform needs
// no loading, but the count is kept so WinsockInfo and the life cycle read
// like everywhere else.
std::atomic<int> g_liveSockets{0};

// Socket type codes as stored in `type_`; 17 is the IP protocol number of UDP, which selects
// datagram type.
constexpr int kStreamType = 1;
constexpr int kDatagramType = 2;
constexpr int kIpProtoUdp = 17;

// Failures of a non-blocking connect that Windows Sockets reports
// through the connect notification, never as an immediate error.
bool IsAsyncConnectError(int err)
{
    return err == ECONNREFUSED || err == ENETUNREACH || err == EHOSTUNREACH || err == ETIMEDOUT;
}

int SaveErrno()
{
    // Stores the translated errno as the last socket error and returns that translated value.
    return platform::setLastSocketErrorFromErrno(errno);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

TCustomWSocket::TCustomWSocket() : windowHandle_(std::make_unique<QObject>())
{
    // Counts live sockets and starts from the same default settings a closed socket is reset to.
    ++g_liveSockets;
    AssignDefaultValue();
}

TCustomWSocket::~TCustomWSocket()
{
    destroying_ = true;
    // The owner whose handlers these are is usually being torn down as well;
    // nothing may call back into it from here.
    OnDataAvailable = nullptr;
    // The handlers are cleared before Close so that closing inside the destructor cannot call into
    // a half-destroyed owner.
    OnDataSent = nullptr;
    OnSendData = nullptr;
    OnSessionClosed = nullptr;
    OnSessionAvailable = nullptr;
    OnSessionConnected = nullptr;
    OnChangeState = nullptr;
    OnDnsLookupDone = nullptr;
    OnError = nullptr;
    OnBgException = nullptr;
    try {
        CancelDnsLookup();
        if (state_ != wsClosed)
            Close();
    } catch (...) {
        // A destructor has nobody to report to.
    }
    // Close may have left a handle behind (for example after a failed close), so any remaining
    // descriptor is released directly here.
    if (hSocket_ != INVALID_SOCKET) {
        DropNotifiers();
        ::close(hSocket_);
        hSocket_ = INVALID_SOCKET;
    }
    --g_liveSockets;
    bufList_.clear();
    DropNotifiers();
    if (dnsWatcher_) {
        dnsWatcher_->disconnect();
        dnsWatcher_ = nullptr;
    }
    // Messages still queued for this socket must never run; the endpoint may be
    // the one whose queued call is executing right now (Release), so it goes
    // through the event loop.
    if (QCoreApplication::instance()) {
        // Drops queued method calls aimed at the helper object. `release` hands the object to
        // `deleteLater`, so the unique_ptr does not also delete it; without an application object,
        // the unique_ptr deletes it in the usual way.
        QCoreApplication::removePostedEvents(windowHandle_.get(), QEvent::MetaCall);
        windowHandle_.release()->deleteLater();
    }
}

void TCustomWSocket::AssignDefaultValue()
{
    sin = sockaddr_in{};
    sin.sin_family = AF_INET;
    addrFormat_ = AF_INET;
    portAssigned_ = false;
    addrAssigned_ = false;
    addrResolved_ = false;
    portResolved_ = false;
    protoResolved_ = false;
    localPortResolved_ = false;
    // Proto defaults to TCP and counts as assigned, so a plain Connect needs only Addr and Port.
    protoAssigned_ = true;
    proto_ = 6;
    protoStr_ = "tcp";
    type_ = kStreamType;
    localPortStr_ = "0";
    localAddr_ = "0.0.0.0";
    // Linger is on with a zero timeout by default.
    lingerOnOff_ = wsLingerOn;
    lingerTimeout_ = 0;
    hSocket_ = INVALID_SOCKET;
    state_ = wsClosed;
    bAllSent = true;
    bPaused = false;
    readCount_ = 0;
    closeInvoked_ = false;
    selectEvent_ = 0;
    pendingConnectError_ = 0;
}

// ---------------------------------------------------------------------------
// Configuration

// Addr, Port and Proto keep the trimmed text; it is resolved when needed.
void TCustomWSocket::AssignEndpointPart(const char* Name, const std::string& Value, std::string& Str,
                                        bool& Resolved, bool& Assigned)
{
    // Surrounding blanks are trimmed first, so " 80 " becomes "80". An identical value is accepted
    // even while open, and an empty one clears Assigned.
    const std::string s = WSocketTrim(Value);
    if (Assigned && s == Str)
        return;
    if (state_ != wsClosed) {
        RaiseException(std::string("Cannot change ") + Name + " if not closed");
        return;
    }
    Str = s;
    Resolved = false;
    // Resolved is dropped so the next open resolves the new text.
    Assigned = !s.empty();
}

void TCustomWSocket::SetAddr(const std::string& InAddr)
{
    AssignEndpointPart("Addr", InAddr, addrStr_, addrResolved_, addrAssigned_);
}

void TCustomWSocket::SetPort(const std::string& sPort)
{
    AssignEndpointPart("Port", sPort, portStr_, portResolved_, portAssigned_);
}

void TCustomWSocket::SetProto(const std::string& sProto)
{
    AssignEndpointPart("Proto", sProto, protoStr_, protoResolved_, protoAssigned_);
}

void TCustomWSocket::SetLocalPort(const std::string& sLocalPort)
{
    if (state_ != wsClosed) {
        RaiseException("Cannot change LocalPort if not closed");
        return;
    }
    localPortStr_ = sLocalPort;
    localPortResolved_ = false;
}

void TCustomWSocket::SetLocalAddr(const std::string& sLocalAddr)
{
    if (state_ != wsClosed) {
        RaiseException("Cannot change LocalAddr if not closed");
        return;
    }
    // An empty local address means any address; other values must pass `WSocketIsDottedIP`.
    const std::string value = sLocalAddr.empty() ? std::string("0.0.0.0") : sLocalAddr;
    if (!WSocketIsDottedIP(value)) {
        RaiseException("SetLocalAddr(): Invalid IP address");
        return;
    }
    localAddr_ = value;
}

TSocketSendFlags TCustomWSocket::SendFlags()
{
    switch (sendFlags_) {
    case 0:
        return wsSendNormal;
    case MSG_OOB:
        return wsSendUrgent;
    default:
        RaiseException("Invalid internal SendFlags");
        return wsSendNormal;
    }
}

void TCustomWSocket::SetSendFlags(TSocketSendFlags Value)
{
    switch (Value) {
    case wsSendNormal:
        sendFlags_ = 0;
        break;
    case wsSendUrgent:
        // Urgent data is sent out of band; `SendFlags` maps the stored value back and rejects
        // anything else.
        sendFlags_ = MSG_OOB;  // 1, the Windows Sockets value
        break;
    default:
        RaiseException("Invalid SendFlags");
        break;
    }
}

void TCustomWSocket::SetBufSize(int Value)
{
    // Zero or negative sizes fall back to `TBuffer::DefaultSize`; the size applies to buffers
    // created afterwards.
    bufSize_ = Value <= 0 ? TBuffer::DefaultSize : Value;
}

int TCustomWSocket::BufferedByteCount() const
{
    int total = 0;
    // Sums what is still queued across every buffer in the send list.
    for (const auto& b : bufList_)
        total += b->DataCount();
    return total;
}

// ---------------------------------------------------------------------------
// Errors

void TCustomWSocket::SocketError(const std::string& Name)
{
    const int e = platform::lastSocketError();
    const std::string line =
        "Error " + std::to_string(e) + " in function " + Name + "\r\n" + WSocketErrorDesc(e);
    // A reset or unconnected socket is over, so its handle is closed and the state moves to closed
    // before the error is reported.
    if (e == wsa::WSAECONNRESET || e == wsa::WSAENOTCONN) {
        if (hSocket_ != INVALID_SOCKET) {
            DropNotifiers();
            ::close(hSocket_);
        }
        hSocket_ = INVALID_SOCKET;
        ChangeState(wsClosed);
    }
    lastError_ = e;
    // With `OnError` set this returns without throwing, so callers must return after it
    // themselves.
    RaiseException(line);
}

void TCustomWSocket::RaiseExceptionFmt(const char* Fmt, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, Fmt);
    std::vsnprintf(buf, sizeof buf, Fmt, args);
    va_end(args);
    RaiseException(buf);
}

void TCustomWSocket::RaiseException(const std::string& Msg)
{
    if (OnError)
        TriggerError();
    else
        throw ESocketException(Msg);
}

void TCustomWSocket::HandleBackGroundException(const std::exception& E)
{
    // The handler may clear CanClose to keep the socket; otherwise the socket is aborted.
    bool CanClose = true;
    if (OnBgException) {
        try {
            OnBgException(this, E, CanClose);
        } catch (...) {
            // The handler of last resort has nobody else to tell.
        }
    }
    if (CanClose) {
        try {
            Abort();
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------------------
// Triggers

bool TCustomWSocket::TriggerDataAvailable(uint16_t Error)
{
    // Reports whether a handler was there to take the notice.
    if (!OnDataAvailable)
        return false;
    OnDataAvailable(this, Error);
    return true;
}

void TCustomWSocket::TriggerSessionAvailable(uint16_t Error)
{
    if (OnSessionAvailable)
        OnSessionAvailable(this, Error);
}

void TCustomWSocket::TriggerSessionConnected(uint16_t Error)
{
    if (OnSessionConnected)
        OnSessionConnected(this, Error);
}

void TCustomWSocket::TriggerSessionClosed(uint16_t Error)
{
    if (OnSessionClosed)
        OnSessionClosed(this, Error);
}

void TCustomWSocket::TriggerDataSent(uint16_t Error)
{
    if (OnDataSent)
        OnDataSent(this, Error);
}

void TCustomWSocket::TriggerChangeState(TSocketState OldState, TSocketState NewState)
{
    if (OnChangeState)
        OnChangeState(this, OldState, NewState);
}

void TCustomWSocket::TriggerDnsLookupDone(uint16_t Error)
{
    if (OnDnsLookupDone)
        OnDnsLookupDone(this, Error);
}

void TCustomWSocket::TriggerError()
{
    if (OnError)
        OnError(this);
}

void TCustomWSocket::ChangeState(TSocketState NewState)
{
    const TSocketState old = state_;
    state_ = NewState;
    // Notifiers are recomputed only once a handle exists and events were selected, so they follow
    // the new state.
    if (hSocket_ != INVALID_SOCKET && selectEvent_ != 0)
        UpdateNotifiers();
    TriggerChangeState(old, NewState);
}

// ---------------------------------------------------------------------------
// Connecting, listening, accepting

void TCustomWSocket::ResolveParameters()
{
    // Each part is resolved only while its Resolved flag is false, so a repeated open reuses
    // earlier results.
    if (!protoResolved_) {
        proto_ = WSocketResolveProto(protoStr_);
        type_ = proto_ == kIpProtoUdp ? kDatagramType : kStreamType;
        protoResolved_ = true;
    }
    if (!portResolved_) {
        // The port is resolved against the protocol name.
        sin.sin_port = htons(WSocketResolvePort(portStr_, protoStr_));
        portResolved_ = true;
    }
    if (!localPortResolved_) {
        localPortNum_ = WSocketResolvePort(localPortStr_, protoStr_);
        localPortResolved_ = true;
    }
    if (!addrResolved_) {
        ipv6_ = WSocketIsIPv6(addrStr_);
        if (ipv6_) {
            sin6 = sockaddr_in6{};
            sin6.sin6_family = AF_INET6;
            // Any scope suffix after '%' is cut off before parsing, so "fe80::1%eth0" parses
            // "fe80::1".
            inet_pton(AF_INET6, addrStr_.substr(0, addrStr_.find('%')).c_str(), &sin6.sin6_addr);
        } else {
            sin.sin_addr.s_addr = WSocketResolveHost(addrStr_);
        }
        addrResolved_ = true;
    }
    // The family is set again and the resolved port is copied into `sin6`, so either structure is
    // ready for `RemoteAddress`.
    sin.sin_family = AF_INET;
    sin6.sin6_port = sin.sin_port;
}

const sockaddr* TCustomWSocket::RemoteAddress(socklen_t& len) const
{
    if (ipv6_) {
        len = sizeof sin6;
        return reinterpret_cast<const sockaddr*>(&sin6);
    }
    len = sizeof sin;
    return reinterpret_cast<const sockaddr*>(&sin);
}

void TCustomWSocket::Connect()
{
    if (hSocket_ != INVALID_SOCKET && state_ != wsClosed) {
        RaiseException("Connect: Socket already in use");
        return;
    }
    if (!portAssigned_) {
        RaiseException("Connect: No Port Specified");
        return;
    }
    if (!addrAssigned_) {
        RaiseException("Connect: No IP Address Specified");
        return;
    }
    if (!protoAssigned_) {
        RaiseException("Connect: No Protocol Specified");
        return;
    }
    if (!ResolveAndOpenHandle("Connect (socket)"))
        return;
    pendingConnectError_ = 0;
    ChangeState(wsOpened);

    if (type_ == kStreamType) {
        int one = 1;
        // Stream sockets get address reuse, the configured linger and keepalive before connecting.
        if (::setsockopt(hSocket_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0) {
            SaveErrno();
            SocketError("setsockopt(SO_REUSEADDR)");
            return;
        }
        SetLingerOption();
        // A reported failure in `SetLingerOption` may have closed the handle while `OnError` kept
        // it from throwing.
        if (hSocket_ == INVALID_SOCKET)
            return;
        if (::setsockopt(hSocket_, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) < 0) {
            SaveErrno();
            SocketError("setsockopt(SO_KEEPALIVE)");
            return;
        }
        // A stream socket binds only when a local port or address was set; a datagram socket
        // always binds so it has a local port.
        if (localPortNum_ != 0 || localAddr_ != "0.0.0.0")
            BindSocket();
    } else {
        BindSocket();
        // Sending to the IPv4 broadcast address needs SO_BROADCAST.
        if (sin.sin_addr.s_addr == INADDR_BROADCAST) {
            int one = 1;
            if (::setsockopt(hSocket_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) < 0) {
                SaveErrno();
                SocketError("setsockopt(SO_BROADCAST)");
                return;
            }
        }
    }
    if (hSocket_ == INVALID_SOCKET)
        return;

    // Events are selected before connect, so completion of an in-progress connect is noticed.
    WSAASyncSelect(FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE);

    if (type_ == kStreamType) {
        socklen_t len = 0;
        const sockaddr* remote = RemoteAddress(len);
        const int rc = ::connect(hSocket_, remote, len);
        // Success and in-progress both wait in wsConnecting; `errno` is only looked at when rc is
        // not 0.
        if (rc == 0 || errno == EINPROGRESS || errno == EAGAIN) {
            ChangeState(wsConnecting);
        } else if (IsAsyncConnectError(errno)) {
            // Reported the way Windows Sockets does: through the
            // connect notification, after Connect has returned.
            pendingConnectError_ = static_cast<uint16_t>(platform::socketErrorFromErrno(errno));
            ChangeState(wsConnecting);
            TWSocketMessage msg;
            msg.Kind = TWSocketMessage::wmSelect;
            msg.Handle = hSocket_;
            msg.Serial = serial_;
            msg.Events = FD_CONNECT;
            msg.Error = pendingConnectError_;
            // The message carries the current handle and serial, so it can be matched to this
            // handle rather than a later one.
            PostMessageToSelf(msg);
        } else {
            SaveErrno();
            SocketError("Connect");
            return;
        }
    } else {
        // A datagram socket has no handshake and counts as connected at once.
        ChangeState(wsConnected);
        TriggerSessionConnected(0);
    }
}

void TCustomWSocket::BindSocket()
{
    if (ipv6_) {
        sockaddr_in6 local6{};
        local6.sin6_family = AF_INET6;
        local6.sin6_addr = in6addr_any;
        if (WSocketIsIPv6(localAddr_))
            inet_pton(AF_INET6, localAddr_.c_str(), &local6.sin6_addr);
        local6.sin6_port = htons(localPortNum_);
        if (::bind(hSocket_, reinterpret_cast<const sockaddr*>(&local6), sizeof local6) < 0) {
            const int e = SaveErrno();
            RaiseExceptionFmt("winsock.bind failed, error #%d", e);
        }
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    try {
        local.sin_addr.s_addr = WSocketResolveHost(localAddr_);
    } catch (const ESocketException& E) {
        RaiseException(E.Message());
        return;
    }
    local.sin_port = htons(localPortNum_);
    if (::bind(hSocket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
        const int e = SaveErrno();
        RaiseExceptionFmt("winsock.bind failed, error #%d", e);
        return;
    }
    socklen_t len = sizeof local;
    if (::getsockname(hSocket_, reinterpret_cast<sockaddr*>(&local), &len) < 0) {
        const int e = SaveErrno();
        RaiseExceptionFmt("winsock.getsockname failed, error #%d", e);
        return;
    }
    // Reads back the port the system chose, so a local port of 0 ends up as the actual ephemeral
    // port.
    localPortNum_ = ntohs(local.sin_port);
    localPortStr_ = std::to_string(localPortNum_);
}

// Resolves Addr, Port and Proto and opens a fresh non-blocking handle of the
// socket's type; false once the failure has been reported.
bool TCustomWSocket::ResolveAndOpenHandle(const char* SocketCall)
{
    try {
        ResolveParameters();
    } catch (const ESocketException& E) {
        RaiseException(E.Message());
        return false;
    }

    // A fresh handle starts with an empty send queue.
    DeleteBufferedData();
    const int type = type_ == kDatagramType ? SOCK_DGRAM : SOCK_STREAM;
    const TSocket h = ::socket(ipv6_ ? AF_INET6 : AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, proto_);
    if (h < 0) {
        SaveErrno();
        SocketError(SocketCall);
        return false;
    }
    hSocket_ = h;
    // The new serial sets this handle apart from messages posted for earlier ones.
    ++serial_;
    selectEvent_ = 0;
    readArmed_ = true;
    return true;
}

void TCustomWSocket::Listen()
{
    if (!portAssigned_) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("listen: port not assigned");
        return;
    }
    if (!protoAssigned_) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("listen: protocol not assigned");
        return;
    }
    if (!addrAssigned_) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("listen: address not assigned");
        return;
    }
    if (!ResolveAndOpenHandle("socket"))
        return;
    ChangeState(wsOpened);

    socklen_t bindLen = 0;
    const sockaddr* bindAddress = RemoteAddress(bindLen);
    // Listen binds to Addr and Port, so Addr is the local address listened on.
    if (::bind(hSocket_, bindAddress, bindLen) < 0) {
        SaveErrno();
        // The handle must not outlive a failed bind, whoever hears of it.
        try {
            // A throwing report still closes the handle before the exception leaves; a
            // non-throwing one closes it and returns.
            SocketError("Bind");
        } catch (...) {
            Close();
            throw;
        }
        Close();
        return;
    }
    ChangeState(wsBound);

    if (type_ == kDatagramType) {
        ChangeState(wsListening);
        // A datagram socket goes straight through listening to connected and can then receive.
        ChangeState(wsConnected);
        TriggerSessionConnected(0);
    } else {
        // The pending-connection backlog is 5.
        if (::listen(hSocket_, 5) < 0) {
            SaveErrno();
            SocketError("Listen");
            return;
        }
        ChangeState(wsListening);
    }
    if (hSocket_ == INVALID_SOCKET)
        return;
    WSAASyncSelect(FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE);
}

TSocket TCustomWSocket::Accept()
{
    if (state_ != wsListening) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("not a listening socket");
        return INVALID_SOCKET;
    }
    socklen_t len = sizeof sin;
    // `sin` is overwritten with the accepted peer's address.
    aSocket_ = ::accept4(hSocket_, reinterpret_cast<sockaddr*>(&sin), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The next incoming connection may be announced again.
    readArmed_ = true;
    UpdateNotifiers();
    if (aSocket_ < 0) {
        aSocket_ = INVALID_SOCKET;
        SaveErrno();
        SocketError("Accept");
        return INVALID_SOCKET;
    }
    return aSocket_;
}

void TCustomWSocket::Dup(TSocket NewHSocket)
{
    // Descriptor 0 is rejected along with the invalid handle.
    if (NewHSocket == 0 || NewHSocket == INVALID_SOCKET) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("Dup");
        return;
    }
    if (hSocket_ != INVALID_SOCKET) {
        DropNotifiers();
        const int rc = ::close(hSocket_);
        hSocket_ = INVALID_SOCKET;
        // An interrupted close still counts as closed.
        if (rc < 0 && errno != EINTR) {
            SaveErrno();
            SocketError("Dup (closesocket)");
            return;
        }
        ChangeState(wsClosed);
    }
    // The adopted handle gets a new serial and is made non-blocking if it was not, so it behaves
    // like one this class opened itself.
    hSocket_ = NewHSocket;
    ++serial_;
    selectEvent_ = 0;
    readArmed_ = true;
    pendingConnectError_ = 0;
    const int fl = ::fcntl(hSocket_, F_GETFL);
    if (fl >= 0 && !(fl & O_NONBLOCK))
        ::fcntl(hSocket_, F_SETFL, fl | O_NONBLOCK);
    SetLingerOption();
    if (hSocket_ == INVALID_SOCKET)
        return;
    WSAASyncSelect(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    ChangeState(wsConnected);
}

// ---------------------------------------------------------------------------
// Closing

void TCustomWSocket::Close()
{
    InternalClose(true, 0);
}

void TCustomWSocket::CloseDelayed()
{
    TWSocketMessage msg;
    msg.Kind = TWSocketMessage::wmCloseDelayed;
    PostMessageToSelf(msg);
}

void TCustomWSocket::Release()
{
    TWSocketMessage msg;
    msg.Kind = TWSocketMessage::wmRelease;
    PostMessageToSelf(msg);
}

void TCustomWSocket::Abort()
{
    CancelDnsLookup();
    DeleteBufferedData();
    // Only a connected stream socket has its linger switched off before closing.
    if (state_ == wsConnected && type_ == kStreamType && hSocket_ != INVALID_SOCKET) {
        lingerOnOff_ = wsLingerOff;
        SetLingerOption();
    }
    // No shutdown of the sending side before the abortive close.
    InternalClose(false, 0);
}

void TCustomWSocket::Shutdown(int How)
{
    if (hSocket_ != INVALID_SOCKET)
        ::shutdown(hSocket_, How);
}

void TCustomWSocket::InternalClose(bool bShut, uint16_t Error)
{
    // With no handle there is nothing to close, but a state other than closed is still reset along
    // with the settings.
    if (hSocket_ == INVALID_SOCKET) {
        if (state_ != wsClosed) {
            ChangeState(wsClosed);
            AssignDefaultValue();
        }
        return;
    }
    if (state_ == wsClosed)
        return;

    // Graceful close: the peer sees end of stream before the descriptor goes.
    if (bShut)
        ::shutdown(hSocket_, SHUT_WR);

    DropNotifiers();
    if (lingerOnOff_ == wsLingerOn && lingerTimeout_ > 0) {
        // A lingering close would block this thread until the peer has
        // acknowledged everything; the kernel delivers the data just as well
        // after a close that returns at once.
        linger li{0, 0};
        ::setsockopt(hSocket_, SOL_SOCKET, SO_LINGER, &li, sizeof li);
    }
    const int rc = ::close(hSocket_);
    const int closeErrno = errno;
    hSocket_ = INVALID_SOCKET;
    if (rc < 0 && closeErrno != EINTR && closeErrno != EINPROGRESS) {
        platform::setLastSocketErrorFromErrno(closeErrno);
        SocketError("Disconnect (closesocket)");
        return;
    }

    ChangeState(wsClosed);
    const uint64_t serial = serial_;
    // `closeInvoked_` lets `OnSessionClosed` fire at most once per session, and never during
    // destruction.
    if (!destroying_ && !closeInvoked_) {
        closeInvoked_ = true;
        TriggerSessionClosed(Error);
    }
    // A handler that already opened the next connection keeps its settings.
    if (serial_ == serial && hSocket_ == INVALID_SOCKET)
        AssignDefaultValue();
}

void TCustomWSocket::SetLingerOption()
{
    if (lingerOnOff_ == wsLingerNoSet)
        return;
    if (hSocket_ == INVALID_SOCKET) {
        RaiseException("Cannot set linger option at this time");
        return;
    }
    linger li{};
    li.l_onoff = lingerOnOff_ == wsLingerOn ? 1 : 0;
    // The timeout is truncated to 16 bits.
    li.l_linger = static_cast<uint16_t>(lingerTimeout_);
    if (::setsockopt(hSocket_, SOL_SOCKET, SO_LINGER, &li, sizeof li) < 0) {
        SaveErrno();
        SocketError("setsockopt(SO_LINGER)");
    }
}

// ---------------------------------------------------------------------------
// Sending

void TCustomWSocket::DeleteBufferedData()
{
    bufList_.clear();
}

bool TCustomWSocket::HasUnsentData() const
{
    for (const auto& b : bufList_)
        if (b->DataCount() > 0)
            return true;
    return false;
}

void TCustomWSocket::PutDataInSendBuffer(const void* Data, int Len)
{
    const char* p = static_cast<const char*>(Data);
    int remaining = Len;
    // The first buffer is created on demand.
    if (bufList_.empty())
        bufList_.push_back(std::make_unique<TBuffer>(bufSize_));
    while (remaining > 0) {
        const int taken = bufList_.back()->Write(p, remaining);
        // A full last buffer gets a new one after it, so data is split across buffers of
        // `bufSize_`.
        if (taken == 0) {
            bufList_.push_back(std::make_unique<TBuffer>(bufSize_));
            continue;
        }
        p += taken;
        remaining -= taken;
    }
}

int TCustomWSocket::RealSend(const void* Data, int Len)
{
    ssize_t r;
    if (type_ == kDatagramType)
        r = ::sendto(hSocket_, Data, static_cast<size_t>(Len), sendFlags_ | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    else
        r = ::send(hSocket_, Data, static_cast<size_t>(Len), sendFlags_ | MSG_NOSIGNAL);
    if (r < 0) {
        SaveErrno();
        return -1;
    }
    if (r > 0 && OnSendData)
        OnSendData(this, static_cast<int>(r));
    return static_cast<int>(r);
}

// A send the system refused for good: a connection that is gone ends the
// session, anything else is a socket error.
void TCustomWSocket::SendFailed(int err)
{
    if (err == wsa::WSAECONNRESET || err == wsa::WSAENOTSOCK || err == wsa::WSAENOTCONN ||
        err == wsa::WSAEINVAL || err == wsa::WSAECONNABORTED) {
        // Setting the flag first keeps Close from firing `OnSessionClosed`, so it fires once,
        // here, with the send error.
        closeInvoked_ = true;
        Close();
        TriggerSessionClosed(static_cast<uint16_t>(err));
        return;
    }
    UpdateNotifiers();
    SocketError("TryToSend failed");
}

void TCustomWSocket::TryToSend()
{
    if (hSocket_ == INVALID_SOCKET)
        return;
    if (bufList_.empty()) {
        bAllSent = true;
        UpdateNotifiers();
        return;
    }
    for (;;) {
        // Drains from the front. A partial write stops the loop, an empty buffer is dropped unless
        // it is the last, and an empty last buffer means everything is sent.
        TBuffer* chunk = bufList_.front().get();
        int len = 0;
        const char* data = chunk->Peek(len);
        if (len > 0) {
            const int count = RealSend(data, len);
            if (count > 0) {
                chunk->Remove(count);
                if (count < len)
                    break;  // the platform is full; the write notice resumes
                continue;
            }
            if (count == 0)
                break;
            const int err = platform::lastSocketError();
            // A full system buffer is not an error; the loop waits for the next write notice.
            if (err == wsa::WSAEWOULDBLOCK)
                break;
            SendFailed(err);
            return;
        }
        if (bufList_.size() > 1) {
            bufList_.pop_front();
            continue;
        }
        bAllSent = true;
        break;
    }
    UpdateNotifiers();
}

int TCustomWSocket::Send(const void* Data, int Len)
{
    if (state_ != wsConnected) {
        platform::setLastSocketError(wsa::WSAENOTCONN);
        SocketError("Send");
        return -1;
    }
    bAllSent = false;
    int result = 0;
    if (Len > 0) {
        // The result is always Len once the socket is connected, even when part of the data is
        // only queued. For example, if the system takes 600 of 1000 bytes, 400 are buffered and
        // 1000 is returned.
        result = Len;
        const char* p = static_cast<const char*>(Data);
        int left = Len;
        // With nothing queued ahead, the bytes go to the system straight from
        // the caller and only what it does not take is copied: a transfer
        // then moves its data without a copy of its own. Datagrams keep going
        // through the buffer, which cuts them into packets of its size.
        if (type_ != kDatagramType && !HasUnsentData()) {
            const int sent = RealSend(p, left);
            if (sent > 0) {
                p += sent;
                left -= sent;
            } else if (sent < 0) {
                const int err = platform::lastSocketError();
                if (err != wsa::WSAEWOULDBLOCK) {
                    // On a hard failure the rest is still queued before `SendFailed` runs.
                    PutDataInSendBuffer(p, left);
                    SendFailed(err);
                    return result;
                }
            }
        }
        if (left > 0)
            PutDataInSendBuffer(p, left);
    }
    TryToSend();
    // When everything went out at once, a posted write notice brings `OnDataSent` later.
    if (bAllSent && hSocket_ != INVALID_SOCKET) {
        // OnDataSent comes later, through the normal dispatch.
        TWSocketMessage msg;
        msg.Kind = TWSocketMessage::wmSelect;
        msg.Handle = hSocket_;
        msg.Serial = serial_;
        msg.Events = FD_WRITE;
        PostMessageToSelf(msg);
    }
    return result;
}

int TCustomWSocket::SendStr(const std::string& Str)
{
    return Send(Str.data(), static_cast<int>(Str.size()));
}

int TCustomWSocket::SendTo(const sockaddr_in& Dest, int DestLen, const void* Data, int Len)
{
    // Sends to the given address without touching `sin`; the error is kept in `lastError_`.
    const ssize_t r = ::sendto(hSocket_, Data, static_cast<size_t>(Len > 0 ? Len : 0),
                               sendFlags_ | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&Dest),
                               static_cast<socklen_t>(DestLen));
    if (r < 0) {
        lastError_ = SaveErrno();
        return -1;
    }
    if (r > 0 && OnSendData)
        OnSendData(this, static_cast<int>(r));
    return static_cast<int>(r);
}

void TCustomWSocket::Flush()
{
    // Alternates sending with waits of up to 50 ms until everything is sent or the handle is gone.
    while (hSocket_ != INVALID_SOCKET && !bAllSent) {
        TryToSend();
        if (hSocket_ == INVALID_SOCKET || bAllSent)
            break;
        MessagePumpWaiting(50);
    }
}

// ---------------------------------------------------------------------------
// Receiving

int TCustomWSocket::GetRcvdCount()
{
    if (hSocket_ == INVALID_SOCKET)
        return 0;
    int count = 0;
    // FIONREAD gives the bytes waiting; -1 is returned with the error saved.
    if (::ioctl(hSocket_, FIONREAD, &count) < 0) {
        SaveErrno();
        return -1;
    }
    return count;
}

void TCustomWSocket::NoteReceiveCall()
{
    ++recvCalls_;
    // A receive call turns read notification back on if it had been turned off, so further data
    // can be announced.
    if (!readArmed_) {
        readArmed_ = true;
        UpdateNotifiers();
    }
}

int TCustomWSocket::DoRecv(void* Buffer, int BufferSize, int Flags)
{
    NoteReceiveCall();
    if (hSocket_ == INVALID_SOCKET) {
        platform::setLastSocketError(wsa::WSAENOTSOCK);
        return -1;
    }
    const ssize_t r = ::recv(hSocket_, Buffer, static_cast<size_t>(BufferSize > 0 ? BufferSize : 0),
                             Flags);
    if (r < 0) {
        SaveErrno();
        return -1;
    }
    return static_cast<int>(r);
}

int TCustomWSocket::DoRecvFrom(TSocket Handle, void* Buffer, int BufferSize, int Flags,
                               sockaddr_in& From, int& FromLen)
{
    ++recvCalls_;
    if (!readArmed_) {
        readArmed_ = true;
        UpdateNotifiers();
    }
    // A FromLen of zero or less means the whole of From.
    socklen_t len = static_cast<socklen_t>(FromLen > 0 ? FromLen : sizeof From);
    const ssize_t r = ::recvfrom(Handle, Buffer, static_cast<size_t>(BufferSize > 0 ? BufferSize : 0),
                                 Flags, reinterpret_cast<sockaddr*>(&From), &len);
    if (r < 0) {
        SaveErrno();
        return -1;
    }
    FromLen = static_cast<int>(len);
    return static_cast<int>(r);
}

int TCustomWSocket::Receive(void* Buffer, int BufferSize)
{
    const int r = DoRecv(Buffer, BufferSize, 0);
    if (r < 0)
        lastError_ = platform::lastSocketError();
    else
        readCount_ += r;
    return r;
}

std::string TCustomWSocket::ReceiveStr()
{
    const int count = GetRcvdCount();
    if (count < 0) {
        SocketError("ioctlSocket");
        return std::string();
    }
    if (count == 0)
        return std::string();
    // Reads at most what FIONREAD reported, trimmed to what recv returned.
    std::string s(static_cast<size_t>(count), '\0');
    const int r = Receive(s.data(), count);
    if (r <= 0)
        return std::string();
    s.resize(static_cast<size_t>(r));
    return s;
}

int TCustomWSocket::ReceiveFrom(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen)
{
    if (hSocket_ == INVALID_SOCKET) {
        platform::setLastSocketError(wsa::WSAENOTSOCK);
        lastError_ = wsa::WSAENOTSOCK;
        return -1;
    }
    const int r = DoRecvFrom(hSocket_, Buffer, BufferSize, 0, From, FromLen);
    if (r < 0)
        lastError_ = platform::lastSocketError();
    else
        readCount_ += r;
    return r;
}

// ---------------------------------------------------------------------------
// Addresses

int TCustomWSocket::GetPeerName(sockaddr_in& Name, int& NameLen)
{
    if (state_ != wsConnected) {
        platform::setLastSocketError(wsa::WSAENOTCONN);
        return -1;
    }
    socklen_t len = static_cast<socklen_t>(NameLen > 0 ? NameLen : sizeof Name);
    if (::getpeername(hSocket_, reinterpret_cast<sockaddr*>(&Name), &len) < 0) {
        SaveErrno();
        return -1;
    }
    NameLen = static_cast<int>(len);
    return 0;
}

int TCustomWSocket::GetSockName(sockaddr_in& Name, int& NameLen)
{
    socklen_t len = static_cast<socklen_t>(NameLen > 0 ? NameLen : sizeof Name);
    if (::getsockname(hSocket_, reinterpret_cast<sockaddr*>(&Name), &len) < 0) {
        SaveErrno();
        return -1;
    }
    NameLen = static_cast<int>(len);
    return 0;
}

std::string TCustomWSocket::GetPeerAddr()
{
    // "error" is returned in place of an address when not connected or when the lookup fails.
    if (state_ != wsConnected)
        return "error";
    // `sockaddr_storage` holds either family, so IPv6 peers are formatted too.
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(hSocket_, reinterpret_cast<sockaddr*>(&peer), &len) < 0) {
        SaveErrno();
        SocketError("GetPeerName");
        return "error";
    }
    return WSocketAddrToStr(reinterpret_cast<const sockaddr*>(&peer));
}

std::string TCustomWSocket::GetXAddr()
{
    if (hSocket_ == INVALID_SOCKET)
        return "error";
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (::getsockname(hSocket_, reinterpret_cast<sockaddr*>(&local), &len) < 0)
        return "error";
    return WSocketAddrToStr(reinterpret_cast<const sockaddr*>(&local));
}

std::string TCustomWSocket::GetPeerPort()
{
    if (state_ != wsConnected)
        return "error";
    sockaddr_in peer{};
    int len = sizeof peer;
    if (GetPeerName(peer, len) != 0) {
        SocketError("GetPeerName");
        return "error";
    }
    return std::to_string(ntohs(peer.sin_port));
}

std::string TCustomWSocket::GetXPort()
{
    if (hSocket_ == INVALID_SOCKET)
        return "error";
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (::getsockname(hSocket_, reinterpret_cast<sockaddr*>(&local), &len) < 0)
        return "error";
    // The port sits at the same place in both families' addresses.
    return std::to_string(ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port));
}

// ---------------------------------------------------------------------------
// Waiting

void TCustomWSocket::Pause()
{
    bPaused = true;
    // Notifier recomputation is what applies the pause.
    UpdateNotifiers();
}

void TCustomWSocket::Resume()
{
    bPaused = false;
    UpdateNotifiers();
}

void TCustomWSocket::MessagePump()
{
    if (QCoreApplication::closingDown()) {
        terminated_ = true;
        return;
    }
    if (!multiThreaded_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // The thread's own loop: dispatch until nothing is pending (bounded, so a
    // stream of zero-delay timers cannot keep the caller here for ever).
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher)
        return;
    // Stops when a round processes nothing, after 1000 rounds, or when the thread or application
    // is ending.
    for (int round = 0; round < 1000; ++round) {
        if (QThread::currentThread()->isInterruptionRequested() || QCoreApplication::closingDown()) {
            terminated_ = true;
            return;
        }
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
}

void TCustomWSocket::MessagePumpWaiting(int MaxWaitMs)
{
    if (QCoreApplication::closingDown()) {
        terminated_ = true;
        return;
    }
    // The timer bounds the wait; whatever arrives first ends it.
    QTimer bound;
    bound.setSingleShot(true);
    // The empty slot only gives the timer a receiver; its timeout event wakes the wait so it lasts
    // at most MaxWaitMs.
    QObject::connect(&bound, &QTimer::timeout, [] {});
    bound.start(MaxWaitMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TCustomWSocket::WaitForClose()
{
    // Polls every 50 ms while open, and reports data still pending, so a reader can drain it
    // before the close completes.
    while (hSocket_ != INVALID_SOCKET && state_ != wsClosed) {
        MessagePumpWaiting(50);
        if (hSocket_ == INVALID_SOCKET || state_ == wsClosed)
            break;
        int count = 0;
        if (::ioctl(hSocket_, FIONREAD, &count) == 0 && count > 0)
            TriggerDataAvailable(0);
    }
}
