#pragma once
// Fixtures of the FTP client tests: the loopback servers (scripted, vsftpd)
// and a client whose events are recorded.
#include "ftpclient/FtpCli.h"

#include "ServerProcess.h"
#include "TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace ftptest {

// Starts tests/servers/scripted_server.py with `scriptJson` (see its help).
std::unique_ptr<kivtest::ServerProcess> startScripted(const kivtest::ScratchDir& dir, const std::string& scriptJson);
// Starts tests/servers/vsftpd_server.py serving `root` to anonymous; uploads go to "upload/".
std::unique_ptr<kivtest::ServerProcess> startVsftpd(const std::string& root);

// Commands the scripted server received, in order ("CMD " lines of its output).
std::vector<std::string> transcript(kivtest::ServerProcess& server);

struct Done {
    kiv::TFtpRequest rq;
    int error;
};

// A TFtpClient with every event recorded in arrival order.
class RecordingClient {
public:
    RecordingClient();
    kiv::TFtpClient ftp;
    std::vector<std::string> display;    // OnDisplay lines
    std::vector<std::string> responses;  // LastResponse at each OnResponse
    std::vector<std::string> pieces;     // OnDisplayFile pieces
    std::vector<std::string> order;      // "connected", "closed", "done"
    std::vector<Done> done;
    bool doneInsideCall = false;         // OnRequestDone ran inside an operation call
    bool inCall = false;

    // Runs the event loop until `n` requests have completed.
    bool waitDone(size_t n = 1, int ms = 15000);
    // Calls an operation, noting whether OnRequestDone fires inside it.
    void call(void (kiv::TCustomFtpCli::*op)());
    // Aims at 127.0.0.1:`port` as `user`/`pass`, without connecting.
    void setLogin(int port, const std::string& user, const std::string& pass);
    // Open + user/pass against 127.0.0.1:`port`; true when logged in.
    bool login(int port, const std::string& user, const std::string& pass);
};

}  // namespace ftptest
