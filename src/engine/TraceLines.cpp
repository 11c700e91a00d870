/*
 * Builds the fixed-shape trace lines from one table, kRows, which holds a pattern for each TraceId
 * in the enum's order. A compile-time check holds the table to that order, so a TraceId cast to an
 * index finds its own row without a search. TraceLine copies the row's pattern and puts the
 * caller's TraceFields in at its placeholders. TraceRows hands over the whole table with its
 * length for code that needs every pattern.
 */
#include "engine/TraceLines.h"

#include <iterator>

namespace engine {

namespace {

// Row i must belong to the TraceId whose value is i, so adding or moving an enumerator needs the
// same change here or the build stops at the static_assert below.
constexpr TraceRow kRows[] = {
    {TraceId::v_FTPNext, ".log : v_FTPNext({n})={text}"},
    {TraceId::ftp_connect, ".call ftp_connect  gc={gc} gs={gs}"},
    {TraceId::ftp_Disconnect, ".call ftp_Disconnect  gc={gc} gs={gs}"},
    {TraceId::ftp_DisconnectEnd, ".call ftp_Disconnect"},
    {TraceId::v_Connect, ".call v_Connect"},
    {TraceId::v_FTPUser, ".call v_FTPUser  gc={gc} gs={gs}"},
    {TraceId::v_FTPPass, ".call v_FTPPass  StatusCode={code} gc={gc} gs={gs}"},
    {TraceId::v_FTPCheckLogin, ".call v_FTPCheckLogin  StatusCode={code} gc={gc} gs={gs}"},
    {TraceId::v_FTPCheckSyst, ".log SYST=\"{text}\""},
    {TraceId::v_FTPFeat, ".call v_FTPFeat  gc={gc} gs={gs}"},
    {TraceId::v_FTPCheckFeat, ".log FEAT=\"{text}\""},
    {TraceId::v_FTPPwd, ".call v_FTPPwd  gc={gc} gs={gs}"},
    {TraceId::v_FTPPWDCOmplete, ".call v_FTPPWDCOmplete  gc={gc} gs={gs}"},
    {TraceId::v_FTPCwd, ".call v_FTPCwd - {text} gc={gc} gs={gs}"},
    {TraceId::v_FTPLCwd, ".call v_FTPLCwd - {text} gc={gc} gs={gs}"},
    {TraceId::v_FTPCwdComplete, ".call v_FTPCwdComplete  gc={gc} gs={gs}"},
    {TraceId::v_FTPCdUp, ".call v_FTPCdUp  gc={gc} gs={gs}"},
    {TraceId::v_FTPTryList, ".call v_FTPTryList  gc={gc} gs={gs}"},
    {TraceId::v_FTPList, ".call v_FTPList  gc={gc} gs={gs}"},
    {TraceId::v_FTPList2, ".call v_FTPList2  gc={gc} gs={gs}"},
    {TraceId::v_FTPType, ".call v_FTPType - {n} gc={gc} gs={gs}"},
    {TraceId::v_FTPDownload, ".call v_FTPDownload {text} gc={gc} gs={gs} action={n}"},
    {TraceId::v_FTPDownloadnext, ".call v_FTPDownloadnext - {n} gc={gc} gs={gs}"},
    {TraceId::v_FTPCheckDownload, ".call v_FTPCheckDownload  gc={gc} gs={gs}"},
    {TraceId::v_FTPReDownload, ".call v_FTPReDownload  gc={gc} gs={gs}"},
    {TraceId::v_FTPUpload, ".call v_FTPUpload - {text} gc={gc} gs={gs}"},
    {TraceId::v_FTPUploadNext, ".call v_FTPUploadNext - {n} gc={gc} gs={gs}"},
    {TraceId::v_FTPCheckUpload, ".call v_FTPCheckUpload  gc={gc} gs={gs}"},
    {TraceId::v_FTPCheckUploadCounts, ".log : StatusCode={code}  ListBytes={bytes}"},
    {TraceId::v_FTPReUpload, ".call v_FTPReUpload gc={gc} gs={gs}"},
    {TraceId::v_FTPDelete, ".call v_FTPDelete - {text} gc={gc} gs={gs}"},
    {TraceId::v_FTPDeleteDir, ".call v_FTPDeleteDir - {text} gc={gc} gs={gs}"},
    {TraceId::v_FTPDeleteNext, ".call v_FTPDeleteNext  StatusCode={code} dl.count={n} gc={gc} gs={gs}"},
    {TraceId::v_FTPCheckDelete, ".call v_FTPCheckDelete  StatusCode={code} gc={gc} gs={gs}"},
    {TraceId::v_FTPRename, ".call v_FTPRename - {text} gc={gc} gs={gs}"},
    {TraceId::v_FTPRenameNext, ".call v_FTPRenameNext - {n} gc={gc} gs={gs}"},
    {TraceId::v_FTPMkDir, ".call v_FTPMkDir  gc={gc} gs={gs}"},
    {TraceId::v_FTPAbort, ".call v_FTPAbort -  dl.count={n} gc={gc} gs={gs}"},
    {TraceId::v_FTPCustomExec, ".call v_FTPCustomExec - {text} gc={gc} gs={gs}"},
    {TraceId::v_FTPGetIndex, ".call v_FTPGetIndex  \"{text}\"  gc={gc} gs={gs}"},
    {TraceId::v_FTPCheckIndexDownload, ".call v_FTPCheckIndexDownload  gc={gc} gs={gs}"},
    {TraceId::mnu_DownloadClick, ".call mnu_DownloadClick  gs={gs}"},
    {TraceId::mnu_UploadClick, ".call mnu_UploadClick  gs={gs}"},
    {TraceId::AddingToRecent, ".log : Adding to recent - {text}"},
    {TraceId::OnRequestDone, ".call : FTP.OnRequestDone"},
    {TraceId::OnResponse, ".call : FTP.OnResponse"},
    {TraceId::OnReadyToTransmit, ".call : FTP.OnReadyTransmit"},
    {TraceId::OnStateChange, ".call : FTP.OnStateChange - {n}"},
    {TraceId::OnProgress, ".call : FTP.OnProgress - {n}  g_Status={gs}"},
    {TraceId::OnSessionClosed, ".call : FTP.OnSessionClosed - {n}  g_Status={gs}"},
    {TraceId::OnSessionConnected, ".log : Connected."},
    {TraceId::OnBgException, ".call : FTP.OnBgException - {text}"},
};

constexpr bool InIdOrder()
{
    // Each row's id must equal its position, so a swapped or missing row makes this false.
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (static_cast<std::size_t>(kRows[i].id) != i)
            return false;
    // Together with the loop, this demands exactly as many rows as enumerators, OnBgException
    // being the last one; without it, a TraceId lacking a row would index past the table.
    return static_cast<std::size_t>(TraceId::OnBgException) + 1 == std::size(kRows);
}
static_assert(InIdOrder(), "one row per TraceId, in its order");

}  // namespace

// Returns the static table itself, which stays valid for the whole run; count receives the number
// of rows, which equals the number of TraceId values.
const TraceRow* TraceRows(std::size_t& count)
{
    count = std::size(kRows);
    return kRows;
}

// Example: v_FTPType with number 1, gc 1 and gs 3 gives ".call v_FTPType - 1 gc=1 gs=3". The id
// indexes kRows directly, which the static_assert makes valid.
std::string TraceLine(TraceId id, const TraceFields& f)
{
    // The fields are put in while the pattern is read, so a name that itself
    // holds "{gc}" stays as it is.
    const std::string_view pattern = kRows[static_cast<std::size_t>(id)].pattern;
    std::string line;
    // The 16 is only room for the numbers; a longer line simply grows the string.
    line.reserve(pattern.size() + f.text.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') {
            line += pattern[i];
            continue;
        }
        // The name between this brace and the next closing one picks the field; a name not listed
        // below adds nothing to the line.
        const std::size_t close = pattern.find('}', i);
        const std::string_view field = pattern.substr(i + 1, close - i - 1);
        if (field == "text") line += f.text;
        else if (field == "n") line += std::to_string(f.number);
        else if (field == "code") line += std::to_string(f.statusCode);
        else if (field == "bytes") line += std::to_string(f.listBytes);
        else if (field == "gc") line += std::to_string(f.gc);
        else if (field == "gs") line += std::to_string(f.gs);
        // Jumps to the closing brace, so the loop's increment carries on just after it.
        i = close;
    }
    return line;
}

}  // namespace engine
