// What the engine tells a front about its course: how each transfer item
// ended, what a batch did, when it comes to rest and that the server is
// alive; and the calls by which a front without panes starts transfers.
#include "engine/Session.h"

#include <QTimer>

namespace engine {

void Session::NoteVisibleLine(const std::string& line)
{
    const std::string reply = "Status : ";
    if (line.rfind(reply, 0) == 0 && line.size() > reply.size() &&
        (line[reply.size()] == '4' || line[reply.size()] == '5'))
        problemReply_ = line.substr(reply.size());
    const std::string error = "Error : ";
    if (line.rfind(error, 0) == 0)
        problemError_ = line.substr(error.size());
}

std::string Session::TakeProblem()
{
    std::string problem = problemReply_.empty() ? problemError_ : problemReply_;
    problemReply_.clear();
    problemError_.clear();
    return problem;
}

void Session::NoteTransferEnd(TransferOutcome outcome)
{
    // The head of the queue is the item that ends (a view's or a link's
    // download runs outside the queue).
    const std::string name = transferFromQueue_ && !TransferQueue.empty() ? TransferQueue.front().remoteName
                                                                          : g_CurRemote;
    TransferEnd end{outcome, TakeProblem(), name};
    switch (outcome) {
    case TransferOutcome::Done: ++tally_.done; break;
    case TransferOutcome::Skipped: ++tally_.skipped; break;
    case TransferOutcome::Failed:
        ++tally_.failed;
        tally_.failureReasons.push_back(end.reason);
        tally_.failedNames.push_back(end.name);
        break;
    }
    ScheduleRestCheck();
    ui_.TransferItemEnded(end);
}

void Session::NoteActivity()
{
    // The replies and steps of the engine's own retries of a transfer that
    // moves nothing are no sign of life; moved bytes are told by FTPProgress.
    if (noProgressAttempts_ == 0)
        ui_.Activity();
}

bool Session::AtRest() const
{
    return g_Status == gsIdle && g_StepQueue.empty() && ftp_.State() == kiv::fsReady &&
           !(retryTimer_ && retryTimer_->isActive());
}

// The client finishes a request after it has told of its end, so whether the
// engine rests is judged once the event that changed something has returned.
void Session::ScheduleRestCheck()
{
    restTold_ = false;
    if (!restCheck_) {
        restCheck_ = std::make_unique<QTimer>();
        restCheck_->setSingleShot(true);
        restCheck_->setInterval(0);
        QObject::connect(restCheck_.get(), &QTimer::timeout, [this] { CheckRest(); });
    }
    if (!restCheck_->isActive())
        restCheck_->start();
}

void Session::CheckRest()
{
    if (restTold_ || !AtRest())
        return;
    restTold_ = true;
    if (!tally_.empty()) {
        const TransferTally tally = std::move(tally_);
        tally_ = {};
        ui_.TransfersEnded(tally);
    }
    ui_.EngineAtRest(g_Connected);
}

// ---- a front without panes ----

void Session::StartBatch()
{
    TakeProblem();
    TransferQueue.clear();
    g_DownloadCount = 0;
    g_UploadCount = 0;
    g_DefaultAction = efAsk;
    ScheduleRestCheck();
}

void Session::DownloadInto(const std::string& name, const std::string& localFolder)
{
    StartBatch();
    g_LocalDir = localFolder;
    v_FTPDownloadAdd(name);
}

void Session::UploadBatch(const std::vector<std::string>& paths)
{
    StartBatch();
    for (const std::string& path : paths)
        TransferQueue.push_back({LocalFileNamePart(path), qkUploadWaiting, false, path});
    v_FTPUploadNext();
}

}  // namespace engine
