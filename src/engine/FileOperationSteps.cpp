// Remote file operations other than transfers: delete (with a recursive
// second attempt for folders), rename, make folder, raw and user commands,
// and stopping the running operation. Delete and rename are small pipelines
// over the work list dl; each ends by listing the folder again when something
// changed.
#include "engine/Session.h"

#include "listings/MaskList.h"

namespace engine {

namespace {
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
}  // namespace

// ---- the work list dl ----

// ListBytes counts the entries the server changed; -1 says the reply now in
// StatusCode belongs to an earlier request.
void Session::CountWorkListReply()
{
    // ListBytes starts at -1, so the first pass only moves it to 0. That first pass comes straight
    // from DeleteRemoteEntries or RenameRemoteEntries, while StatusCode still holds an older
    // reply. Later passes run as the "DeleteNext" or "RenameNext" step after a request and count a
    // 250 reply. For example, two deletes answered 250 and 550 give -1, 0, 1, 1, so the folder is
    // listed again.
    if (ListBytes == -1)
        ListBytes = 0;
    else if (ftp_.StatusCode() == 250)
        ++ListBytes;
}

WorkItem Session::TakeWorkItem()
{
    // Precondition: dl is not empty; both callers check this first. Items leave from the front, so
    // they run in the order they were selected.
    const WorkItem next = dl.front();
    dl.erase(dl.begin());
    return next;
}

// The folder is listed again when something changed.
void Session::EndWorkList()
{
    // The listing cache is switched off so that the new listing is read from the server. If no
    // request got a 250 reply (ListBytes 0), the engine only moves on to the next step.
    SetStatus(gsIdle);
    g_UseListCache = false;
    if (ListBytes < 1)
        v_FTPNext();
    else
        v_FTPList();
}

std::string Session::DeleteQuestion(const kiv::PaneModel& pane, bool remote) const
{
    // At most five names are listed. With eight selected entries, five names follow, then the "and
    // more" text with 3.
    constexpr std::size_t NamesShown = 5;
    std::vector<std::string> names;
    for (int index : pane.selectedIndexes()) {
        // "." and ".." are neither listed nor counted.
        const std::string name = pane.PaneItemName(index);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    if (names.size() == 1)
        return TextWith(remote ? TextDeleteOneRemote : TextDeleteOneLocal, {names.front()});
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < NamesShown; ++i)
        list += "\n" + names[i];
    if (names.size() > NamesShown)
        list += "\n" + TextWith(TextDeleteAndMore, {std::to_string(names.size() - NamesShown)});
    return TextWith(remote ? TextDeleteManyRemote : TextDeleteManyLocal, {std::to_string(names.size())}) + list;
}

// ---- delete ----

void Session::DeleteRemoteEntries()
{
    LogLine(".call DeleteRemoteEntries" + gcgs());
    if (!g_Connected || g_Status != gsIdle)
        return;
    if (RemotePane.empty() || RemotePane.selectedCount() == 0)
        return;
    if (prefs_.Flag("Confirm Delete") && !AskYesNoText(DeleteQuestion(RemotePane, true)))
        return;
    dl.clear();
    // This must be set before the first v_FTPDeleteNext, whose counting pass would otherwise count
    // the reply of an unrelated earlier request.
    ListBytes = -1;
    for (int index : RemotePane.selectedIndexes()) {
        const std::string name = RemotePane.PaneItemName(index);
        if (name == "." || name == "..")
            continue;
        // The kind is kept so that folders go to RMD instead of DELE.
        dl.push_back({name, RemotePane.PaneItemKind(index)});
    }
    if (!dl.empty())
        v_FTPDeleteNext();
}

void Session::v_FTPDeleteNext()
{
    Trace(TraceId::v_FTPDeleteNext, {.number = static_cast<std::int64_t>(dl.size()), .statusCode = ftp_.StatusCode()});
    if (!g_Connected)
        return;
    // The reply of the item just finished is counted before the next item is taken.
    CountWorkListReply();
    if (!dl.empty()) {
        const WorkItem next = TakeWorkItem();
        // The status goes back to idle here because v_FTPDelete and v_FTPDeleteDir do nothing
        // unless g_Status is gsIdle, and the previous item left it at gsDelete.
        SetStatus(gsIdle);
        if (next.kind == kiv::fkDirectory)
            v_FTPDeleteDir(next.text);
        else
            v_FTPDelete(next.text);
        return;
    }
    EndWorkList();
}

void Session::v_FTPDelete(const std::string& name)
{
    Trace(TraceId::v_FTPDelete, {.text = name});
    if (!g_Connected || g_Status != gsIdle)
        return;
    SetStatus(gsDelete);
    g_Choice = 0;
    SetStatusText(GetText(326));
    // The step is pushed before the request starts, so the reply leads on to the next item.
    PushStep("DeleteNext");
    ftp_.SetHostFileName(name);
    StartRequest([this] { ftp_.Dele(); });
}

void Session::v_FTPDeleteDir(const std::string& name)
{
    Trace(TraceId::v_FTPDeleteDir, {.text = name});
    if (!g_Connected || g_Status != gsIdle)
        return;
    SetStatus(gsDelete);
    // The name is remembered so that v_FTPCheckDelete can retry the same folder recursively.
    g_CwdTarget = name;
    SetStatusText(GetText(325));
    PushStep("CheckDelete");
    ftp_.SetHostFileName(name);
    // RMD goes out as a raw command through Quote, with the whole command line in the local file
    // name.
    ftp_.SetLocalFileName("RMD " + name);
    StartRequest([this] { ftp_.Quote(); });
}

void Session::v_FTPCheckDelete()
{
    const int code = ftp_.StatusCode();
    Trace(TraceId::v_FTPCheckDelete, {.statusCode = code});
    if (!g_Connected)
        return;
    // Any other code, whether success or a different failure, simply moves on; only a 250 is
    // counted there.
    if (code != 550 && code != 501) {
        v_FTPDeleteNext();
        return;
    }
    // Refused, typically because the folder is not empty: servers that know
    // a recursive remove accept it as "RMD -r".
    SetStatus(gsIdle);
    v_FTPDeleteDirRecursive(g_CwdTarget);
}

void Session::v_FTPDeleteDirRecursive(const std::string& name)
{
    Trace(TraceId::v_FTPDeleteDir, {.text = name});
    if (!g_Connected || g_Status != gsIdle)
        return;
    SetStatus(gsDelete);
    SetStatusText(GetText(325));
    // "DeleteNext" is pushed here, not "CheckDelete", so a refused "RMD -r" is not retried and the
    // list moves on.
    PushStep("DeleteNext");
    ftp_.SetHostFileName(name);
    ftp_.SetLocalFileName("RMD -r " + name);
    StartRequest([this] { ftp_.Quote(); });
}

// ---- rename ----

void Session::RenameRemoteEntries()
{
    LogLine(".call RenameRemoteEntries" + gcgs());
    if (!g_Connected || g_Status != gsIdle || RemotePane.selectedCount() == 0)
        return;
    ListBytes = -1;
    dl.clear();
    for (int index : RemotePane.selectedIndexes())
        dl.push_back({RemotePane.PaneItemName(index), RemotePane.PaneItemKind(index)});
    if (!dl.empty())
        v_FTPRenameNext();
}

void Session::v_FTPRenameNext()
{
    Trace(TraceId::v_FTPRenameNext, {.number = static_cast<std::int64_t>(dl.size())});
    if (!g_Connected)
        return;
    CountWorkListReply();
    if (!dl.empty()) {
        const WorkItem next = TakeWorkItem();
        // v_FTPRename reads g_Choice to choose between texts 309/310 and 312/313.
        g_Choice = next.kind;
        SetStatus(gsIdle);
        v_FTPRename(next.text);
        return;
    }
    EndWorkList();
}

void Session::v_FTPRename(const std::string& name)
{
    Trace(TraceId::v_FTPRename, {.text = name});
    if (!g_Connected)
        return;
    Dialog.input = name;
    Dialog.caption = GetText(g_Choice != 0 ? 310 : 309);
    Dialog.message = GetText(311) + Quoted(name);
    Dialog.hint = GetText(g_Choice != 0 ? 313 : 312) + " : " + Quoted(name);
    if (ui_.InputBox(Dialog) != DialogResult::Yes) {
        v_FTPRenameNext();  // this entry is skipped
        return;
    }
    SetStatus(gsRename);
    SetStatusText(GetText(314) + " " + name);
    // Each confirmed rename overwrites this value, so after several renames only the last new name
    // remains.
    selectAfterListing_ = Dialog.input;
    PushStep("RenameNext");
    ftp_.SetHostFileName(name);
    // Rename takes the old name from the host file name and the new one from the local file name.
    ftp_.SetLocalFileName(Dialog.input);
    StartRequest([this] { ftp_.Rename(); });
}

// ---- make folder ----

void Session::v_FTPMkDir()
{
    Trace(TraceId::v_FTPMkDir);
    if (!g_Connected || g_Status != gsIdle)
        return;
    // Text 315 is the suggested folder name shown in the box.
    Dialog.input = GetText(315);
    Dialog.caption = GetText(316);
    Dialog.message = GetText(317);
    Dialog.hint.clear();
    if (ui_.InputBox(Dialog) != DialogResult::Yes)
        return;
    SetStatus(gsMkd);
    SetStatusText(GetText(318));
    // The current remote folder becomes the target and the cache is bypassed, so the LIST step
    // reads it fresh.
    g_CwdTarget = g_RemoteDir;
    g_UseListCache = false;
    selectAfterListing_ = Dialog.input;
    PushStep("LIST");  // listed again whatever the reply
    ftp_.SetHostFileName(Dialog.input);
    StartRequest([this] { ftp_.Mkd(); });
}

// ---- raw and user commands ----

void Session::ExecuteCommand()
{
    if (!g_Connected || g_Status != gsIdle)
        return;
    Dialog.input = "FTP Command";
    Dialog.caption = "Execute command";
    Dialog.message = "Enter a command";
    Dialog.hint.clear();
    if (ui_.InputBox(Dialog) == DialogResult::Yes)
        v_FTPCustomExec(Dialog.input);
}

void Session::RunUserCommand(int number)
{
    // Only user commands 1 to 9 exist. An empty preference sends nothing.
    if (number < 1 || number > 9 || !g_Connected || g_Status != gsIdle)
        return;
    const std::string command = prefs_.Text("User Command " + std::to_string(number));
    if (!command.empty())
        v_FTPCustomExec(command);
}

void Session::v_FTPCustomExec(const std::string& command)
{
    Trace(TraceId::v_FTPCustomExec, {.text = command});
    // This method has no check for connection or idle status; both of its callers make that check.
    SetStatus(gsUserCommand);
    multiLineCode_.clear();
    SetStatusText(GetText(330) + " " + command);
    // The host file name is emptied so that Quote sends the command line on its own.
    ftp_.SetHostFileName("");
    ftp_.SetLocalFileName(command);
    StartRequest([this] { ftp_.Quote(); });
}

// ---- abort ----

void Session::v_FTPAbort()
{
    Trace(TraceId::v_FTPAbort, {.number = static_cast<std::int64_t>(dl.size())});
    switch (g_Status) {
    case gsIdle:
        return;
    case gsDownload:
    case gsUpload:
    case gsList:
        // Carried out at the next progress event of the data transfer; the
        // transfer's check step then ends the item.
        g_AbortRequested = true;
        // The cache is switched off so that whatever is listed after the break is read from the
        // server.
        g_UseListCache = false;
        if (g_Status == gsDownload)
            PushStep("PWD");
        return;
    // In any other state there is no data transfer whose progress event could carry out the abort,
    // so the whole session is dropped. g_Connected is cleared before RefreshCommands so that the
    // commands are judged as disconnected, and clearing dl ends any delete or rename list.
    default:
        LogLine("Fatal : " + GetText(320));
        SetStatus(gsIdle);
        g_Connected = false;
        dl.clear();
        RefreshCommands();
        ResetSession();
        ftp_.Abort();
        return;
    }
}

}  // namespace engine
