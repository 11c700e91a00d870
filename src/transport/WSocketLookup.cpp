/*
 * Resolves host names and addresses without blocking the socket's thread. DnsLookup answers IPv4
 * and IPv6 literals immediately; other names, and ReverseDnsLookup requests, go through
 * StartLookup, which runs ForwardLookup or ReverseLookup on a pool thread. The result comes back
 * as a wmDnsLookupDone message tagged with a handle, and dnsLookupHandle_ holds the current
 * request's handle. PrepareDnsLookup cancels any earlier request before a new one begins, so only
 * one lookup is current at a time. CancelDnsLookup disconnects the watcher so that a late answer
 * is dropped.
 */
#include <arpa/inet.h>
#include <netdb.h>

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <cerrno>
#include <memory>

#include "platform/SocketErrors.h"
#include "transport/CustomWSocket.h"
#include "transport/WSocketResolve.h"

// Asynchronous name lookup: the resolver runs on a pool thread and touches
// nothing but its own arguments; its answer comes back through a future
// watcher that belongs to the socket's endpoint, so it is delivered on the
// socket's thread, and never after the socket or the request is gone.

namespace wsa = platform::wsa;

namespace {

// error holds a WSA-style code, 0 on success. names holds the textual addresses or the one host
// name found.
struct LookupResult {
    int error = 0;
    std::vector<std::string> names;
};

// Runs on a pool thread: touches nothing but its arguments.
LookupResult ForwardLookup(const std::string& name)
{
    LookupResult r;
    addrinfo hints{};
    // Both families, in the resolver's order of preference.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    errno = 0;
    // errno is cleared and captured right after the call, because socketErrorFromResolver is given
    // it alongside the resolver code.
    const int rc = getaddrinfo(name.c_str(), nullptr, &hints, &res);
    const int savedErrno = errno;
    if (rc != 0) {
        r.error = platform::socketErrorFromResolver(rc, savedErrno);
        return r;
    }
    // Results are reduced to distinct IPv4 and IPv6 address texts, capped at 256 entries. A
    // duplicate, such as the same address listed again, is kept once.
    for (addrinfo* p = res; p && r.names.size() < 256; p = p->ai_next) {
        if (p->ai_family != AF_INET && p->ai_family != AF_INET6)
            continue;
        const std::string dotted = WSocketAddrToStr(p->ai_addr);
        bool seen = false;
        for (const auto& n : r.names)
            seen = seen || n == dotted;
        if (!seen)
            r.names.push_back(dotted);
    }
    freeaddrinfo(res);
    // A successful resolver call that yields no usable address is still reported as WSANO_DATA.
    if (r.names.empty())
        r.error = wsa::WSANO_DATA;
    return r;
}

LookupResult ReverseLookup(uint32_t netAddr)
{
    LookupResult r;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = netAddr;
    char host[1025] = {0};
    errno = 0;
    // NI_NAMEREQD makes the call fail when no name exists, rather than returning the address
    // itself as text.
    const int rc = getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host,
                               nullptr, 0, NI_NAMEREQD);
    const int savedErrno = errno;
    if (rc != 0) {
        r.error = platform::socketErrorFromResolver(rc, savedErrno);
        return r;
    }
    r.names.emplace_back(host);
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Name lookup

void TCustomWSocket::StartLookup(const std::string& Name, bool Reverse)
{
    EnsureEndpoint();
    // The handle wraps back to 1 when the increment leaves it non-positive, so 0 can keep meaning
    // "no lookup".
    const int handle = ++nextDnsHandle_ > 0 ? nextDnsHandle_ : (nextDnsHandle_ = 1);
    auto promise = std::make_shared<QPromise<LookupResult>>();
    QFuture<LookupResult> future = promise->future();
    // Parenting the watcher to the endpoint object deletes it with that object, and the
    // connection's context then ensures the lambda never runs for a socket that is gone.
    auto* watcher = new QFutureWatcher<LookupResult>(windowHandle_.get());
    QObject::connect(watcher, &QFutureWatcherBase::finished, windowHandle_.get(),
                     [this, watcher, handle] {
                         if (dnsWatcher_ == watcher)
                             dnsWatcher_ = nullptr;
                         watcher->deleteLater();
                         // A future that finished without a result, because the promise ended with
                         // no value, delivers no message.
                         if (watcher->future().resultCount() == 0)
                             return;
                         const LookupResult r = watcher->future().result();
                         TWSocketMessage msg;
                         msg.Kind = TWSocketMessage::wmDnsLookupDone;
                         msg.Handle = handle;
                         msg.Error = static_cast<uint16_t>(r.error);
                         msg.Names = r.names;
                         DispatchMessage(msg);
                     });
    watcher->setFuture(future);
    dnsWatcher_ = watcher;

    uint32_t addr = 0;
    // The IPv4 text is converted here, on the socket's thread, so the pool task receives only
    // plain values.
    if (Reverse)
        addr = inet_addr(WSocketTrim(Name).c_str());
    // The task captures its own copies of the promise and the name, so it depends on nothing the
    // socket might free.
    QThreadPool::globalInstance()->start([promise, Name, Reverse, addr] {
        promise->start();
        promise->addResult(Reverse ? ReverseLookup(addr) : ForwardLookup(Name));
        promise->finish();
    });
    // The handle is published only after the task is queued. A completion recorded in
    // dnsLookupEarlyMessage_ before this point is then replayed through WndProc.
    dnsLookupHandle_ = handle;
    if (dnsLookupCompletedEarly_) {
        dnsLookupCompletedEarly_ = false;
        WndProc(dnsLookupEarlyMessage_);
    }
}

bool TCustomWSocket::PrepareDnsLookup(const std::string& Name)
{
    if (Name.empty()) {
        // An empty name is reported both as an exception and as a finished lookup with WSAEINVAL.
        RaiseException("DNS lookup: invalid host name.");
        TriggerDnsLookupDone(wsa::WSAEINVAL);
        return false;
    }
    // A lookup still running is cancelled first; that cancellation raises its own WSAEINTR
    // completion.
    CancelDnsLookup();
    dnsResult_.clear();
    dnsResultList_.clear();
    return true;
}

void TCustomWSocket::StartLookupOrRaise(const std::string& Name, bool Reverse)
{
    dnsLookupCompletedEarly_ = false;
    StartLookup(Name, Reverse);
    // A handle still at 0 after StartLookup means no request was started.
    if (dnsLookupHandle_ == 0)
        RaiseExceptionFmt("%s: can't start DNS lookup, error #%d", Name.c_str(), platform::lastSocketError());
}

void TCustomWSocket::DnsLookup(const std::string& HostName)
{
    if (!PrepareDnsLookup(HostName))
        return;

    // A dotted IPv4 literal is normalised through inet_addr and answered without any thread. Only
    // dnsResult_ is filled, and dnsResultList_ stays empty.
    if (WSocketIsDottedIP(HostName)) {
        dnsResult_ = WSocketIPToStr(inet_addr(WSocketTrim(HostName).c_str()));
        TriggerDnsLookupDone(0);
        return;
    }
    if (WSocketIsIPv6(WSocketTrim(HostName))) {
        dnsResult_ = WSocketTrim(HostName);
        dnsResultList_ = {dnsResult_};
        TriggerDnsLookupDone(0);
        return;
    }
    StartLookupOrRaise(HostName, false);
}

void TCustomWSocket::ReverseDnsLookup(const std::string& HostAddr)
{
    if (!PrepareDnsLookup(HostAddr))
        return;
    StartLookupOrRaise(HostAddr, true);
}

void TCustomWSocket::CancelDnsLookup()
{
    if (dnsLookupHandle_ == 0)
        return;
    if (dnsWatcher_) {
        // The lookup itself runs to its end on the pool thread; its result is
        // simply never delivered.
        dnsWatcher_->disconnect();
        dnsWatcher_->deleteLater();
        dnsWatcher_ = nullptr;
    }
    // Clearing the handle makes a second cancel a no-op. The WSAEINTR completion is skipped while
    // the socket is being destroyed.
    dnsLookupHandle_ = 0;
    if (!destroying_)
        TriggerDnsLookupDone(wsa::WSAEINTR);
}

