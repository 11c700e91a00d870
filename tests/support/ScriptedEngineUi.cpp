/*
 * Answers the engine's dialogs from queues the test fills, and records every request and progress
 * event in public members for later checks. Each dialog method records its question first and then
 * pops the front answer of its own queue, so answers are used in the order they were queued. An
 * empty queue gives a fixed refusal. Progress callbacks append readable strings to course, which
 * gives one ordered trace of item results, batch tallies and rest states.
 */
#include "ScriptedEngineUi.h"

#include "engine/InputBoxKeys.h"

namespace engine {

DialogResult ScriptedEngineUi::YesNoDialog(const DialogStrings& d)
{
    yesNoAsked.push_back(d);
    if (yesNoAnswers.empty())
        return DialogResult::No;
    const DialogResult r = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    // Any queued value other than Yes collapses to No, so this dialog only ever returns these two
    // results.
    return r == DialogResult::Yes ? DialogResult::Yes : DialogResult::No;
}

// Plays the prepared answers through the box's own key rules: an OK on an
// empty text keeps the box open and the next answer is taken.
DialogResult ScriptedEngineUi::InputBox(DialogStrings& d)
{
    inputAsked.push_back(d);
    InputBoxKeys box(d);
    while (!box.result()) {
        if (inputAnswers.empty()) {
            box.pressCancel();
            break;
        }
        const InputAnswer a = inputAnswers.front();
        inputAnswers.pop_front();
        if (a.result == DialogResult::Yes) {
            box.setEdit(a.text);
            box.pressOk();
        } else {
            box.pressCancel();
        }
    }
    return *box.result();
}

ExistingFileAction ScriptedEngineUi::ResumeDialog(ResumeQuestion& q)
{
    resumeAsked.push_back(q);
    if (resumeAnswers.empty())
        return efCancel;
    const ResumeAnswer a = resumeAnswers.front();
    resumeAnswers.pop_front();
    // applyToAll is written back for every answer, but the file name is replaced only for a
    // rename.
    q.applyToAll = a.applyToAll;
    if (a.action == efRename)
        q.fileName = a.newName;
    return a.action;
}

void ScriptedEngineUi::TransferItemEnded(const TransferEnd& end)
{
    switch (end.outcome) {
    case TransferOutcome::Done: course.push_back("done"); break;
    case TransferOutcome::Skipped: course.push_back("skipped"); break;
    case TransferOutcome::Failed: course.push_back("failed: " + end.reason); break;
    }
}

void ScriptedEngineUi::TransfersEnded(const TransferTally& tally)
{
    course.push_back("tally " + std::to_string(tally.done) + "/" + std::to_string(tally.skipped) + "/" +
                     std::to_string(tally.failed));
}

}  // namespace engine
