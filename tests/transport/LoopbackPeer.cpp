/*
 * Plays the remote end of a TCP connection for socket tests, using raw non-blocking POSIX calls on
 * 127.0.0.1. The constructor opens a listener on a port the kernel picks. tryAccept must succeed
 * before the read, send and close calls have a connection to act on. Received bytes pile up in
 * received_ across calls, and eof_ stays set once the stream has ended.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

int listenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    // sin_port stays 0 from the value-initialisation, so bind lets the kernel choose a free port,
    // and getsockname reads it back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || ::listen(fd, 4) < 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

}  // namespace

LoopbackPeer::LoopbackPeer()
{
    listener_ = listenOnLoopback(port_);
}

LoopbackPeer::~LoopbackPeer()
{
    if (conn_ >= 0)
        ::close(conn_);
    if (listener_ >= 0)
        ::close(listener_);
}

bool LoopbackPeer::tryAccept()
{
    if (conn_ >= 0)
        return true;
    conn_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return conn_ >= 0;
}

bool LoopbackPeer::readAvailable()
{
    if (conn_ < 0 || eof_)
        return !eof_;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
        if (n > 0) {
            received_.append(buf, static_cast<size_t>(n));
            continue;
        }
        // EAGAIN means the data is drained for now; a zero read or any other error ends the stream
        // for good.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            eof_ = true;
        return !eof_;
    }
}

void LoopbackPeer::sendAll(const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(conn_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // When the send buffer is full, wait up to a second for room and try again.
            pollfd p{conn_, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else {
            throw std::runtime_error("peer send failed");
        }
    }
}

void LoopbackPeer::closeGracefully()
{
    if (conn_ >= 0)
        ::close(conn_);
    conn_ = -1;
}

void LoopbackPeer::closeWithReset()
{
    if (conn_ < 0)
        return;
    // Linger on with a zero timeout makes close drop unsent data and send a reset instead of the
    // normal close.
    linger li{1, 0};
    ::setsockopt(conn_, SOL_SOCKET, SO_LINGER, &li, sizeof li);
    ::close(conn_);
    conn_ = -1;
}

int LoopbackPeer::unusedPort()
{
    int port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}
