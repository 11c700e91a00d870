#pragma once
// The console's progress bar: one line at the bottom of the terminal that
// shows the running transfer's size, percent, speed and time left.
#include <cstdint>
#include <string>

namespace cli {

struct TransferFigures {
    std::string name;             // the file being moved
    std::int64_t position = 0;    // bytes of the file that are at the target
    std::int64_t total = 0;       // the file's size; 0 when not known
    std::int64_t moved = 0;       // bytes moved by this run (for the speed)
    double seconds = 0;           // since this run of the file started
};

// "name  [#####     ]  1.2 MiB / 10.0 MiB  12%  3.4 MiB/s  0:00:03 left",
// cut to `columns` characters: the name gives way first, then the bar.
std::string ProgressBarText(const TransferFigures& f, int columns);

// 1023 B, 1.0 KiB, 12.3 MiB, 4.0 GiB
std::string SizeText(std::int64_t bytes);

// The width of the terminal on `fd`; $COLUMNS, else 80, when it says none.
int TerminalColumns(int fd);

}  // namespace cli
