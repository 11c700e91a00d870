// Uploading an edited temporary copy back to the folder and name it was
// downloaded from, through the ordinary upload pipeline.
#include "engine/Session.h"

namespace engine {

bool Session::UploadEditedCopy(const std::string& local, const std::string& dir, const std::string& name)
{
    LogLine(".call UploadEditedCopy " + local + " -> " + dir + " " + name + gcgs());
    if (!g_Connected || g_Status != gsIdle || !g_StepQueue.empty() || RefuseUnsafeName(name))
        return false;
    TransferQueue.clear();
    TransferQueue.push_back({name, qkUploadWaiting, false, local});
    ui_.QueueViewChanged();
    g_DownloadCount = 0;
    g_UploadCount = 0;
    // The copy replaces the server's file: it was made from it and edited
    // whole, so neither resuming nor appending could be right.
    g_DefaultAction = efOverwrite;
    if (dir != g_RemoteDir) {
        AppendStep("CWD " + dir);
        AppendStep("UploadNext");
        v_FTPNext();
    } else {
        v_FTPUploadNext();
    }
    return true;
}

}  // namespace engine
