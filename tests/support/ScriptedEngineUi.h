#pragma once
// An EngineUi that records what the engine shows and answers its questions
// from a prepared script. Used by tests of the engine and of the parts above it.
#include "engine/EngineUi.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class ScriptedEngineUi : public EngineUi {
public:
    // Prepared answers, taken in order. An unprepared yes/no question is
    // answered No, an unprepared input box Cancel (and both are recorded).
    std::deque<DialogResult> yesNoAnswers;
    struct InputAnswer {
        DialogResult result;
        std::string text;  // entered text when result is Yes
    };
    std::deque<InputAnswer> inputAnswers;

    // What the engine did.
    std::vector<DialogStrings> yesNoAsked, inputAsked, messagesShown;
    std::vector<std::string> logLines;
    std::map<int, std::string> statusFields;
    std::vector<std::string> captions, taskbarTitles, shellOpened, localFolders;
    int refreshCount = 0, queueViewUpdates = 0, remotePaneClears = 0, localRefreshes = 0;

    DialogResult YesNoDialog(const DialogStrings& d) override;
    DialogResult InputBox(DialogStrings& d) override;
    void MessageWindow(const DialogStrings& d) override { messagesShown.push_back(d); }
    void LogLineAdded(const std::string& line) override { logLines.push_back(line); }
    void StatusFieldChanged(int index, const std::string& text, bool) override { statusFields[index] = text; }
    void SetCaption(const std::string& caption) override { captions.push_back(caption); }
    void SetTaskbarTitle(const std::string& title) override { taskbarTitles.push_back(title); }
    void RefreshCommands() override { ++refreshCount; }
    void QueueViewChanged() override { ++queueViewUpdates; }
    void ClearRemotePane() override { ++remotePaneClears; }
    void SetLocalFolderBox(const std::string& folder) override { localFolders.push_back(folder); }
    void FocusLocalAndRefresh() override { ++localRefreshes; }
    std::vector<int> paneChanges;
    void PaneChanged(int pane) override { paneChanges.push_back(pane); }
    void ShellOpen(const std::string& target) override { shellOpened.push_back(target); }

    // ---- transfers and file operations ----
    // Prepared answers of the resume dialog, taken in order; an unprepared
    // dialog is answered efCancel.
    struct ResumeAnswer {
        ResumeAnswer(ExistingFileAction a, bool all = false, std::string name = {})
            : action(a), applyToAll(all), newName(std::move(name)) {}
        ExistingFileAction action;
        bool applyToAll;
        std::string newName;  // for efRename
    };
    std::deque<ResumeAnswer> resumeAnswers;
    std::vector<ResumeQuestion> resumeAsked;
    std::vector<std::string> recentDocuments, internalViews;
    int localListings = 0;
    ExistingFileAction ResumeDialog(ResumeQuestion& q) override;
    void AddRecentDocument(const std::string& path) override { recentDocuments.push_back(path); }
    void ViewFileInternal(const std::string& path) override { internalViews.push_back(path); }
    void ListLocalDir(std::function<void()> listed) override
    {
        ++localListings;
        if (listed)
            listed();
    }

    // ---- the engine's course ----
    // In order: "done", "skipped" or "failed: <reason>" per item,
    // "tally d/s/f" per batch, "rest connected" or "rest closed".
    std::vector<std::string> course;
    int activities = 0;
    void TransferItemEnded(const TransferEnd& end) override;
    void TransfersEnded(const TransferTally& tally) override;
    void EngineAtRest(bool connected) override { course.push_back(connected ? "rest connected" : "rest closed"); }
    void Activity() override { ++activities; }

    // ---- errors the user must see ----
    std::vector<std::string> errors;      // every error reported, in order
    int userActions = 0;
    std::vector<bool> remotePaneCurrent;  // each change of the remote pane's currency
    void ErrorReported(const std::string& text) override { errors.push_back(text); }
    void UserActionBegun() override { ++userActions; }
    void RemotePaneCurrent(bool current) override { remotePaneCurrent.push_back(current); }
};

}  // namespace engine
