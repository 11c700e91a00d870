#pragma once
// The console's transfers: what the address and the options ask for, and the
// run that hands it to the session once it is logged in.
//
// An address whose path does not end in "/" names a file: the session starts
// in its folder and the file is downloaded into the local folder. With --put
// the path is the folder the files are uploaded into.
#include "cli/ConsoleUi.h"
#include "engine/Session.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct TransferPlan {
    enum class Mode { None, Download, Upload };
    Mode mode = Mode::None;
    std::string remoteFolder;          // where the session starts ("" = the server's choice)
    std::string remoteFile;            // Download: the file's name in that folder
    std::vector<std::string> uploads;  // Upload: local paths
    std::vector<std::string> uploadNames;  // Upload: the paths as given, for messages
    std::string localDir;              // Download: the folder the file goes to
    std::string localDirName;          // Download: that folder as given ("" for the current one)
};

// `path` is the address's path; `puts` the files given after --put; `dir` the
// --dir folder or empty; `listing` whether --ls was asked for (then nothing
// is transferred). The folder the session starts in is in remoteFolder.
TransferPlan PlanTransfers(const std::string& path, const std::vector<std::string>& puts, const std::string& dir,
                           bool listing);

// What can be known wrong before connecting: a file to send that is missing,
// unreadable or a folder; a folder to download into that is missing, no
// folder or not writable. The reason in the system's words, or nothing.
std::optional<std::string> LocalProblem(const TransferPlan& plan);

class TransferRun {
public:
    TransferRun(engine::Session& session, TransferPlan plan);

    bool Wanted() const { return plan_.mode != TransferPlan::Mode::None; }
    // Call whenever the logged-in session rests. Starts the transfers the
    // first time; returns true while they still run.
    bool OnRest();
    // The engine's word that an item ended, and what the items did that
    // ended before it came to rest.
    void ItemEnded(const engine::TransferEnd& end);
    void AddTally(const engine::TransferTally& tally);
    // After the run: why it failed, nothing when every file was transferred
    // or skipped on purpose.
    std::optional<std::string> Failure() const { return failure_; }
    // One line per failed file: its name and why ("x.txt: 550 No such file").
    const std::vector<std::string>& FailedFiles() const { return failedFiles_; }

private:
    void Start();
    void Judge();
    std::string FailureReason(std::size_t item, const std::string& reason);

    engine::Session& s_;
    TransferPlan plan_;
    std::size_t itemsEnded_ = 0;
    std::vector<std::string> failedFiles_;
    enum class Phase { Waiting, Running, Over } phase_ = Phase::Waiting;
    int planned_ = 0;
    engine::TransferTally tally_;  // of this run
    std::optional<std::string> failure_;
};

}  // namespace cli
