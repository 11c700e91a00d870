#include "cli/ConsoleUi.h"

#include <ostream>

namespace cli {

void ConsoleUi::say(const std::string& line)
{
    if (quiet_)
        return;
    clearBar();
    err_ << line << '\n';
    drawBar();
    err_ << std::flush;
}

// ---- the progress bar ----

void ConsoleUi::clearBar()
{
    if (!barShown_)
        return;
    err_ << "\r\033[K";
    barShown_ = false;
}

void ConsoleUi::drawBar()
{
    if (barText_.empty())
        return;
    err_ << '\r' << barText_ << "\033[K";
    barShown_ = true;
}

void ConsoleUi::ShowProgress(const TransferFigures& figures)
{
    if (!ProgressBarOn())
        return;
    barText_ = ProgressBarText(figures, columns_);
    drawBar();
    err_ << std::flush;
}

void ConsoleUi::HideProgress()
{
    barText_.clear();
    clearBar();
    err_ << std::flush;
}

// ---- transfers and file operations ----

engine::ExistingFileAction ConsoleUi::ResumeDialog(engine::ResumeQuestion& q)
{
    q.applyToAll = true;
    if (existingAction_ == engine::efResume && !q.resumePossible && !q.targetLarger) {
        say("Status : " + q.fileName + " exists and is not shorter than the remote file; skipped");
        return engine::efSkip;
    }
    switch (existingAction_) {
    case engine::efResume: return engine::efResume;
    case engine::efOverwrite: return engine::efOverwrite;
    case engine::efSkip:
        say("Status : " + q.fileName + " exists; skipped");
        return engine::efSkip;
    default:
        say("Status : " + q.fileName + " exists; skipped (use --resume, --overwrite or --skip)");
        return engine::efSkip;
    }
}

void ConsoleUi::ViewFileInternal(const std::string& path) { say("Status : View " + path); }

engine::DialogResult ConsoleUi::YesNoDialog(const engine::DialogStrings& d)
{
    const bool yes = answer_ == Answer::Yes;
    say("Question : " + d.message + (yes ? " - yes" : " - no"));
    return yes ? engine::DialogResult::Yes : engine::DialogResult::No;
}

engine::DialogResult ConsoleUi::InputBox(engine::DialogStrings& d)
{
    say("Question : " + d.message + " - cancelled");
    return engine::DialogResult::Cancel;
}

void ConsoleUi::MessageWindow(const engine::DialogStrings& d) { say("Message : " + d.message); }

void ConsoleUi::LogLineAdded(const std::string& line)
{
    const std::string reply = "Status : ";
    if (line.rfind(reply, 0) == 0 && line.size() > reply.size() &&
        (line[reply.size()] == '4' || line[reply.size()] == '5')) {
        lastErrorReply_ = line.substr(reply.size());
    }
    say(line);
}

}  // namespace cli
