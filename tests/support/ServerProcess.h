#pragma once
// A loopback server started by a test and stopped with it. The server prints
// "PORT <n>" on its standard output once it listens; everything else it prints
// is kept for diagnostics.
#include <QProcess>
#include <QStringList>
#include <memory>
#include <string>

namespace kivtest {

class ServerProcess {
public:
    // Starts `program` with `args` and waits (event loop running) for the PORT line.
    ServerProcess(const QString& program, const QStringList& args, int startTimeoutMs = 15000);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    void stop();
    // Everything the server printed so far (stdout and stderr).
    std::string output();

private:
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    std::string output_;
};

// pyftpdlib under /usr/bin/python3 (tests/servers/pyftpd_server.py), serving
// `root` to user "user" with password "pass" (full rights) and to anonymous.
// `extraArgs` are handed to the script (see its --help).
std::unique_ptr<ServerProcess> startPyFtpd(const std::string& root, const QStringList& extraArgs = {});

// Python's http.server (tests/servers/http_server.py) serving `root`.
std::unique_ptr<ServerProcess> startHttpServer(const std::string& root);

// Debian's microsocks SOCKS5 server (tests/servers/socks_server.py), with
// user/password authentication when `user` is not empty.
std::unique_ptr<ServerProcess> startSocksServer(const std::string& user = {}, const std::string& password = {});
// How many connections to a destination the SOCKS server has carried so far.
int socksConnectionsCarried(ServerProcess& socks);

}  // namespace kivtest
