// The FTP client's events as the engine sees them: the end of a request drives
// the step queue, display lines feed the log, and the connection events follow
// the session. Most others only leave a trace line.
#include "engine/FailureTexts.h"
#include "engine/Session.h"
#include "ftpclient/FtpReplyReader.h"
#include "platform/SafeText.h"

namespace engine {

void Session::FTPRequestDone(int /*rqType*/, int error)
{
    // Failures are judged by the check step that the handler pushed, from StatusCode.
    Trace(TraceId::OnRequestDone);
    if (error >= 10000)
        lastRequestError_ = error;  // a socket's or resolver's error names the cause
    // A refusal that ends what the user asked for, with nothing to try instead.
    const bool userRequest = g_Status == gsUserCommand || g_Status == gsMkd || g_Status == gsRename;
    if (userRequest && ftp_.StatusCode() >= 400)
        ReportError(TextWith(failure_text::CommandRefused, {ftp_.LastResponse()}));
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
    if (g_Status == gsUserCommand)
        NoteCommandReplyLine(ftp_.LastResponse());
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
