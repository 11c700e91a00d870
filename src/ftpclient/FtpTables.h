#pragma once
// The request engine's tables: per step the request code it reports on its own
// and the reply codes it accepts; per sequence its code and steps; the fixed
// order in which the dispatcher picks steps.
#include "ftpclient/FtpTypes.h"

#include <array>
#include <cstdint>

namespace kiv {

using FtpStepSet = std::uint32_t;
constexpr FtpStepSet StepBit(FtpStep s) { return FtpStepSet{1} << static_cast<int>(s); }

// Up to 15 accepted codes, 0-terminated; an empty list accepts any code below 500.
using FtpAcceptedCodes = std::array<int, 16>;

struct FtpStepInfo {
    FtpStep step;
    TFtpRequest request;      // reported when the step runs on its own
    FtpAcceptedCodes codes;
};

// Null when the step has no single-command entry (data commands, Open).
const FtpStepInfo* FindStepInfo(FtpStep step);

// True when `code` counts as success for the accepted-code list.
bool CodeAccepted(const FtpAcceptedCodes& codes, int code);

// The order in which the dispatcher runs the steps present in a set.
extern const std::array<FtpStep, 23> kDispatchOrder;

enum class FtpSequence {
    Connect, Receive, Dir, Ls, Get, Directory, List, SystemInfo, FileSize, Put,
    Append, RenameFile, Rename, Delete, MkDir, RmDir, DoQuote, Transmit,
    AppendFile, RestGet, RestartReceive, RestPut, RestartTransmit,
};

struct FtpSequenceInfo {
    FtpSequence sequence;
    TFtpRequest request;
    FtpStepSet steps;
};

const FtpSequenceInfo& SequenceInfo(FtpSequence seq);

}  // namespace kiv
