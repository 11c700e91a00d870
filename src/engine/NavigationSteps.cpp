// Moving between remote folders: the steps "CWD ", "LCWD ", "CwdComplete",
// "PWD" and "PwdComplete", the parent-folder command and the remote pane's
// double-clicks. Every change of folder ends in PWD and then "TryList".
#include "engine/Session.h"

#include "listings/PaneItem.h"

namespace engine {

namespace {

// A folder name goes into a command line of its own; a line break or NUL in
// it would end that command early and send the rest as a second command.
bool IsSendableFolder(const std::string& folder)
{
    return !folder.empty() && folder.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Whether the entry listed under this name text is a link. Only the listing
// says so: a real folder may be called "a -> b".
bool IsListedLink(const kiv::PaneModel& pane, const std::string& nameText, int systemType)
{
    for (const kiv::PaneItem& item : pane.items())
        if (item.name == nameText)
            return kiv::IsLinkEntry(item, systemType);
    return false;
}

}  // namespace

void Session::v_FTPCwd(const std::string& folder)
{
    Trace(TraceId::v_FTPCwd, {.text = folder});
    StartCwd(folder, gsCwd);
}

void Session::v_FTPLCwd(const std::string& folder)
{
    Trace(TraceId::v_FTPLCwd, {.text = folder});
    g_CwdTarget = folder;
    StartCwd(folder, gsLCwd);
}

void Session::StartCwd(const std::string& folder, EngineStatus status)
{
    if (!g_Connected || g_Status != gsIdle)
        return;
    if (!IsSendableFolder(folder)) {
        // Not a folder any server has; a start folder that cannot be entered
        // shows the folder the server is in, as a refused one does.
        LogLine(".log : folder name refused: " + std::to_string(folder.size()) + " bytes with a line break");
        if (status == gsLCwd) {
            RefuseWorkInFolder(folder, "the name holds a line break");
            v_FTPPwd();
        }
        return;
    }
    SetStatus(status);
    PushStep("CwdComplete");
    SetStatusText(GetText(319));
    ftp_.SetHostDirName(folder);
    StartRequest([this] { ftp_.Cwd(); });
}

// The start folder an address or a site names is where the work queued with
// it belongs: the file to fetch and the probe before it. Run in the folder the
// server is in instead, that work would fetch or overwrite a namesake there.
// The pane still shows where the server is.
void Session::RefuseWorkInFolder(const std::string& folder, const std::string& reason)
{
    RefusedFolder = folder + ": " + reason;
    LogLine("Error : " + TextWith(3200, {folder, reason}));
    std::erase_if(g_StepQueue, [](const std::string& step) {
        return step.rfind("CWD ", 0) == 0 || step.rfind("Download ", 0) == 0;
    });
}

void Session::v_FTPCdUp()
{
    Trace(TraceId::v_FTPCdUp);
    if (!g_Connected || g_Status != gsIdle)
        return;
    SetStatus(gsCdUp);
    PushStep("PWD");
    SetStatusText(GetText(319));
    StartRequest([this] { ftp_.CDup(); });
}

void Session::v_FTPCwdComplete()
{
    Trace(TraceId::v_FTPCwdComplete);
    if (!g_Connected)
        return;
    if (g_Status == gsLCwd && ftp_.StatusCode() / 100 != 2)
        RefuseWorkInFolder(g_CwdTarget, ftp_.LastResponse());
    // A failed start folder, or a refusal other than "no such folder", still
    // shows the folder the server is really in.
    if (ftp_.StatusCode() != 550 || g_Status != gsCwd) {
        SetStatus(gsIdle);
        v_FTPPwd();
        return;
    }
    SetStatus(gsIdle);
    if (IsListedLink(RemotePane, g_CwdTarget, g_SystemType)) {
        // A link the server will not enter points to a file: fetch it.
        dl.clear();
        v_FTPDownload(kiv::LinkOwnName(g_CwdTarget), "", efAsk);
        return;
    }
    ReportRefusedFolder();
    v_FTPNext();
}

void Session::v_FTPPwd()
{
    Trace(TraceId::v_FTPPwd);
    if (!g_Connected || g_Status != gsIdle)
        return;
    SetStatus(gsPwd);
    PushStep("TryList");
    PushStep("PwdComplete");
    StartRequest([this] { ftp_.Pwd(); });
}

void Session::v_FTPPWDCOmplete()
{
    Trace(TraceId::v_FTPPWDCOmplete);
    if (!g_Connected)
        return;
    SetStatus(gsIdle);
    g_RemoteDir = ftp_.DirResult();
    UpdateCaption();
    v_FTPNext();
}

// ---- window commands ----

void Session::RemoteEntryDoubleClick(int index)
{
    const kiv::PaneItem* item = RemotePane.item(index);
    if (!item)
        return;
    if (item->kind != 0) {
        // A file downloads the selection; during a running download it joins
        // the queue. Clicking an entry outside the selection selects it alone,
        // as the list does.
        if (!RemotePane.isSelected(index)) {
            RemotePane.clearSelection();
            RemotePane.setSelected(index, true);
        }
        mnu_DownloadClick();
        return;
    }
    g_CwdTarget = item->name;
    const std::string folder = kiv::IsLinkEntry(*item, g_SystemType) ? kiv::LinkOwnName(item->name) : item->name;
    v_FTPCwd(folder);
}

// A typed folder is never taken for a listed link of an earlier double-click.
void Session::RemoteFolderBoxChosen()
{
    g_CwdTarget = FolderBox.text();
    v_FTPCwd(FolderBox.text());
}

// The server would not enter the folder: say so, and show the folder it is
// still in where the typed one stood.
void Session::ReportRefusedFolder()
{
    LogLine("Error : " + TextWith(TextFolderRefused, {g_CwdTarget, ftp_.LastResponse()}));
    FolderBox.Update(g_RemoteDir);
    ui_.PaneChanged(2);
}

}  // namespace engine
