#pragma once
// The console front's screen: visible log lines go to stderr exactly as the
// log forms them, questions are answered from the command line.
#include "cli/ProgressBar.h"
#include "engine/EngineUi.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace cli {

enum class Answer { AskNo, Yes, No };

class ConsoleUi : public engine::EngineUi {
public:
    ConsoleUi(std::ostream& err, bool quiet, Answer answer) : err_(err), quiet_(quiet), answer_(answer) {}

    // The reply line that reported a failure (4xx or 5xx) since the last
    // positive reply, for the final message.
    const std::string& LastErrorReply() const { return lastErrorReply_; }

    // Where the engine's course goes; the console's main loop sets them.
    std::function<void(const engine::TransferEnd&)> onTransferItemEnded;
    std::function<void(const engine::TransferTally&)> onTransfersEnded;
    std::function<void(bool connected)> onRest;
    std::function<void()> onActivity;

    engine::DialogResult YesNoDialog(const engine::DialogStrings& d) override;
    engine::DialogResult InputBox(engine::DialogStrings& d) override;
    void MessageWindow(const engine::DialogStrings& d) override;
    // An unknown certificate: asked about at a terminal; otherwise refused,
    // with the fingerprint and the option that accepts it.
    engine::CertificateAnswer CertificateDialog(const engine::CertificateQuestion& q) override;
    void SetTerminal(bool interactive) { terminal_ = interactive; }
    void LogLineAdded(const std::string& line) override;
    void StatusFieldChanged(int, const std::string&, bool) override {}
    void SetCaption(const std::string&) override {}
    void SetTaskbarTitle(const std::string&) override {}
    void RefreshCommands() override {}
    void QueueViewChanged() override {}
    void ClearRemotePane() override {}
    void SetLocalFolderBox(const std::string&) override {}
    void FocusLocalAndRefresh() override {}
    void PaneChanged(int) override {}
    void ShellOpen(const std::string&) override {}

    // ---- transfers and file operations ----
    // The answer to "the target exists" for every file of the run: resume,
    // overwrite or skip; efAsk (none given) skips and says so.
    void SetExistingFileAction(engine::ExistingFileAction action) { existingAction_ = action; }
    // The progress bar on the last line of the terminal (stderr is one and
    // the run is not quiet). Log lines clear it, are printed, and it is drawn
    // again below them.
    void SetProgressBar(bool on, int columns = 80)
    {
        progressBar_ = on;
        columns_ = columns;
    }
    bool ProgressBarOn() const { return progressBar_ && !quiet_; }
    void ShowProgress(const TransferFigures& figures);
    void HideProgress();
    engine::ExistingFileAction ResumeDialog(engine::ResumeQuestion& q) override;
    void AddRecentDocument(const std::string&) override {}  // a console has no recent documents
    void ViewFileInternal(const std::string& path) override;
    void ListLocalDir(std::function<void()> listed) override
    {
        if (listed)
            listed();
    }

    void TransferItemEnded(const engine::TransferEnd& end) override
    {
        if (onTransferItemEnded)
            onTransferItemEnded(end);
    }
    void TransfersEnded(const engine::TransferTally& tally) override
    {
        if (onTransfersEnded)
            onTransfersEnded(tally);
    }
    void EngineAtRest(bool connected) override
    {
        if (onRest)
            onRest(connected);
    }
    void Activity() override
    {
        if (onActivity)
            onActivity();
    }

private:
    void say(const std::string& line);
    void clearBar();
    void drawBar();
    engine::ExistingFileAction existingAction_ = engine::efAsk;
    bool progressBar_ = false;
    int columns_ = 80;
    std::string barText_;  // what the bar shows; empty while no transfer runs
    bool barShown_ = false;

    std::ostream& err_;
    bool quiet_;
    Answer answer_;
    bool terminal_ = false;
    std::string lastErrorReply_;
};

}  // namespace cli
