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
    return platform::setLastSocketErrorFromErrno(errno);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

TCustomWSocket::TCustomWSocket() : FWindowHandle(std::make_unique<QObject>())
{
    ++g_liveSockets;
    AssignDefaultValue();
}

TCustomWSocket::~TCustomWSocket()
{
    FDestroying = true;
    // The owner whose handlers these are is usually being torn down as well;
    // nothing may call back into it from here.
    OnDataAvailable = nullptr;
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
        if (FState != wsClosed)
            Close();
    } catch (...) {
        // A destructor has nobody to report to.
    }
    if (FHSocket != INVALID_SOCKET) {
        DropNotifiers();
        ::close(FHSocket);
        FHSocket = INVALID_SOCKET;
    }
    --g_liveSockets;
    FBufList.clear();
    DropNotifiers();
    if (FDnsWatcher) {
        FDnsWatcher->disconnect();
        FDnsWatcher = nullptr;
    }
    // Messages still queued for this socket must never run; the endpoint may be
    // the one whose queued call is executing right now (Release), so it goes
    // through the event loop.
    if (QCoreApplication::instance()) {
        QCoreApplication::removePostedEvents(FWindowHandle.get(), QEvent::MetaCall);
        FWindowHandle.release()->deleteLater();
    }
}

void TCustomWSocket::AssignDefaultValue()
{
    sin = sockaddr_in{};
    sin.sin_family = AF_INET;
    FAddrFormat = AF_INET;
    FPortAssigned = false;
    FAddrAssigned = false;
    FAddrResolved = false;
    FPortResolved = false;
    FProtoResolved = false;
    FLocalPortResolved = false;
    FProtoAssigned = true;
    FProto = 6;
    FProtoStr = "tcp";
    FType = kStreamType;
    FLocalPortStr = "0";
    FLocalAddr = "0.0.0.0";
    FLingerOnOff = wsLingerOn;
    FLingerTimeout = 0;
    FHSocket = INVALID_SOCKET;
    FState = wsClosed;
    bAllSent = true;
    bPaused = false;
    FReadCount = 0;
    FCloseInvoked = false;
    FSelectEvent = 0;
    FPendingConnectError = 0;
}

// ---------------------------------------------------------------------------
// Configuration

// Addr, Port and Proto keep the trimmed text; it is resolved when needed.
void TCustomWSocket::AssignEndpointPart(const char* Name, const std::string& Value, std::string& Str,
                                        bool& Resolved, bool& Assigned)
{
    const std::string s = WSocketTrim(Value);
    if (Assigned && s == Str)
        return;
    if (FState != wsClosed) {
        RaiseException(std::string("Cannot change ") + Name + " if not closed");
        return;
    }
    Str = s;
    Resolved = false;
    Assigned = !s.empty();
}

void TCustomWSocket::SetAddr(const std::string& InAddr)
{
    AssignEndpointPart("Addr", InAddr, FAddrStr, FAddrResolved, FAddrAssigned);
}

void TCustomWSocket::SetPort(const std::string& sPort)
{
    AssignEndpointPart("Port", sPort, FPortStr, FPortResolved, FPortAssigned);
}

void TCustomWSocket::SetProto(const std::string& sProto)
{
    AssignEndpointPart("Proto", sProto, FProtoStr, FProtoResolved, FProtoAssigned);
}

void TCustomWSocket::SetLocalPort(const std::string& sLocalPort)
{
    if (FState != wsClosed) {
        RaiseException("Cannot change LocalPort if not closed");
        return;
    }
    FLocalPortStr = sLocalPort;
    FLocalPortResolved = false;
}

void TCustomWSocket::SetLocalAddr(const std::string& sLocalAddr)
{
    if (FState != wsClosed) {
        RaiseException("Cannot change LocalAddr if not closed");
        return;
    }
    const std::string value = sLocalAddr.empty() ? std::string("0.0.0.0") : sLocalAddr;
    if (!WSocketIsDottedIP(value)) {
        RaiseException("SetLocalAddr(): Invalid IP address");
        return;
    }
    FLocalAddr = value;
}

TSocketSendFlags TCustomWSocket::SendFlags()
{
    switch (FSendFlags) {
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
        FSendFlags = 0;
        break;
    case wsSendUrgent:
        FSendFlags = MSG_OOB;  // 1, the Windows Sockets value
        break;
    default:
        RaiseException("Invalid SendFlags");
        break;
    }
}

void TCustomWSocket::SetBufSize(int Value)
{
    FBufSize = Value <= 0 ? TBuffer::DefaultSize : Value;
}

int TCustomWSocket::BufferedByteCount() const
{
    int total = 0;
    for (const auto& b : FBufList)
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
    if (e == wsa::WSAECONNRESET || e == wsa::WSAENOTCONN) {
        if (FHSocket != INVALID_SOCKET) {
            DropNotifiers();
            ::close(FHSocket);
        }
        FHSocket = INVALID_SOCKET;
        ChangeState(wsClosed);
    }
    FLastError = e;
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
    const TSocketState old = FState;
    FState = NewState;
    if (FHSocket != INVALID_SOCKET && FSelectEvent != 0)
        UpdateNotifiers();
    TriggerChangeState(old, NewState);
}

// ---------------------------------------------------------------------------
// Connecting, listening, accepting

void TCustomWSocket::ResolveParameters()
{
    if (!FProtoResolved) {
        FProto = WSocketResolveProto(FProtoStr);
        FType = FProto == kIpProtoUdp ? kDatagramType : kStreamType;
        FProtoResolved = true;
    }
    if (!FPortResolved) {
        sin.sin_port = htons(WSocketResolvePort(FPortStr, FProtoStr));
        FPortResolved = true;
    }
    if (!FLocalPortResolved) {
        FLocalPortNum = WSocketResolvePort(FLocalPortStr, FProtoStr);
        FLocalPortResolved = true;
    }
    if (!FAddrResolved) {
        FIpv6 = WSocketIsIPv6(FAddrStr);
        if (FIpv6) {
            sin6 = sockaddr_in6{};
            sin6.sin6_family = AF_INET6;
            inet_pton(AF_INET6, FAddrStr.substr(0, FAddrStr.find('%')).c_str(), &sin6.sin6_addr);
        } else {
            sin.sin_addr.s_addr = WSocketResolveHost(FAddrStr);
        }
        FAddrResolved = true;
    }
    sin.sin_family = AF_INET;
    sin6.sin6_port = sin.sin_port;
}

const sockaddr* TCustomWSocket::RemoteAddress(socklen_t& len) const
{
    if (FIpv6) {
        len = sizeof sin6;
        return reinterpret_cast<const sockaddr*>(&sin6);
    }
    len = sizeof sin;
    return reinterpret_cast<const sockaddr*>(&sin);
}

void TCustomWSocket::Connect()
{
    if (FHSocket != INVALID_SOCKET && FState != wsClosed) {
        RaiseException("Connect: Socket already in use");
        return;
    }
    if (!FPortAssigned) {
        RaiseException("Connect: No Port Specified");
        return;
    }
    if (!FAddrAssigned) {
        RaiseException("Connect: No IP Address Specified");
        return;
    }
    if (!FProtoAssigned) {
        RaiseException("Connect: No Protocol Specified");
        return;
    }
    if (!ResolveAndOpenHandle("Connect (socket)"))
        return;
    FPendingConnectError = 0;
    ChangeState(wsOpened);

    if (FType == kStreamType) {
        int one = 1;
        if (::setsockopt(FHSocket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0) {
            SaveErrno();
            SocketError("setsockopt(SO_REUSEADDR)");
            return;
        }
        SetLingerOption();
        if (FHSocket == INVALID_SOCKET)
            return;
        if (::setsockopt(FHSocket, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) < 0) {
            SaveErrno();
            SocketError("setsockopt(SO_KEEPALIVE)");
            return;
        }
        if (FLocalPortNum != 0 || FLocalAddr != "0.0.0.0")
            BindSocket();
    } else {
        BindSocket();
        if (sin.sin_addr.s_addr == INADDR_BROADCAST) {
            int one = 1;
            if (::setsockopt(FHSocket, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) < 0) {
                SaveErrno();
                SocketError("setsockopt(SO_BROADCAST)");
                return;
            }
        }
    }
    if (FHSocket == INVALID_SOCKET)
        return;

    WSAASyncSelect(FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE);

    if (FType == kStreamType) {
        socklen_t len = 0;
        const sockaddr* remote = RemoteAddress(len);
        const int rc = ::connect(FHSocket, remote, len);
        if (rc == 0 || errno == EINPROGRESS || errno == EAGAIN) {
            ChangeState(wsConnecting);
        } else if (IsAsyncConnectError(errno)) {
            // Reported the way Windows Sockets does: through the
            // connect notification, after Connect has returned.
            FPendingConnectError = static_cast<uint16_t>(platform::socketErrorFromErrno(errno));
            ChangeState(wsConnecting);
            TWSocketMessage msg;
            msg.Kind = TWSocketMessage::wmSelect;
            msg.Handle = FHSocket;
            msg.Serial = FSerial;
            msg.Events = FD_CONNECT;
            msg.Error = FPendingConnectError;
            PostMessageToSelf(msg);
        } else {
            SaveErrno();
            SocketError("Connect");
            return;
        }
    } else {
        ChangeState(wsConnected);
        TriggerSessionConnected(0);
    }
}

void TCustomWSocket::BindSocket()
{
    if (FIpv6) {
        sockaddr_in6 local6{};
        local6.sin6_family = AF_INET6;
        local6.sin6_addr = in6addr_any;
        if (WSocketIsIPv6(FLocalAddr))
            inet_pton(AF_INET6, FLocalAddr.c_str(), &local6.sin6_addr);
        local6.sin6_port = htons(FLocalPortNum);
        if (::bind(FHSocket, reinterpret_cast<const sockaddr*>(&local6), sizeof local6) < 0) {
            const int e = SaveErrno();
            RaiseExceptionFmt("winsock.bind failed, error #%d", e);
        }
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    try {
        local.sin_addr.s_addr = WSocketResolveHost(FLocalAddr);
    } catch (const ESocketException& E) {
        RaiseException(E.Message());
        return;
    }
    local.sin_port = htons(FLocalPortNum);
    if (::bind(FHSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
        const int e = SaveErrno();
        RaiseExceptionFmt("winsock.bind failed, error #%d", e);
        return;
    }
    socklen_t len = sizeof local;
    if (::getsockname(FHSocket, reinterpret_cast<sockaddr*>(&local), &len) < 0) {
        const int e = SaveErrno();
        RaiseExceptionFmt("winsock.getsockname failed, error #%d", e);
        return;
    }
    FLocalPortNum = ntohs(local.sin_port);
    FLocalPortStr = std::to_string(FLocalPortNum);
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

    DeleteBufferedData();
    const int type = FType == kDatagramType ? SOCK_DGRAM : SOCK_STREAM;
    const TSocket h = ::socket(FIpv6 ? AF_INET6 : AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, FProto);
    if (h < 0) {
        SaveErrno();
        SocketError(SocketCall);
        return false;
    }
    FHSocket = h;
    ++FSerial;
    FSelectEvent = 0;
    FReadArmed = true;
    return true;
}

void TCustomWSocket::Listen()
{
    if (!FPortAssigned) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("listen: port not assigned");
        return;
    }
    if (!FProtoAssigned) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("listen: protocol not assigned");
        return;
    }
    if (!FAddrAssigned) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("listen: address not assigned");
        return;
    }
    if (!ResolveAndOpenHandle("socket"))
        return;
    ChangeState(wsOpened);

    socklen_t bindLen = 0;
    const sockaddr* bindAddress = RemoteAddress(bindLen);
    if (::bind(FHSocket, bindAddress, bindLen) < 0) {
        SaveErrno();
        // The handle must not outlive a failed bind, whoever hears of it.
        try {
            SocketError("Bind");
        } catch (...) {
            Close();
            throw;
        }
        Close();
        return;
    }
    ChangeState(wsBound);

    if (FType == kDatagramType) {
        ChangeState(wsListening);
        ChangeState(wsConnected);
        TriggerSessionConnected(0);
    } else {
        if (::listen(FHSocket, 5) < 0) {
            SaveErrno();
            SocketError("Listen");
            return;
        }
        ChangeState(wsListening);
    }
    if (FHSocket == INVALID_SOCKET)
        return;
    WSAASyncSelect(FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE);
}

TSocket TCustomWSocket::Accept()
{
    if (FState != wsListening) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("not a listening socket");
        return INVALID_SOCKET;
    }
    socklen_t len = sizeof sin;
    FASocket = ::accept4(FHSocket, reinterpret_cast<sockaddr*>(&sin), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The next incoming connection may be announced again.
    FReadArmed = true;
    UpdateNotifiers();
    if (FASocket < 0) {
        FASocket = INVALID_SOCKET;
        SaveErrno();
        SocketError("Accept");
        return INVALID_SOCKET;
    }
    return FASocket;
}

void TCustomWSocket::Dup(TSocket NewHSocket)
{
    if (NewHSocket == 0 || NewHSocket == INVALID_SOCKET) {
        platform::setLastSocketError(wsa::WSAEINVAL);
        SocketError("Dup");
        return;
    }
    if (FHSocket != INVALID_SOCKET) {
        DropNotifiers();
        const int rc = ::close(FHSocket);
        FHSocket = INVALID_SOCKET;
        if (rc < 0 && errno != EINTR) {
            SaveErrno();
            SocketError("Dup (closesocket)");
            return;
        }
        ChangeState(wsClosed);
    }
    FHSocket = NewHSocket;
    ++FSerial;
    FSelectEvent = 0;
    FReadArmed = true;
    FPendingConnectError = 0;
    const int fl = ::fcntl(FHSocket, F_GETFL);
    if (fl >= 0 && !(fl & O_NONBLOCK))
        ::fcntl(FHSocket, F_SETFL, fl | O_NONBLOCK);
    SetLingerOption();
    if (FHSocket == INVALID_SOCKET)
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
    if (FState == wsConnected && FType == kStreamType && FHSocket != INVALID_SOCKET) {
        FLingerOnOff = wsLingerOff;
        SetLingerOption();
    }
    InternalClose(false, 0);
}

void TCustomWSocket::Shutdown(int How)
{
    if (FHSocket != INVALID_SOCKET)
        ::shutdown(FHSocket, How);
}

void TCustomWSocket::InternalClose(bool bShut, uint16_t Error)
{
    if (FHSocket == INVALID_SOCKET) {
        if (FState != wsClosed) {
            ChangeState(wsClosed);
            AssignDefaultValue();
        }
        return;
    }
    if (FState == wsClosed)
        return;

    if (bShut)
        ::shutdown(FHSocket, SHUT_WR);

    DropNotifiers();
    if (FLingerOnOff == wsLingerOn && FLingerTimeout > 0) {
        // A lingering close would block this thread until the peer has
        // acknowledged everything; the kernel delivers the data just as well
        // after a close that returns at once.
        linger li{0, 0};
        ::setsockopt(FHSocket, SOL_SOCKET, SO_LINGER, &li, sizeof li);
    }
    const int rc = ::close(FHSocket);
    const int closeErrno = errno;
    FHSocket = INVALID_SOCKET;
    if (rc < 0 && closeErrno != EINTR && closeErrno != EINPROGRESS) {
        platform::setLastSocketErrorFromErrno(closeErrno);
        SocketError("Disconnect (closesocket)");
        return;
    }

    ChangeState(wsClosed);
    const uint64_t serial = FSerial;
    if (!FDestroying && !FCloseInvoked) {
        FCloseInvoked = true;
        TriggerSessionClosed(Error);
    }
    // A handler that already opened the next connection keeps its settings.
    if (FSerial == serial && FHSocket == INVALID_SOCKET)
        AssignDefaultValue();
}

void TCustomWSocket::SetLingerOption()
{
    if (FLingerOnOff == wsLingerNoSet)
        return;
    if (FHSocket == INVALID_SOCKET) {
        RaiseException("Cannot set linger option at this time");
        return;
    }
    linger li{};
    li.l_onoff = FLingerOnOff == wsLingerOn ? 1 : 0;
    li.l_linger = static_cast<uint16_t>(FLingerTimeout);
    if (::setsockopt(FHSocket, SOL_SOCKET, SO_LINGER, &li, sizeof li) < 0) {
        SaveErrno();
        SocketError("setsockopt(SO_LINGER)");
    }
}

// ---------------------------------------------------------------------------
// Sending

void TCustomWSocket::DeleteBufferedData()
{
    FBufList.clear();
}

bool TCustomWSocket::HasUnsentData() const
{
    for (const auto& b : FBufList)
        if (b->DataCount() > 0)
            return true;
    return false;
}

void TCustomWSocket::PutDataInSendBuffer(const void* Data, int Len)
{
    const char* p = static_cast<const char*>(Data);
    int remaining = Len;
    if (FBufList.empty())
        FBufList.push_back(std::make_unique<TBuffer>(FBufSize));
    while (remaining > 0) {
        const int taken = FBufList.back()->Write(p, remaining);
        if (taken == 0) {
            FBufList.push_back(std::make_unique<TBuffer>(FBufSize));
            continue;
        }
        p += taken;
        remaining -= taken;
    }
}

int TCustomWSocket::RealSend(const void* Data, int Len)
{
    ssize_t r;
    if (FType == kDatagramType)
        r = ::sendto(FHSocket, Data, static_cast<size_t>(Len), FSendFlags | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    else
        r = ::send(FHSocket, Data, static_cast<size_t>(Len), FSendFlags | MSG_NOSIGNAL);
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
        FCloseInvoked = true;
        Close();
        TriggerSessionClosed(static_cast<uint16_t>(err));
        return;
    }
    UpdateNotifiers();
    SocketError("TryToSend failed");
}

void TCustomWSocket::TryToSend()
{
    if (FHSocket == INVALID_SOCKET)
        return;
    if (FBufList.empty()) {
        bAllSent = true;
        UpdateNotifiers();
        return;
    }
    for (;;) {
        TBuffer* chunk = FBufList.front().get();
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
            if (err == wsa::WSAEWOULDBLOCK)
                break;
            SendFailed(err);
            return;
        }
        if (FBufList.size() > 1) {
            FBufList.pop_front();
            continue;
        }
        bAllSent = true;
        break;
    }
    UpdateNotifiers();
}

int TCustomWSocket::Send(const void* Data, int Len)
{
    if (FState != wsConnected) {
        platform::setLastSocketError(wsa::WSAENOTCONN);
        SocketError("Send");
        return -1;
    }
    bAllSent = false;
    int result = 0;
    if (Len > 0) {
        result = Len;
        const char* p = static_cast<const char*>(Data);
        int left = Len;
        // With nothing queued ahead, the bytes go to the system straight from
        // the caller and only what it does not take is copied: a transfer
        // then moves its data without a copy of its own. Datagrams keep going
        // through the buffer, which cuts them into packets of its size.
        if (FType != kDatagramType && !HasUnsentData()) {
            const int sent = RealSend(p, left);
            if (sent > 0) {
                p += sent;
                left -= sent;
            } else if (sent < 0) {
                const int err = platform::lastSocketError();
                if (err != wsa::WSAEWOULDBLOCK) {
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
    if (bAllSent && FHSocket != INVALID_SOCKET) {
        // OnDataSent comes later, through the normal dispatch.
        TWSocketMessage msg;
        msg.Kind = TWSocketMessage::wmSelect;
        msg.Handle = FHSocket;
        msg.Serial = FSerial;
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
    const ssize_t r = ::sendto(FHSocket, Data, static_cast<size_t>(Len > 0 ? Len : 0),
                               FSendFlags | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&Dest),
                               static_cast<socklen_t>(DestLen));
    if (r < 0) {
        FLastError = SaveErrno();
        return -1;
    }
    if (r > 0 && OnSendData)
        OnSendData(this, static_cast<int>(r));
    return static_cast<int>(r);
}

void TCustomWSocket::Flush()
{
    while (FHSocket != INVALID_SOCKET && !bAllSent) {
        TryToSend();
        if (FHSocket == INVALID_SOCKET || bAllSent)
            break;
        MessagePumpWaiting(50);
    }
}

// ---------------------------------------------------------------------------
// Receiving

int TCustomWSocket::GetRcvdCount()
{
    if (FHSocket == INVALID_SOCKET)
        return 0;
    int count = 0;
    if (::ioctl(FHSocket, FIONREAD, &count) < 0) {
        SaveErrno();
        return -1;
    }
    return count;
}

void TCustomWSocket::NoteReceiveCall()
{
    ++FRecvCalls;
    if (!FReadArmed) {
        FReadArmed = true;
        UpdateNotifiers();
    }
}

int TCustomWSocket::DoRecv(void* Buffer, int BufferSize, int Flags)
{
    NoteReceiveCall();
    if (FHSocket == INVALID_SOCKET) {
        platform::setLastSocketError(wsa::WSAENOTSOCK);
        return -1;
    }
    const ssize_t r = ::recv(FHSocket, Buffer, static_cast<size_t>(BufferSize > 0 ? BufferSize : 0),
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
    ++FRecvCalls;
    if (!FReadArmed) {
        FReadArmed = true;
        UpdateNotifiers();
    }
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
        FLastError = platform::lastSocketError();
    else
        FReadCount += r;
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
    std::string s(static_cast<size_t>(count), '\0');
    const int r = Receive(s.data(), count);
    if (r <= 0)
        return std::string();
    s.resize(static_cast<size_t>(r));
    return s;
}

int TCustomWSocket::ReceiveFrom(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen)
{
    if (FHSocket == INVALID_SOCKET) {
        platform::setLastSocketError(wsa::WSAENOTSOCK);
        FLastError = wsa::WSAENOTSOCK;
        return -1;
    }
    const int r = DoRecvFrom(FHSocket, Buffer, BufferSize, 0, From, FromLen);
    if (r < 0)
        FLastError = platform::lastSocketError();
    else
        FReadCount += r;
    return r;
}

// ---------------------------------------------------------------------------
// Addresses

int TCustomWSocket::GetPeerName(sockaddr_in& Name, int& NameLen)
{
    if (FState != wsConnected) {
        platform::setLastSocketError(wsa::WSAENOTCONN);
        return -1;
    }
    socklen_t len = static_cast<socklen_t>(NameLen > 0 ? NameLen : sizeof Name);
    if (::getpeername(FHSocket, reinterpret_cast<sockaddr*>(&Name), &len) < 0) {
        SaveErrno();
        return -1;
    }
    NameLen = static_cast<int>(len);
    return 0;
}

int TCustomWSocket::GetSockName(sockaddr_in& Name, int& NameLen)
{
    socklen_t len = static_cast<socklen_t>(NameLen > 0 ? NameLen : sizeof Name);
    if (::getsockname(FHSocket, reinterpret_cast<sockaddr*>(&Name), &len) < 0) {
        SaveErrno();
        return -1;
    }
    NameLen = static_cast<int>(len);
    return 0;
}

std::string TCustomWSocket::GetPeerAddr()
{
    if (FState != wsConnected)
        return "error";
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(FHSocket, reinterpret_cast<sockaddr*>(&peer), &len) < 0) {
        SaveErrno();
        SocketError("GetPeerName");
        return "error";
    }
    return WSocketAddrToStr(reinterpret_cast<const sockaddr*>(&peer));
}

std::string TCustomWSocket::GetXAddr()
{
    if (FHSocket == INVALID_SOCKET)
        return "error";
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (::getsockname(FHSocket, reinterpret_cast<sockaddr*>(&local), &len) < 0)
        return "error";
    return WSocketAddrToStr(reinterpret_cast<const sockaddr*>(&local));
}

std::string TCustomWSocket::GetPeerPort()
{
    if (FState != wsConnected)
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
    if (FHSocket == INVALID_SOCKET)
        return "error";
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (::getsockname(FHSocket, reinterpret_cast<sockaddr*>(&local), &len) < 0)
        return "error";
    // The port sits at the same place in both families' addresses.
    return std::to_string(ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port));
}

// ---------------------------------------------------------------------------
// Waiting

void TCustomWSocket::Pause()
{
    bPaused = true;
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
        FTerminated = true;
        return;
    }
    if (!FMultiThreaded) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // The thread's own loop: dispatch until nothing is pending (bounded, so a
    // stream of zero-delay timers cannot keep the caller here for ever).
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher)
        return;
    for (int round = 0; round < 1000; ++round) {
        if (QThread::currentThread()->isInterruptionRequested() || QCoreApplication::closingDown()) {
            FTerminated = true;
            return;
        }
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
}

void TCustomWSocket::MessagePumpWaiting(int MaxWaitMs)
{
    if (QCoreApplication::closingDown()) {
        FTerminated = true;
        return;
    }
    // The timer bounds the wait; whatever arrives first ends it.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] {});
    bound.start(MaxWaitMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TCustomWSocket::WaitForClose()
{
    while (FHSocket != INVALID_SOCKET && FState != wsClosed) {
        MessagePumpWaiting(50);
        if (FHSocket == INVALID_SOCKET || FState == wsClosed)
            break;
        int count = 0;
        if (::ioctl(FHSocket, FIONREAD, &count) == 0 && count > 0)
            TriggerDataAvailable(0);
    }
}
