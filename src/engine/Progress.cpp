// Progress of transfers and listings on the status bar, and the user's stop
// request, which takes effect at the next block that moves.
#include "engine/Session.h"

#include <cstdio>

namespace engine {

namespace {

// From this many bytes per second on the rate is shown in kilobytes.
constexpr long long KilobyteRateFrom = 10000;

}  // namespace

std::string Session::DurationText(long long seconds)
{
    if (seconds < 0)
        seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

void Session::FTPProgress(int count, bool& abort)
{
    Trace(TraceId::OnProgress, {.number = count});
    if (ftp_.ByteCount() != lastByteCount_) {
        lastByteCount_ = ftp_.ByteCount();
        ui_.Activity();
    }
    if (g_Status == gsDownload || g_Status == gsUpload) {
        if (IndexDownloadTooLong()) {
            abort = true;
            return;
        }
        if (g_AbortRequested) {
            SetStatus(gsIdle);
            abort = true;
            dl.clear();
            return;
        }
        ++ListBytes;
        ShowTransferProgress();
        return;
    }
    if (g_Status == gsList) {
        if (listingTooLong_) {
            abort = true;
            return;
        }
        if (g_AbortRequested) {
            SetStatus(gsIdle);
            abort = true;
            return;
        }
        ShowListingProgress();
    }
}

// Bytes, elapsed time, time left and rate; the fields change at most once per
// elapsed second.
void Session::ShowTransferProgress()
{
    const long long elapsed = g_StartTime.secsTo(Now());
    if (elapsed == g_LastSecond)
        return;
    g_LastSecond = static_cast<int>(elapsed);
    const long long bytes = ftp_.ByteCount();
    SetStatusField(0, std::to_string(bytes), false);
    SetStatusField(1, DurationText(elapsed) + " " + GetText(327), false);
    // Rate and time left over the last seconds only.
    const long long rate = elapsed > 0 ? transferRate_.Add(g_StartTime.msecsTo(Now()), bytes) : 0;
    // More bytes than expected (a file that grew) leaves the old estimate.
    if (rate != 0 && bytes <= g_ExpectedBytes)
        SetStatusField(2, DurationText((g_ExpectedBytes - bytes) / rate) + " " + GetText(328), false);
    if (rate > 0) {
        const std::string shown = rate < KilobyteRateFrom ? std::to_string(rate) + " " + GetText(401)
                                                          : std::to_string(rate / 1024) + " " + GetText(402);
        SetStatusField(3, shown, false);
    }
    SetStatusField(4, StatusField(4), true);  // one repaint for all fields
}

// Listing text received and elapsed time of a running listing, with the rate
// once a second has passed.
void Session::ShowListingProgress()
{
    const long long bytes = ListBytes;
    const long long elapsed = g_StartTime.secsTo(Now());
    if (elapsed == g_LastSecond)
        return;
    g_LastSecond = static_cast<int>(elapsed);
    SetStatusField(0, std::to_string(bytes), false);
    SetStatusField(1, DurationText(elapsed), false);
    if (elapsed >= 1)
        SetStatusField(3, std::to_string(bytes / elapsed) + " " + GetText(401), false);
    SetStatusField(4, StatusField(4), true);
}

}  // namespace engine
