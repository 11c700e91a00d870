/*
 * Helpers shared by the FTP client tests. Two functions start loopback server scripts under
 * python3 as ServerProcess children, and transcript pulls the commands a server echoed back out of
 * its captured output. RecordingClient wraps a TFtpClient whose event handlers append to public
 * vectors. A test sets up the client, runs an operation through call, then waits with waitDone for
 * the done list to grow. login chains setLogin, Connect and that wait.
 */
#include "FtpTestSupport.h"

#include <QStringList>

using namespace kiv;

namespace ftptest {

std::unique_ptr<kivtest::ServerProcess> startScripted(const kivtest::ScratchDir& dir, const std::string& scriptJson)
{
    // The script is written into the scratch dir before the server starts, so the server can read
    // it by path. Each call uses the same name, script.json, so a second call in the same dir
    // overwrites the first script.
    const std::string path = dir.file("script.json");
    kivtest::writeFile(path, scriptJson);
    QStringList args{QString::fromStdString(kivtest::testsPath("servers/scripted_server.py")),
                     QStringLiteral("--script"), QString::fromStdString(path)};
    return std::make_unique<kivtest::ServerProcess>(QStringLiteral("/usr/bin/python3"), args);
}

std::unique_ptr<kivtest::ServerProcess> startVsftpd(const std::string& root)
{
    QStringList args{QString::fromStdString(kivtest::testsPath("servers/vsftpd_server.py")),
                     QStringLiteral("--root"), QString::fromStdString(root)};
    return std::make_unique<kivtest::ServerProcess>(QStringLiteral("/usr/bin/python3"), args);
}

std::vector<std::string> transcript(kivtest::ServerProcess& server)
{
    std::vector<std::string> cmds;
    const std::string out = server.output();
    size_t pos = 0;
    // Splits on '\n'. A last line without a newline still counts, because end falls back to
    // out.size(). Only lines that start with "CMD " are kept, without those four characters: "CMD
    // PASV" gives "PASV".
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(pos, end - pos);
        if (line.rfind("CMD ", 0) == 0)
            cmds.push_back(line.substr(4));
        pos = end + 1;
    }
    return cmds;
}

RecordingClient::RecordingClient()
{
    // Every handler captures this and is stored in the member ftp, so each event appends to this
    // object's vectors. Nothing here ever clears them.
    ftp.OnDisplay = [this](TCustomFtpCli*, std::string& m) { display.push_back(m); };
    ftp.OnResponse = [this](TCustomFtpCli* s) { responses.push_back(s->LastResponse()); };
    ftp.OnDisplayFile = [this](TCustomFtpCli*, std::string& m, bool) { pieces.push_back(m); };
    ftp.OnSessionConnected = [this](TCustomFtpCli*, int) { order.push_back("connected"); };
    ftp.OnSessionClosed = [this](TCustomFtpCli*, int) { order.push_back("closed"); };
    ftp.OnRequestDone = [this](TCustomFtpCli*, TFtpRequest rq, int error) {
        // inCall is true only while call runs an operation, so this marks a completion that was
        // reported from inside the operation itself, not later from the event loop.
        if (inCall)
            doneInsideCall = true;
        order.push_back("done");
        done.push_back({rq, error});
    };
}

bool RecordingClient::waitDone(size_t n, int ms)
{
    return kivtest::waitUntil([&] { return done.size() >= n; }, ms);
}

void RecordingClient::call(void (TCustomFtpCli::*op)())
{
    inCall = true;
    try {
        (ftp.*op)();
    } catch (...) {
        // inCall is reset on the exception path as well, so an operation that throws does not
        // leave later completions wrongly flagged.
        inCall = false;
        throw;
    }
    inCall = false;
}

void RecordingClient::setLogin(int port, const std::string& user, const std::string& pass)
{
    ftp.HostName = "127.0.0.1";
    ftp.SetPort(std::to_string(port));
    ftp.UserName = user;
    ftp.PassWord = pass;
}

bool RecordingClient::login(int port, const std::string& user, const std::string& pass)
{
    setLogin(port, user, pass);
    const size_t before = done.size();
    call(&TCustomFtpCli::Connect);
    // Counting from before lets login run on a client that already has completions. done.back() is
    // the newest completion, which is this Connect when nothing else finished in between.
    return waitDone(before + 1) && done.back().error == 0;
}

}  // namespace ftptest
