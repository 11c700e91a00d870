// Times reception, parse and sort of a large listing in both styles.
// Run by hand: listings_timing [lines]
#include "ftpclient/ListingPieces.h"
#include "listings/ListingParser.h"
#include "listings/ListingReceiver.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace kiv;

namespace {

// Wall-clock seconds since the given point, on the steady clock so clock adjustments do not skew
// the figure.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Processor time of this process: what the work costs even on a busy machine.
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Times reception and the pane fill separately, in wall and processor time; the receive cpu span
// runs from cpuStart to cpuFillStart so it covers the same work as the wall figure.
void run(const char* style, int systemType, const std::string& data) {
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> dl;
    ListingReceiver receiver(dl);
    receiver.Start(systemType);
    // Data goes in as 2048-byte slices, like separate reads from the data connection, so lines and
    // CR LF pairs get cut across slice borders.
    for (size_t at = 0; at < data.size(); at += 2048)
        CutListingPieces(std::string_view(data).substr(at, 2048),
                         [&](std::string_view piece, bool lineEnded) { receiver.OnDisplayFile(piece, lineEnded); });
    receiver.Finish();
    const double received = seconds(start);
    const double cpuFillStart = cpuSeconds();
    const auto fillStart = std::chrono::steady_clock::now();
    PaneModel pane(RemotePane);
    // Widths are counted as 7 pixels per byte, so no font is involved in the timing.
    const int width = FillRemotePane(pane, dl, systemType, {}, [](const std::string& s) { return int(s.size()) * 7; });
    const double fill = seconds(fillStart);
    const double cpuEnd = cpuSeconds();
    std::printf("%s: %zu bytes, %d entries (width %d)\n"
                "  wall: receive %.3f s, parse+measure+sort %.3f s, all %.3f s\n"
                "  cpu:  receive %.3f s, parse+measure+sort %.3f s, all %.3f s\n",
                style, data.size(), pane.count(), width, received, fill, received + fill,
                cpuFillStart - cpuStart, cpuEnd - cpuFillStart, cpuEnd - cpuStart);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which yields empty listings.
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    std::string unix, windows;
    for (int i = 0; i < lines; ++i) {
        // Multiplying by 7919 modulo the line count scatters the numbers so names do not arrive in
        // order; with 10 lines, 7919 mod 10 is 9 and i = 0..9 give 0, 9, 8, ..., 1.
        const std::string n = std::to_string((i * 7919) % lines);
        // Every tenth line is a folder; file sizes of i*31 vary in width, so the size column is
        // not aligned.
        if (i % 10 == 0) {
            unix += "drwxr-xr-x    2 1000     1000         4096 Jan  5 10:15 folder " + n + "\r\n";
            windows += "01-23-01  10:15AM       <DIR>          folder " + n + "\r\n";
        } else {
            unix += "-rw-r--r--    1 1000     1000     " + std::to_string(i * 31) + " Mar 05  1999 file" + n + ".txt\r\n";
            windows += "01-24-01  09:00PM             " + std::to_string(i * 31) + " file " + n + ".txt\r\n";
        }
    }
    run("UNIX", UnixSystem, unix);
    run("MS-DOS", WindowsSystem, windows);
    return 0;
}
