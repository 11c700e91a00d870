// The FTP client's events as the engine sees them: the end of a request drives
// the step queue, display lines feed the log, and the connection events follow
// the session. Most others only leave a trace line.
#include "engine/Session.h"
#include "ftpclient/FtpReplyReader.h"
#include "platform/SafeText.h"

namespace engine {

void Session::FTPRequestDone(int /*rqType*/, int /*error*/)
{
    // Failures are judged by the check step that the handler pushed, from StatusCode.
    Trace(TraceId::OnRequestDone);
    ScheduleRestCheck();
    v_FTPNext();
}

// What the client shows is the server's words or holds names it chose.
void Session::FTPDisplay(const std::string& msg) { LogLine(platform::EscapeForDisplay(msg)); }

void Session::FTPSessionConnected(int /*error*/)
{
    Trace(TraceId::OnSessionConnected);
    NoteActivity();
    g_Connected = true;
    g_BinaryMode = false;  // every session starts in ASCII
    RestoreLocalDir();
}

void Session::FTPResponse()
{
    Trace(TraceId::OnResponse);
    // A line that continues a reply is no answer yet: a server sending
    // them without end is not alive for that.
    if (kiv::ReadReplyNumber(ftp_.LastResponse()).isFinal())
        NoteActivity();
}

void Session::FTPStateChange()
{
    Trace(TraceId::OnStateChange, {.number = ftp_.State()});
    ScheduleRestCheck();
}

void Session::FTPReadyToTransmit(bool& /*cancel*/) { Trace(TraceId::OnReadyToTransmit); }

void Session::FTPBgException(const std::string& message, bool& canClose)
{
    Trace(TraceId::OnBgException, {.text = message});
    canClose = true;
}

// FTPProgress is in Progress.cpp, FTPDisplayFile in ListingSteps.cpp.

}  // namespace engine
