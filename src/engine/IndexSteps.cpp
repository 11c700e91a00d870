// Index files of a remote folder: the search after each listing, the steps
// "GetIndex" and "CheckIndexDownload" that fetch the index as text into the
// Temp folder, and applying its lines as descriptions to the remote pane.
// A copy fetched once is remembered per folder, so a revisit of an unchanged
// index applies it without a second download.
#include "engine/Session.h"
#include "engine/SafetyTexts.h"

#include "listings/IndexFile.h"
#include "listings/ListingCache.h"
#include "platform/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace engine {
namespace {

std::string NewIndexCopyPath(const std::string& temp)
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        std::string name = "ind_";
        for (int i = 0; i < 4; ++i)
            name += chars[QRandomGenerator::global()->bounded(36)];
        name += ".txt";
        if (!QFile::exists(QString::fromStdString(temp + name)))
            return temp + name;
    }
}

}  // namespace

void Session::ResetIndexState()
{
    IndexFound = false;
    IndexName.clear();
    IndexSize = 0;
    IndexDate.clear();
    IndexProcessed = false;
    DescriptionsShown = false;
}

void Session::IndexSearch()
{
    const kiv::IndexSearchResult found = kiv::FindIndexFile(RemotePane);
    IndexFound = found.found;
    IndexName = found.name;
    IndexSize = found.size;
    IndexDate = found.date;
    if (!prefs_.Flag("Auto-load index"))
        return;
    const std::int64_t limit = static_cast<std::int64_t>(prefs_.Number("Max index size")) * 1024;
    if (limit > 0 && IndexSize > limit) {
        Dialog.message = TextWith(1004, {std::to_string(IndexSize / 1024)});
        // The library's text may ask for its number the printf way.
        if (const auto at = Dialog.message.find("%d"); at != std::string::npos)
            Dialog.message.replace(at, 2, std::to_string(IndexSize / 1024));
        Dialog.caption = GetText(368);
        Dialog.hint.clear();
        if (ui_.YesNoDialog(Dialog) == DialogResult::Yes)
            IndexSize = 0;
    }
    if (limit == 0 || IndexSize <= limit)
        AppendStep("GetIndex");
}

void Session::v_FTPGetIndex()
{
    Trace(TraceId::v_FTPGetIndex, {.text = IndexName});
    if (!g_Connected || g_Status != gsIdle)
        return;
    if (IndexName.empty()) {
        v_FTPNext();
        return;
    }
    if (g_BinaryMode) {
        PushStep("GetIndex");
        v_FTPType(false);
        return;
    }
    const std::string temp = platform::tempFolder();
    platform::MakePrivateFolder(temp);
    kiv::IndexCache cache(temp);
    if (auto copy = cache.Lookup(prefs_.Text("Host Name"), prefs_.Number("Host Port"), prefs_.Text("User"),
                                 g_RemoteDir, IndexDate)) {
        IndexFile = *copy;
        v_ProcessIndex();
        v_FTPNext();
        return;
    }
    IndexFile = NewIndexCopyPath(temp);
    SetStatus(gsDownload);
    ListBytes = 0;
    g_CurRemote = IndexName;
    g_CurLocal = IndexFile;
    const std::int64_t listed = RemoteSizeOf(IndexName);
    SetExpectedBytes(listed > 0 ? listed : 1);
    // Nobody asked for this download: it must not take more than the listing
    // announced (and the index size limit allows), whatever the server sends.
    indexByteBound_ = listed + IndexSizeMargin;
    const std::int64_t limit = static_cast<std::int64_t>(prefs_.Number("Max index size")) * 1024;
    if (limit > 0 && listed <= limit)
        indexByteBound_ = std::min(indexByteBound_, limit);
    indexStopped_ = false;
    PushStep("CheckIndexDownload");
    g_AbortRequested = false;
    ftp_.SetHostDirName(g_RemoteDir);
    ftp_.SetHostFileName(IndexName);
    ftp_.SetLocalFileName(IndexFile);
    ftp_.SetDisplayFileFlag(false);
    ftp_.ClearOptions();
    ftp_.SetResumeAt(0);
    ftp_.SetPassive(prefs_.Flag("Passive Mode"));
    ftp_.SetBinary(false);
    StartRequest([this] { ftp_.Get(); });
}

void Session::v_FTPCheckIndexDownload()
{
    Trace(TraceId::v_FTPCheckIndexDownload);
    if (!g_Connected) {
        v_FTPNext();
        return;
    }
    const int code = ftp_.StatusCode();
    ftp_.SetLocalFileName("");
    ftp_.SetHostFileName("");
    ftp_.SetDisplayFileFlag(true);
    IndexProcessed = false;
    const QFileInfo copy(QString::fromStdString(IndexFile));
    indexByteBound_ = -1;
    if (std::exchange(indexStopped_, false)) {
        QFile::remove(copy.filePath());  // cut off where it was stopped: no index
        v_FTPNext();
        return;
    }
    if (code != 226 && ListBytes >= 1) {
        v_FTPNext();  // a broken copy stays in Temp, unused
        return;
    }
    if (code != 226) {
        // Nothing arrived: an empty copy is no index.
        if (copy.exists() && copy.size() == 0)
            QFile::remove(copy.filePath());
        v_FTPNext();
        return;
    }
    if (copy.exists()) {
        platform::MakePrivateFile(IndexFile);
        kiv::IndexCache(platform::tempFolder())
            .Store(prefs_.Text("Host Name"), prefs_.Number("Host Port"), prefs_.Text("User"), g_RemoteDir, IndexDate,
                   copy.fileName().toStdString(), kiv::StampFromDateTime(Now()));
        v_ProcessIndex();
    }
    v_FTPNext();
}

// Called for every block of the index download.
bool Session::IndexDownloadTooLong()
{
    if (indexByteBound_ < 0 || g_CurLocal != IndexFile || ftp_.ByteCount() <= indexByteBound_)
        return false;
    if (!indexStopped_)
        LogLine("Error : " + TextWith(kTextIndexTooLong, {IndexName, std::to_string(ftp_.ByteCount())}));
    indexStopped_ = true;
    return true;
}

void Session::v_ProcessIndex()
{
    LogLine(".log  v_ProcessIndex - " + IndexFile);
    DescriptionsShown = false;
    IndexProcessed = true;
    if (!RemotePane.empty())
        DescriptionsShown = kiv::ApplyIndexFile(RemotePane, IndexFile).descriptionsShown;
    ui_.PaneChanged(kiv::RemotePane);
}

}  // namespace engine
