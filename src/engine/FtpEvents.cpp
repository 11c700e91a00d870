// The FTP client's events as the engine sees them: the end of a request drives
// the step queue, display lines feed the log, and the connection events follow
// the session. Most others only leave a trace line.
#include "engine/Session.h"

namespace engine {

void Session::FTPRequestDone(int /*rqType*/, int /*error*/)
{
    // Failures are judged by the check step that the handler pushed, from StatusCode.
    LogLine(".call : FTP.OnRequestDone");
    v_FTPNext();
}

void Session::FTPDisplay(const std::string& msg) { LogLine(msg); }

void Session::FTPSessionConnected(int /*error*/)
{
    LogLine(".log : Connected.");
    g_Connected = true;
    g_BinaryMode = false;  // every session starts in ASCII
    RestoreLocalDir();
}

void Session::FTPResponse() { LogLine(".call : FTP.OnResponse"); }

void Session::FTPStateChange() { LogLine(".call : FTP.OnStateChange - " + std::to_string(ftp_.State())); }

void Session::FTPReadyToTransmit(bool& /*cancel*/) { LogLine(".call : FTP.OnReadyTransmit"); }

void Session::FTPBgException(const std::string& message, bool& canClose)
{
    LogLine(".call : FTP.OnBgException - " + message);
    canClose = true;
}

// FTPProgress is in Progress.cpp, FTPDisplayFile in ListingSteps.cpp.

}  // namespace engine
