/*
 * Builds the console's one-line progress display from a TransferFigures snapshot: the size,
 * percent, speed and time-left figures are built first, and the bar and the name then share
 * whatever width the figures leave in the terminal.
 */
#include "cli/ProgressBar.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace cli {

namespace {

std::string durationText(std::int64_t seconds)
{
    char text[32];
    // Hours are not wrapped, so 90061 seconds shows as "25:01:01".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string bar(int percent, int width)
{
    // Percent is clamped first, so filled stays within 0..width; 37% of a 20-cell bar gives 7 '#'.
    const int filled = width * std::clamp(percent, 0, 100) / 100;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), ' ') + "]";
}

}  // namespace

std::string SizeText(std::int64_t bytes)
{
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // Divides until the value is under 1024 or TiB is reached; 1536 bytes gives "1.5 KiB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string ProgressBarText(const TransferFigures& f, int columns)
{
    const bool knownSize = f.total > 0;
    // -1 marks an unknown size; the bar is then 0 wide and never drawn.
    const int percent = knownSize ? static_cast<int>(std::min<std::int64_t>(100, f.position * 100 / f.total)) : -1;
    std::string figures = "  " + SizeText(f.position);
    if (knownSize)
    {
        char shown[8];  // the same width from 0% to 100%, so the bar does not jump
        std::snprintf(shown, sizeof shown, "%3d%%", percent);
        figures += " / " + SizeText(f.total) + "  " + shown;
    }
    // The speed needs a moment of measuring before it means anything.
    if (f.seconds >= 0.5 && f.moved > 0) {
        const double rate = static_cast<double>(f.moved) / f.seconds;
        figures += "  " + SizeText(static_cast<std::int64_t>(rate)) + "/s";
        // The position check keeps the bytes left from going negative; 9 MiB left at 3 MiB/s shows
        // "0:00:03 left".
        if (knownSize && f.position <= f.total)
            figures += "  " + durationText(static_cast<std::int64_t>((f.total - f.position) / rate)) + " left";
    }
    const int room = columns - 1;  // the last column would wrap on some terminals
    const int remaining = room - static_cast<int>(figures.size());
    // The bar takes up to half of what the figures leave, the name the rest.
    int barWidth = knownSize ? std::clamp((remaining - 4) / 2, 0, 20) : 0;
    if (barWidth < 5)
        barWidth = 0;
    // The 4 covers the two brackets and the two spaces before the bar; with 79 columns of room and
    // 50 of figures, remaining is 29, the bar is 12 wide and the name gets 13.
    const int forName = remaining - (barWidth ? barWidth + 4 : 0);
    std::string line;
    // Under 4 columns no name is shown; a longer name keeps its end behind "...", its last 10
    // characters when it has 13.
    if (forName >= 4)
        line = f.name.size() <= static_cast<std::size_t>(forName)
                   ? f.name
                   : "..." + f.name.substr(f.name.size() - static_cast<std::size_t>(forName - 3));
    if (barWidth)
        line += (line.empty() ? "" : "  ") + bar(percent, barWidth);
    line += figures;
    if (static_cast<int>(line.size()) > room)
        line.resize(static_cast<std::size_t>(std::max(room, 0)));
    return line;
}

int TerminalColumns(int fd)
{
    winsize size{};
    // Falls back to $COLUMNS when fd reports no width, then to 80 when that is unset or not
    // positive.
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS"); columns && std::atoi(columns) > 0)
        return std::atoi(columns);
    return 80;
}

}  // namespace cli
