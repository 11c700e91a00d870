#pragma once
// The two directions of a transfer as data. One routine (TransferSteps.cpp)
// moves a file down or up; everything in which a download and an upload
// differ is a field of a row below, or one of the small functions a row names.
// Only the transfer steps include this header.
#include "engine/Session.h"

#include <optional>

namespace engine {

// The two ends of a transfer: the server's file and the local one.
enum class FileSide { Remote, Local };

// A value for each end, read by the side a direction gives it.
template <typename T>
struct BothSides {
    T remote;
    T local;
    T& operator[](FileSide side) { return side == FileSide::Remote ? remote : local; }
    const T& operator[](FileSide side) const { return side == FileSide::Remote ? remote : local; }
};

// The names and sizes of one transfer as it starts.
struct Session::TransferPlan {
    BothSides<std::string> names;  // as handed over (a bare local name lies in the local folder)
    BothSides<std::string> where;  // the remote name and the local path
    BothSides<std::int64_t> size;  // 0 for a file not listed or not readable
};

struct Session::TransferDirection {
    FileSide source, target;
    EngineStatus running;  // g_Status while a file of this direction moves
    // The end of an item returns g_Status to idle before the next item is
    // taken. A download leaves its status for "DownloadNext" to see, as the
    // dispatcher does; an upload's "UploadNext" then meets the status of one
    // that still runs, and does nothing.
    bool idleBeforeNext;
    QueueKind runningKind;
    // The pipeline's steps: take the next item, judge an attempt, judge the
    // server's SIZE reply; and the name the SIZE judgement logs under.
    const char* nextStep;
    const char* checkStep;
    const char* sizeStep;
    const char* sizeCheckName;
    TraceId nextTrace, startTrace, checkTrace, retryTrace;
    // A second trace line of the check step (the status code and bytes moved).
    std::optional<TraceId> checkCountsTrace;
    // Texts: "Downloading"/"Uploading", the broken transfer's retry notice, a
    // resume the target's size rules out, the local file failing.
    int movingText, brokenText, cannotResumeText, localFileErrorText;
    // g_UseListCache after the user stopped a transfer.
    bool listCacheAfterStop;
    // A retry in text mode says that it starts from the beginning again.
    bool tellsTextRestart;
    int Session::*batchCount;  // g_DownloadCount or g_UploadCount
    void (EngineFtp::*freshRequest)();
    void (EngineFtp::*resumeRequest)();
    // The attempt ended with 226; it moved `moved` bytes.
    void (Session::*judgeFinished)(std::int64_t moved);
    // The attempt broke after moving data, or a retry of it moved nothing.
    void (Session::*judgeBroken)(std::int64_t moved);
    // The reply to the SIZE the judgements above may ask.
    void (Session::*judgeSizeReply)(int code);
    // Where a binary retry continues: what the target holds of the file now.
    std::int64_t (Session::*targetHolds)();
    // A file of this direction that arrived whole, handed on (or null).
    void (Session::*fileArrived)();
};

}  // namespace engine
