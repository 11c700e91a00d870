// The operations of the FTP client: single commands and the command sequences
// with their dispatcher.
#include "ftpclient/FtpCli.h"

#include "transport/WSocket.h"

#include <sys/stat.h>

namespace kiv {

using S = FtpStep;

// ---------------------------------------------------------------- single commands

void TCustomFtpCli::User()
{
    if (UserName.empty())
        throw FtpException("UserName emtpy");
    // Through an FTP proxy the target host travels in the user name, as "USER name@host".
    // LoginReplied handles the reply.
    RunStep(S::User, connectionType_ == ftpProxy ? "USER " + UserName + "@" + HostName : "USER " + UserName,
            &TCustomFtpCli::LoginReplied);
}

void TCustomFtpCli::Pass()
{
    if (PassWord.empty())
        throw FtpException("Password emtpy");
    RunStep(S::Pass, "PASS " + PassWord, &TCustomFtpCli::LoginReplied);
}

void TCustomFtpCli::Cwd()
{
    if (HostDirName.empty())
        throw FtpException("HostDirName emtpy");
    RunStep(S::Cwd, "CWD " + HostDirName);
}

void TCustomFtpCli::Size()
{
    CheckReady();
    // Starts at 0 for each SIZE, so a value from an earlier SIZE does not remain.
    sizeResult_ = 0;
    RunStep(S::Size, "SIZE " + HostFileName);
}

void TCustomFtpCli::Mkd() { RunStep(S::Mkd, "MKD " + HostFileName); }
void TCustomFtpCli::Rmd() { RunStep(S::Rmd, "RMD " + HostFileName); }
void TCustomFtpCli::RenFrom() { RunStep(S::RenFrom, "RNFR " + HostFileName); }
// The new name comes from LocalFileName; the old one, sent by RenFrom, comes from HostFileName.
void TCustomFtpCli::RenTo() { RunStep(S::RenTo, "RNTO " + LocalFileName); }
void TCustomFtpCli::Syst() { RunStep(S::Syst, "SYST"); }
void TCustomFtpCli::Dele() { RunStep(S::Dele, "DELE " + HostFileName); }
void TCustomFtpCli::Pwd() { RunStep(S::Pwd, "PWD"); }
// LocalFileName is sent as it stands, as the whole command line.
void TCustomFtpCli::Quote() { RunStep(S::Quote, LocalFileName); }
void TCustomFtpCli::CDup() { RunStep(S::CDup, "CDUP"); }
void TCustomFtpCli::TypeSet() { RunStep(S::TypeSet, std::string("TYPE ") + type_); }

void TCustomFtpCli::TypeBinary()
{
    // Must come first: TypeSet builds its command from type_ as it stands.
    SetBinary(true);
    TypeSet();
}

void TCustomFtpCli::TypeAscii()
{
    SetBinary(false);
    TypeSet();
}

void TCustomFtpCli::Quit()
{
    CheckReady();
    if (!connected_)
        throw FtpException("FTP component not connected");
    CloseLocalFile();
    // Whatever the reply, the connection is closed and the request completes
    // through the closed path.
    RunStep(S::Quit, "QUIT", &TCustomFtpCli::QuitDone);
}

void TCustomFtpCli::Rest()
{
    CheckReady();
    if (!connected_)
        throw FtpException("FTP component not connected");
    // The caller's ResumeAt is kept in a high-level RestPut or RestartTransmit, or with
    // ftpNoAutoResumeAt. Otherwise the local file's size is used, or -1 when stat fails. For
    // example, a 1000-byte local file gives "REST 1000".
    const bool callerOffset = (highLevel_ && (requestType_ == rqRestPut || requestType_ == rqRestartTransmit)) ||
                              (Options & ftpNoAutoResumeAt) != 0;
    if (!callerOffset) {
        struct stat st {};
        ResumeAt = ::stat(LocalFileName.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
    }
    // An offset of 0 or -1 sends no REST.
    if (ResumeAt >= 1) {
        RunStep(S::Rest, "REST " + std::to_string(ResumeAt));
        return;
    }
    // Nothing to resume: the step succeeds without a command.
    currentStep_ = S::Rest;
    // Inside a sequence, the sequence's own request type stays reported.
    if (!highLevel_)
        requestType_ = rqRest;
    requestResult_ = 0;
    requestDoneFlag_ = false;
    TriggerRequestDone(0);
}

// ---------------------------------------------------------------- sequences

void TCustomFtpCli::HighLevelAsync(FtpSequence seq)
{
    const FtpSequenceInfo& info = SequenceInfo(seq);
    // A sequence that opens the connection cannot start on a live one.
    if (connected_ && (info.steps & StepBit(S::Open)))
        throw FtpException("FTP component already connected");
    CheckReady();
    // savedCode_ of -1 means no code has been saved yet; NextStep saves the real one just before
    // QUIT.
    savedReply_ = lastResponse_;
    savedCode_ = -1;
    requestType_ = info.request;
    requestResult_ = 0;
    stepSet_ = info.steps;
    currentStep_ = S::None;
    sequenceResult_ = 0;
    highLevel_ = true;
    lastResponse_.clear();
    errorMessage_.clear();
    // When the arguments cannot be sent, the function returns before any step starts.
    if (!SequenceArgumentsSendable(info.steps))
        return;
    // If the first step throws, the high-level state is reset so that later single commands do not
    // run as part of this sequence.
    try {
        NextStep();
    } catch (...) {
        // The first step could not start: nothing runs.
        highLevel_ = false;
        continuation_ = nullptr;
        stepSet_ = 0;
        throw;
    }
}

void TCustomFtpCli::NextStep()
{
    // An abort empties the step set, so the loop below finds nothing and the request ends with
    // 426.
    if (state_ == fsAbort) {
        stepSet_ = 0;
        sequenceResult_ = 426;
        errorMessage_ = "426 Operation aborted.";
    }
    continuation_ = &TCustomFtpCli::NextStep;
    MineReply(currentStep_);
    // Takes the first step of kDispatchOrder still in the set and clears its bit, so each step
    // runs at most once. Receive, for example, runs Open, User, Pass, Cwd, TypeSet, Port, Get and
    // Quit in that order.
    for (FtpStep step : kDispatchOrder) {
        if (!(stepSet_ & StepBit(step)))
            continue;
        stepSet_ &= ~StepBit(step);
        // A 230 to USER means no password is wanted.
        if (step == S::Pass && currentStep_ == S::User && statusCode_ != 331)
            continue;
        // Skipped rather than letting Cwd throw on an empty name.
        if (step == S::Cwd && HostDirName.empty())
            continue;
        // Get keeps ResumeAt only right after a REST that got 350. A 502 to "REST 1000" sets
        // ResumeAt to 0, and the download starts from the beginning of the file.
        if (step == S::Get && !(currentStep_ == S::Rest && statusCode_ == 350 && ResumeAt >= 0))
            ResumeAt = 0;
        if (step == S::Quit) {
            // Report the outcome of the real work, not the 221.
            savedReply_ = lastResponse_;
            savedCode_ = statusCode_;
        }
        RunStepById(step);
        return;
    }
    // No step is left: the sequence's result is reported once.
    stepSet_ = 0;
    continuation_ = nullptr;
    requestDoneFlag_ = false;
    TriggerRequestDone(sequenceResult_);
}

void TCustomFtpCli::RunStepById(FtpStep step)
{
    struct Entry {
        FtpStep step;
        void (TCustomFtpCli::*run)();
    };
    // Each of the 23 steps of kDispatchOrder has an entry. The table is built once; a step with no
    // entry would do nothing.
    static const Entry kRun[] = {
        {S::Open, &TCustomFtpCli::Open},       {S::User, &TCustomFtpCli::User},
        {S::Pass, &TCustomFtpCli::Pass},       {S::Cwd, &TCustomFtpCli::Cwd},
        {S::CDup, &TCustomFtpCli::CDup},       {S::TypeSet, &TCustomFtpCli::TypeSet},
        {S::Port, &TCustomFtpCli::Port},       {S::Rest, &TCustomFtpCli::Rest},
        {S::Get, &TCustomFtpCli::RetrCmd},     {S::Put, &TCustomFtpCli::StorCmd},
        {S::Append, &TCustomFtpCli::AppeCmd},  {S::Dir, &TCustomFtpCli::ListCmd},
        {S::Ls, &TCustomFtpCli::NlstCmd},      {S::Syst, &TCustomFtpCli::Syst},
        {S::Mkd, &TCustomFtpCli::Mkd},         {S::Rmd, &TCustomFtpCli::Rmd},
        {S::RenFrom, &TCustomFtpCli::RenFrom}, {S::RenTo, &TCustomFtpCli::RenTo},
        {S::Size, &TCustomFtpCli::Size},       {S::Dele, &TCustomFtpCli::Dele},
        {S::Pwd, &TCustomFtpCli::Pwd},         {S::Quote, &TCustomFtpCli::Quote},
        {S::Quit, &TCustomFtpCli::Quit},
    };
    for (const Entry& e : kRun)
        if (e.step == step) {
            (this->*e.run)();
            return;
        }
}

// Each public sequence call returns once its first step has started; the result is reported later
// through TriggerRequestDone.
void TCustomFtpCli::Connect() { HighLevelAsync(FtpSequence::Connect); }
void TCustomFtpCli::Receive() { HighLevelAsync(FtpSequence::Receive); }
void TCustomFtpCli::Dir() { HighLevelAsync(FtpSequence::Dir); }
void TCustomFtpCli::Ls() { HighLevelAsync(FtpSequence::Ls); }
void TCustomFtpCli::Get() { HighLevelAsync(FtpSequence::Get); }
void TCustomFtpCli::Directory() { HighLevelAsync(FtpSequence::Directory); }
void TCustomFtpCli::List() { HighLevelAsync(FtpSequence::List); }
void TCustomFtpCli::SystemInfo() { HighLevelAsync(FtpSequence::SystemInfo); }
void TCustomFtpCli::FileSize() { HighLevelAsync(FtpSequence::FileSize); }
void TCustomFtpCli::Put() { HighLevelAsync(FtpSequence::Put); }
void TCustomFtpCli::Append() { HighLevelAsync(FtpSequence::Append); }
void TCustomFtpCli::RenameFile() { HighLevelAsync(FtpSequence::RenameFile); }
void TCustomFtpCli::Rename() { HighLevelAsync(FtpSequence::Rename); }
void TCustomFtpCli::Delete() { HighLevelAsync(FtpSequence::Delete); }
void TCustomFtpCli::MkDir() { HighLevelAsync(FtpSequence::MkDir); }
void TCustomFtpCli::RmDir() { HighLevelAsync(FtpSequence::RmDir); }
void TCustomFtpCli::DoQuote() { HighLevelAsync(FtpSequence::DoQuote); }
void TCustomFtpCli::Transmit() { HighLevelAsync(FtpSequence::Transmit); }
void TCustomFtpCli::AppendFile() { HighLevelAsync(FtpSequence::AppendFile); }
void TCustomFtpCli::RestGet() { HighLevelAsync(FtpSequence::RestGet); }
void TCustomFtpCli::RestartReceive() { HighLevelAsync(FtpSequence::RestartReceive); }
void TCustomFtpCli::RestPut() { HighLevelAsync(FtpSequence::RestPut); }
void TCustomFtpCli::RestartTransmit() { HighLevelAsync(FtpSequence::RestartTransmit); }

}  // namespace kiv
