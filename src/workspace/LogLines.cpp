#include "workspace/LogLines.h"

namespace workspace {
namespace {

struct Prefix {
    const char* start;   // what the line begins with
    std::size_t cut;     // characters dropped before the shown text
    LogColor color;
};

// Order matters: "Status :" is tested on eight characters, the others on
// their own length.
constexpr Prefix Prefixes[] = {
    {"Status :", 9, LogColor::Status},
    {"Command ", 10, LogColor::Command},
    {"Success ", 10, LogColor::Success},
    {"Fatal ", 8, LogColor::Fatal},
    {"Error ", 8, LogColor::Error},
};

bool isDigit(char c, char from) { return c >= from && c <= '9'; }

// A server reply shown in a status line takes its colour from its code.
LogColor colorOfReply(const std::string& shown)
{
    if (shown.size() < 2 || !isDigit(shown[0], '1') || !isDigit(shown[1], '0'))
        return LogColor::Other;
    const int code = (shown[0] - '0') * 10 + (shown[1] - '0');
    if (code == 22 && shown.size() > 2 && shown[2] == '0')
        return LogColor::Message;  // the greeting
    switch (code / 10) {
    case 1: case 3: return LogColor::Status;
    case 2: return LogColor::Success;
    case 4: return LogColor::Error;
    case 5: return LogColor::Fatal;
    default: return LogColor::Other;  // 60 to 99 are no reply classes
    }
}

}  // namespace

LogLineLook LookOfLogLine(const std::string& line)
{
    for (const Prefix& p : Prefixes) {
        if (line.compare(0, std::char_traits<char>::length(p.start), p.start) != 0)
            continue;
        LogLineLook look;
        look.text = line.size() > p.cut ? line.substr(p.cut) : std::string();
        look.color = p.color == LogColor::Status ? colorOfReply(look.text) : p.color;
        return look;
    }
    return {LogColor::Other, line};
}

}  // namespace workspace
