/*
 * Holds the data the sequence engine looks up. Each single step has the request code it reports
 * and the reply codes that count as success. Each sequence has its request code and the bit set of
 * its steps. The fixed dispatch order is kept here too. HighLevelAsync takes a sequence's set,
 * NextStep walks kDispatchOrder over it, and CodeAccepted judges a reply code against a step's
 * list.
 */
#include "ftpclient/FtpTables.h"

#include <algorithm>
#include <initializer_list>

namespace kiv {
namespace {

using S = FtpStep;

// A duplicate step only sets the same bit again. Being constexpr, it lets kLogin be computed at
// compile time.
constexpr FtpStepSet Steps(std::initializer_list<FtpStep> steps)
{
    FtpStepSet set = 0;
    for (FtpStep s : steps)
        set |= StepBit(s);
    return set;
}

// Quote and Rest have empty lists, so any code below 500 succeeds for them. Open, Get, Put,
// Append, Dir and Ls have no row, so FindStepInfo gives null for those.
const FtpStepInfo kSteps[] = {
    {S::User, rqUser, {331, 230}},
    {S::Pass, rqPass, {230}},
    {S::Cwd, rqCwd, {200, 250, 257}},
    {S::Size, rqSize, {213}},
    {S::Mkd, rqMkd, {257}},
    {S::Rmd, rqRmd, {250, 257}},
    {S::RenFrom, rqRenFrom, {350}},
    {S::RenTo, rqRenTo, {200, 250, 257}},
    {S::Quit, rqQuit, {221}},
    {S::Syst, rqSyst, {215}},
    {S::Dele, rqDele, {250, 257}},
    {S::Pwd, rqPwd, {250, 257}},
    {S::Quote, rqQuote, {}},
    {S::TypeSet, rqTypeSet, {200}},
    {S::Rest, rqRest, {}},
    {S::CDup, rqCDup, {250}},
    {S::Port, rqPort, {200, 227, 229}},
};

constexpr FtpStepSet kLogin = Steps({S::Open, S::User, S::Pass});

// The order of steps inside the braces does not matter: a set keeps no order, and NextStep runs
// them in kDispatchOrder.
const FtpSequenceInfo kSequences[] = {
    {FtpSequence::Connect, rqConnect, kLogin},
    {FtpSequence::Receive, rqReceive, kLogin | Steps({S::Cwd, S::TypeSet, S::Port, S::Get, S::Quit})},
    {FtpSequence::Dir, rqDir, Steps({S::Port, S::Dir})},
    {FtpSequence::Ls, rqLs, Steps({S::Port, S::Ls})},
    {FtpSequence::Get, rqGet, Steps({S::Port, S::Get})},
    {FtpSequence::Directory, rqDirectory, kLogin | Steps({S::Cwd, S::Port, S::Dir, S::Quit})},
    {FtpSequence::List, rqList, kLogin | Steps({S::Cwd, S::Port, S::Ls, S::Quit})},
    {FtpSequence::SystemInfo, rqSystemInfo, kLogin | Steps({S::Syst, S::Quit})},
    {FtpSequence::FileSize, rqSize, kLogin | Steps({S::Cwd, S::Size, S::Quit})},
    {FtpSequence::Put, rqPut, Steps({S::Port, S::Put})},
    {FtpSequence::Append, rqAppend, Steps({S::Port, S::Append})},
    {FtpSequence::RenameFile, rqRenameFile, kLogin | Steps({S::Cwd, S::RenFrom, S::RenTo, S::Quit})},
    {FtpSequence::Rename, rqRename, Steps({S::RenFrom, S::RenTo})},
    {FtpSequence::Delete, rqDelete, kLogin | Steps({S::Cwd, S::Dele, S::Quit})},
    {FtpSequence::MkDir, rqMkDir, kLogin | Steps({S::Cwd, S::Mkd, S::Quit})},
    {FtpSequence::RmDir, rqRmDir, kLogin | Steps({S::Cwd, S::Rmd, S::Quit})},
    {FtpSequence::DoQuote, rqDoQuote, kLogin | Steps({S::Cwd, S::Quote, S::Quit})},
    {FtpSequence::Transmit, rqTransmit, kLogin | Steps({S::Cwd, S::TypeSet, S::Port, S::Put, S::Quit})},
    {FtpSequence::AppendFile, rqTransmit, kLogin | Steps({S::Cwd, S::TypeSet, S::Port, S::Append, S::Quit})},
    {FtpSequence::RestGet, rqRestGet, Steps({S::Port, S::Rest, S::Get})},
    {FtpSequence::RestartReceive, rqRestartReceive,
     kLogin | Steps({S::Cwd, S::TypeSet, S::Port, S::Rest, S::Get, S::Quit})},
    {FtpSequence::RestPut, rqRestPut, Steps({S::Port, S::Rest, S::Put})},
    {FtpSequence::RestartTransmit, rqRestartTransmit,
     kLogin | Steps({S::Cwd, S::TypeSet, S::Port, S::Rest, S::Put, S::Quit})},
};

}  // namespace

// Login comes first, then directory, type, data port and offset before the data command, and QUIT
// always comes last.
const std::array<FtpStep, 23> kDispatchOrder = {
    S::Open, S::User, S::Pass, S::Cwd, S::CDup, S::TypeSet, S::Port, S::Rest,
    S::Get, S::Put, S::Append, S::Dir, S::Ls, S::Syst, S::Mkd, S::Rmd,
    S::RenFrom, S::RenTo, S::Size, S::Dele, S::Pwd, S::Quote, S::Quit,
};

const FtpStepInfo* FindStepInfo(FtpStep step)
{
    for (const auto& info : kSteps)
        if (info.step == step)
            return &info;
    return nullptr;
}

// With {331, 230}, a 230 succeeds and a 530 fails. With an empty list, 450 succeeds and 550 fails.
bool CodeAccepted(const FtpAcceptedCodes& codes, int code)
{
    if (codes[0] == 0)
        return code < 500;
    for (int c : codes) {
        if (c == 0)
            break;
        if (c == code)
            return true;
    }
    return false;
}

const FtpSequenceInfo& SequenceInfo(FtpSequence seq)
{
    // Each of the 23 FtpSequence values has a row in kSequences, so the search never returns the
    // end.
    return *std::find_if(std::begin(kSequences), std::end(kSequences),
                         [seq](const FtpSequenceInfo& i) { return i.sequence == seq; });
}

}  // namespace kiv
