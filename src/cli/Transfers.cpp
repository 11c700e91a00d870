#include "cli/Transfers.h"

#include "listings/MaskList.h"

#include <QDir>

namespace cli {

TransferPlan PlanTransfers(const std::string& path, const std::vector<std::string>& puts, const std::string& dir,
                           bool listing)
{
    TransferPlan plan;
    plan.remoteFolder = path == "/" ? std::string() : path;
    if (listing)
        return plan;
    if (!puts.empty()) {
        plan.mode = TransferPlan::Mode::Upload;
        for (const std::string& file : puts)
            plan.uploads.push_back(QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(file)))
                                       .toStdString());
        return plan;
    }
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path.back() == '/' || slash == std::string::npos)
        return plan;
    plan.mode = TransferPlan::Mode::Download;
    plan.remoteFile = path.substr(slash + 1);
    plan.remoteFolder = path.substr(0, slash + 1);
    if (plan.remoteFolder == "/")
        plan.remoteFolder.clear();
    const QString local = dir.empty() ? QDir::currentPath() : QString::fromStdString(dir);
    plan.localDir = QDir::cleanPath(QDir::current().absoluteFilePath(local)).toStdString();
    return plan;
}

bool TransferRun::OnRest()
{
    switch (phase_) {
    case Phase::Waiting:
        Start();
        return phase_ == Phase::Running;
    case Phase::Running:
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
    doneBefore_ = s_.TransfersDone;
    skippedBefore_ = s_.TransfersSkipped;
    failedBefore_ = s_.TransfersFailed;
    s_.TransferQueue.clear();
    s_.g_DownloadCount = 0;
    s_.g_UploadCount = 0;
    s_.g_DefaultAction = 0;
    if (!s_.RefusedFolder.empty()) {
        // The session is in another folder than the address names.
        failure_ = "could not enter " + s_.RefusedFolder;
        phase_ = Phase::Over;
        return;
    }
    if (plan_.mode == TransferPlan::Mode::Download) {
        const int index = s_.RemotePane.indexOfName(plan_.remoteFile);
        if (index >= 0 && s_.RemotePane.PaneItemKind(index) == kiv::fkDirectory &&
            !kiv::IsLinkEntry(*s_.RemotePane.item(index), s_.g_SystemType)) {
            failure_ = plan_.remoteFile + " is a folder (end the address with \"/\" to enter it)";
            phase_ = Phase::Over;
            return;
        }
        planned_ = 1;
        s_.g_LocalDir = plan_.localDir;
        phase_ = Phase::Running;
        s_.v_FTPDownloadAdd(plan_.remoteFile);
        return;
    }
    for (const std::string& path : plan_.uploads)
        s_.TransferQueue.push_back({engine::LocalFileNamePart(path), engine::qkUploadWaiting, false, path});
    planned_ = static_cast<int>(plan_.uploads.size());
    phase_ = Phase::Running;
    s_.v_FTPUploadNext();
}

void TransferRun::Judge()
{
    phase_ = Phase::Over;
    const int done = s_.TransfersDone - doneBefore_;
    const int skipped = s_.TransfersSkipped - skippedBefore_;
    const int failed = s_.TransfersFailed - failedBefore_;
    const int missing = planned_ - done - skipped - failed;
    if (failed > 0 || missing > 0)
        failure_ = std::to_string(failed + missing) + " of " + std::to_string(planned_) + " transfers failed";
}

}  // namespace cli
