/*
 * Turns the address path and the --put and --dir options into a TransferPlan and checks it against
 * the local file system before connecting. TransferRun goes from Waiting to Running on the first
 * OnRest and counts ItemEnded and AddTally reports only while Running. On a later rest, with the
 * queue empty or the connection gone, it judges the tallies into Failure. When an item fails, the
 * local checks run again so the message can give the system's reason.
 */
#include "cli/Transfers.h"

#include "listings/MaskList.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {

TransferPlan PlanTransfers(const std::string& path, const std::vector<std::string>& puts, const std::string& dir,
                           bool listing)
{
    TransferPlan plan;
    // "/" means the server's own folder; with --ls the whole path is the folder to list and
    // nothing is planned.
    plan.remoteFolder = path == "/" ? std::string() : path;
    if (listing)
        return plan;
    if (!puts.empty()) {
        plan.mode = TransferPlan::Mode::Upload;
        plan.uploadNames = puts;
        // uploads and uploadNames are filled from the same list, so index i names the same file in
        // both; relative paths are resolved against the current folder.
        for (const std::string& file : puts)
            plan.uploads.push_back(QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(file)))
                                       .toStdString());
        return plan;
    }
    const std::size_t slash = path.rfind('/');
    // A path ending in "/" or holding no "/" names no file, so the mode stays None; "/pub/x.txt"
    // gives "x.txt" in "/pub/", and "/x.txt" a file in the server's starting folder.
    if (path.empty() || path.back() == '/' || slash == std::string::npos)
        return plan;
    plan.mode = TransferPlan::Mode::Download;
    plan.remoteFile = path.substr(slash + 1);
    plan.remoteFolder = path.substr(0, slash + 1);
    if (plan.remoteFolder == "/")
        plan.remoteFolder.clear();
    plan.localDirName = dir;
    const QString local = dir.empty() ? QDir::currentPath() : QString::fromStdString(dir);
    // The target folder is made absolute and cleaned, while localDirName keeps the user's spelling
    // for messages.
    plan.localDir = QDir::cleanPath(QDir::current().absoluteFilePath(local)).toStdString();
    return plan;
}

namespace {

std::string systemWords(int err) { return std::strerror(err); }

// The download's target as the user named it ("D/x", or "x" in the current folder).
std::string shownTarget(const TransferPlan& plan)
{
    if (plan.localDirName.empty())
        return plan.remoteFile;
    const bool slash = plan.localDirName.back() == '/';
    return plan.localDirName + (slash ? "" : "/") + plan.remoteFile;
}

// Why a file cannot be read, or nothing.
std::optional<std::string> unreadable(const std::string& path, const std::string& shown)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "cannot read " + shown + ": " + systemWords(errno);
    // A folder passes stat and may open for reading, so it is refused first, in the words for
    // EISDIR.
    if (S_ISDIR(st.st_mode))
        return "cannot send " + shown + ": " + systemWords(EISDIR);
    // Opening and closing at once tests read permission as this process has it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot read " + shown + ": " + systemWords(errno);
    ::close(fd);
    return std::nullopt;
}

// Why the download's target cannot be written, or nothing.
std::optional<std::string> unwritable(const TransferPlan& plan)
{
    const std::string target = plan.localDir + "/" + plan.remoteFile;
    struct stat st {};
    int err = 0;
    // Checks run from the folder down to the file: an existing file must be writable, otherwise
    // the folder needs write and search rights for creating it; errno from the failing call is
    // kept.
    if (::stat(plan.localDir.c_str(), &st) != 0)
        err = errno;
    else if (!S_ISDIR(st.st_mode))
        err = ENOTDIR;
    else if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        err = EISDIR;  // a folder of that name: no file can take its place
    else if (::access(target.c_str(), F_OK) == 0 ? ::access(target.c_str(), W_OK) != 0
                                                 : ::access(plan.localDir.c_str(), W_OK | X_OK) != 0)
        err = errno;
    if (err == 0)
        return std::nullopt;
    return "cannot create " + shownTarget(plan) + ": " + systemWords(err);
}

}  // namespace

std::optional<std::string> LocalProblem(const TransferPlan& plan)
{
    if (plan.mode == TransferPlan::Mode::Upload) {
        // Files are checked in the order given, and the first problem stops the check.
        for (std::size_t i = 0; i < plan.uploads.size(); ++i)
            if (auto problem = unreadable(plan.uploads[i], plan.uploadNames[i]))
                return problem;
    } else if (plan.mode == TransferPlan::Mode::Download) {
        return unwritable(plan);
    }
    return std::nullopt;
}

TransferRun::TransferRun(engine::Session& session, TransferPlan plan) : s_(session), plan_(std::move(plan)) {}

// Items end in the order they were queued, so the n-th end is the n-th file.
void TransferRun::ItemEnded(const engine::TransferEnd& end)
{
    // Reports from before Start or after Judge are not counted.
    if (phase_ != Phase::Running)
        return;
    // The n-th end is matched to the n-th upload name, and to "?" when more ends arrive than there
    // are names.
    const std::size_t item = itemsEnded_++;
    if (end.outcome == engine::TransferOutcome::Failed) {
        const std::string name = plan_.mode == TransferPlan::Mode::Download ? plan_.remoteFile
                                 : item < plan_.uploadNames.size()          ? plan_.uploadNames[item]
                                                                            : std::string("?");
        failedFiles_.push_back(name + ": " + FailureReason(item, end.reason));
    }
}

void TransferRun::AddTally(const engine::TransferTally& tally)
{
    if (phase_ != Phase::Running)
        return;
    tally_.done += tally.done;
    tally_.skipped += tally.skipped;
    tally_.failed += tally.failed;
}

std::string TransferRun::FailureReason(std::size_t item, const std::string& reason)
{
    // A local file that cannot be opened is told in the system's words;
    // the client only knows that the open failed.
    if (plan_.mode == TransferPlan::Mode::Download &&
        s_.FTP().LastResponse().find("Unable to open local file") != std::string::npos) {
        // The client's reply only says that the open failed, so the target is checked again for
        // the system's reason; when it now passes, the reply itself is given.
        if (auto problem = unwritable(plan_))
            return *problem;
        return s_.FTP().LastResponse();
    }
    if (plan_.mode == TransferPlan::Mode::Upload && item < plan_.uploads.size())
        if (auto problem = unreadable(plan_.uploads[item], plan_.uploadNames[item]))
            return *problem;
    return reason.empty() ? "not transferred" : reason;
}

bool TransferRun::OnRest()
{
    switch (phase_) {
    case Phase::Waiting:
        Start();
        // Start may end the run at once (a refused folder, or a folder named as a file), and then
        // no transfer runs.
        return phase_ == Phase::Running;
    case Phase::Running:
        // Items still queued on a live connection mean the run is not over; otherwise the tallies
        // are judged now.
        if (!s_.TransferQueue.empty() && s_.g_Connected)
            return true;  // a halted item; cannot happen with the console's answers
        Judge();
        return false;
    case Phase::Over:
        return false;
    }
    return false;
}

void TransferRun::Start()
{
    if (!s_.RefusedFolder.empty()) {
        // The session is in another folder than the address names.
        failure_ = "could not enter " + s_.RefusedFolder;
        phase_ = Phase::Over;
        return;
    }
    if (plan_.mode == TransferPlan::Mode::Download) {
        // A listed folder of that name cannot be downloaded, but a link to one is left to the
        // download.
        const int index = s_.RemotePane.indexOfName(plan_.remoteFile);
        if (index >= 0 && s_.RemotePane.PaneItemKind(index) == kiv::fkDirectory &&
            !kiv::IsLinkEntry(*s_.RemotePane.item(index), s_.g_SystemType)) {
            failure_ = plan_.remoteFile + " is a folder (end the address with \"/\" to enter it)";
            phase_ = Phase::Over;
            return;
        }
        planned_ = 1;
        // Running is set before the session is called, so that ends and tallies reported during
        // the call are counted.
        phase_ = Phase::Running;
        s_.DownloadInto(plan_.remoteFile, plan_.localDir);
        return;
    }
    planned_ = static_cast<int>(plan_.uploads.size());
    phase_ = Phase::Running;
    s_.UploadBatch(plan_.uploads);
}

void TransferRun::Judge()
{
    phase_ = Phase::Over;
    const int done = tally_.done;
    const int skipped = tally_.skipped;
    const int failed = tally_.failed;
    // Anything planned that no tally accounts for counts as failed: 3 planned, 1 done and 1 failed
    // gives "2 of 3 transfers failed"; skipped files never count.
    const int missing = planned_ - done - skipped - failed;
    if (failed > 0 || missing > 0)
        failure_ = std::to_string(failed + missing) + " of " + std::to_string(planned_) + " transfers failed";
}

}  // namespace cli
