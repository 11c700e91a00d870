#pragma once
// The far end of a connection in the socket tests: plain non-blocking POSIX
// sockets on 127.0.0.1, driven from the test's own waits, so the component
// under test is never its own peer unless a test wants that.
#include <string>

class LoopbackPeer {
public:
    LoopbackPeer();  // listens on 127.0.0.1, a free port
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }
    // Accepts the waiting connection, if any; true once connected.
    bool tryAccept();
    bool connected() const { return conn_ >= 0; }
    // Reads whatever is there into received(); false at end of stream.
    bool readAvailable();
    const std::string& received() const { return received_; }
    bool eof() const { return eof_; }
    // Writes all of data (blocking on the peer side is fine: small amounts).
    void sendAll(const std::string& data);
    void closeGracefully();
    // Closes with a reset (SO_LINGER 0).
    void closeWithReset();
    // A port on which nobody listens (bound once, then released).
    static int unusedPort();

private:
    int listener_ = -1;
    int conn_ = -1;
    int port_ = 0;
    std::string received_;
    bool eof_ = false;
};
