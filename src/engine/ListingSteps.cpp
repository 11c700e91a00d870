// Listing the current remote folder: the steps "TryList", "LIST", "LIST2" and
// "ListComplete". A listing comes from the on-disk listing cache when that is
// allowed, otherwise from the server; either way its raw lines are parsed into
// the remote pane.
#include "engine/Session.h"
#include "engine/SafetyTexts.h"

#include "listings/ListingParser.h"
#include "platform/BesideWork.h"
#include "platform/SafeText.h"

#include <QLocale>

#include <algorithm>
#include <cstdint>

#include <utility>

namespace engine {

namespace {

// Average width of a character in the remote list's font, for fronts that
// have no font to measure with.
constexpr int AverageCharWidth = 7;

constexpr int TextLineNotRead = 4300;
constexpr int TextMoreLinesNotRead = 4301;
// Lines of a listing the log shows one by one; a count tells of the rest.
constexpr std::size_t UnreadLinesLogged = 20;

}  // namespace

kiv::ListingCache& Session::ListingCacheFiles()
{
    if (!listingCache_.log)
        listingCache_.log = [this](const std::string& line) { LogLine(line); };
    return listingCache_;
}

void Session::v_FTPTryList()
{
    Trace(TraceId::v_FTPTryList);
    if (!g_Connected)
        return;
    if (g_UseListCache && !listingsFromServerOnly_) {
        const auto found = ListingCacheFiles().LoadCachedListing(
            prefs_.Text("Host Name"), prefs_.Number("Host Port"), prefs_.Text("User"), g_RemoteDir, ListingLines);
        // Fact lines say nothing of a UNIX or Windows style: once the user
        // chose one, the folder is listed again with LIST.
        if (found && found->Mlsd && listStyleChosen_)
            ListingLines.clear();
        else if (found) {
            listingStyle_ = found->Mlsd ? kiv::MlsdListing : g_SystemType;
            g_FileName = found->File;
            g_StartTime = kiv::DateTimeFromStamp(found->Stamp);
            LogLine("Status : 220 " + GetText(321) +
                    QLocale::system().toString(g_StartTime, QLocale::ShortFormat).toStdString() + ")");
            g_ListFromCache = true;
            listingEnded_ = true;
            v_FTPListComplete();
            return;
        }
    }
    v_FTPList();
}

void Session::ChooseSystemType(int systemType)
{
    LogLine(".call ChooseSystemType " + std::to_string(systemType) + gcgs());
    g_SystemType = systemType;
    listStyleChosen_ = true;
    if (g_Connected && g_Status == gsIdle)
        v_FTPTryList();
}

void Session::v_FTPList()
{
    Trace(TraceId::v_FTPList);
    if (!g_Connected || g_Status != gsIdle)
        return;
    g_ListFromCache = false;
    PushStep("LIST2");
    v_FTPType(false);
}

void Session::v_FTPList2()
{
    Trace(TraceId::v_FTPList2);
    if (!g_Connected)
        return;
    SetStatusText(GetText(329));
    SetStatus(gsList);
    g_AbortRequested = false;
    g_StartTime = Now();
    g_LastSecond = -1;
    ListBytes = 0;
    g_Choice = 0;
    listingEnded_ = false;
    listingTooLong_ = false;
    listingStyle_ = ListsWithMlsd() ? kiv::MlsdListing : g_SystemType;
    listingReceiver_.Start(listingStyle_);  // empties ListingLines
    ftp_.SetListCommand(listingStyle_ == kiv::MlsdListing ? "MLSD" : "LIST");
    ++listingJob_;
    PushStep("ListComplete");
    ftp_.SetHostFileName("");
    ftp_.SetLocalFileName("");
    ftp_.SetDisplayFileFlag(true);
    StartRequest([this] { ftp_.Dir(); });
}

// A piece of listing text from the data connection. Whether a line end
// followed it decides how it joins the next piece, so a line cut by the
// network comes out as if it had arrived in one read.
void Session::FTPDisplayFile(const std::string& piece, bool lineEnded)
{
    if (g_Status != gsList || listingTooLong_)
        return;
    listingReceiver_.OnDisplayFile(piece, lineEnded);
    ListBytes = static_cast<int>(std::min<std::int64_t>(listingReceiver_.ListBytes(), INT32_MAX));
    if (listingReceiver_.ListBytes() > MaxListingBytes || ListingLines.size() > MaxListingLines)
        StopOverlongListing();
}

// A listing past any sensible size is a server sending without end: it is
// stopped at the next block (FTPProgress), and none of it is kept.
void Session::StopOverlongListing()
{
    listingTooLong_ = true;
    LogLine("Error : " + TextWith(kTextListingTooLong, {g_RemoteDir, std::to_string(listingReceiver_.ListBytes()),
                                                        std::to_string(ListingLines.size())}));
    ListingLines = {};
}

void Session::v_FTPListComplete()
{
    if (!g_Connected)
        return;
    const bool fromServer = !g_ListFromCache;
    if (fromServer) {
        // The request has ended: its closing reply says whether all of the
        // listing arrived.
        const int code = ftp_.StatusCode();
        listingEnded_ = (code == 226 || code == 250) && !listingTooLong_;
        listingReceiver_.Finish();  // a last line without its line end
        if (listingTooLong_)
            ListingLines = {};
    }
    LogLine(".call v_FTPListComplete - " + std::to_string(ListingLines.size()) + gcgs());

    // A listing that was stopped or broken off is shown as far as it came,
    // but never cached as if it were the folder's whole contents.
    if (fromServer && !g_AbortRequested && listingEnded_) {
        kiv::ListingCache& cache = ListingCacheFiles();
        if (!cache.StoreListingInCache(prefs_.Text("Host Name"), prefs_.Number("Host Port"), prefs_.Text("User"),
                                       g_RemoteDir, ListingLines, listingStyle_ == kiv::MlsdListing) &&
            cache.refusedBytes() > 0)
            LogLine("Status : " + GetText(3306) + " " + std::to_string(cache.refusedBytes()));
    }
    g_UseListCache = true;
    ParseListingBeside();
}

// A big listing is parsed and sorted on a thread of its own while the
// engine stays busy listing; a small one is done before this returns.
void Session::ParseListingBeside()
{
    kiv::RemoteMasks masks;
    const std::string dirsMask = prefs_.Text("Remote Dirs Mask");
    const std::string filesMask = prefs_.Text("Remote Files Mask");
    // An unset filter lets everything through.
    masks.RemoteDirsMask = dirsMask.empty() ? "*" : dirsMask;
    masks.RemoteFilesMask = filesMask.empty() ? "*" : filesMask;
    const kiv::SortSettings sort =
        kiv::SortSettings::FromStored(prefs_.Number("Remote sort"), prefs_.Number("Remote sort direction"));
    SetStatus(gsList);
    const int job = ++listingJob_;
    platform::RunBeside<kiv::ParsedRemotePane>(
        &besideOwner_, parsePatience_,
        [lines = std::move(ListingLines), systemType = listingStyle_, masks, sort] {
            return kiv::ParseRemoteListing(lines, systemType, masks, sort);
        },
        [this, job](kiv::ParsedRemotePane parsed) {
            // A listing started since, or a session closed since, makes this one void.
            if (job == listingJob_ && g_Connected && g_Status == gsList)
                ShowListing(std::move(parsed));
        });
    ListingLines = {};
}

// No line of a listing is dropped without a word: the first ones go to the
// log as they came (escaped, so a control byte cannot break the log line),
// the rest as a count.
void Session::LogUnreadLines(const std::vector<std::string>& lines)
{
    listingUnread_ = static_cast<int>(lines.size());
    const std::size_t shown = std::min(lines.size(), UnreadLinesLogged);
    for (std::size_t i = 0; i < shown; ++i)
        LogLine("Status : " + GetText(TextLineNotRead) + " " + platform::EscapeForDisplay(lines[i]));
    if (lines.size() > shown)
        LogLine("Status : " + GetText(TextMoreLinesNotRead) + " " + std::to_string(lines.size() - shown));
}

void Session::ShowListing(kiv::ParsedRemotePane parsed)
{
    // The engine is idle again, as the listing's step left it before the
    // parse: the steps queued behind it see the state they always saw.
    SetStatus(gsIdle);
    LogUnreadLines(parsed.unreadable);
    ShowIdleStatus();
    ResetIndexState();
    FolderBox.Update(g_RemoteDir);
    RemotePane = std::move(parsed.pane);
    SetRemotePaneStale(false);
    const kiv::TextWidthFunction width = NameTextWidth ? NameTextWidth : [](const std::string& name) {
        return static_cast<int>(name.size()) * AverageCharWidth;
    };
    RemoteNameWidth = kiv::RemoteNameWidth(RemotePane, width);
    // A folder just made or an entry just renamed is shown selected.
    if (const int made = RemotePane.indexOfName(std::exchange(selectAfterListing_, {})); made >= 0) {
        RemotePane.clearSelection();
        RemotePane.setSelected(made, true);
        RemotePane.setFocused(made);
    }
    ui_.PaneChanged(kiv::RemotePane);

    IndexSearch();
    v_FTPNext();
}

}  // namespace engine
