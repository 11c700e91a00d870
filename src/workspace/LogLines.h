#pragma once
// How the log list shows a line: which of the skin's log colours it takes and
// what text remains once the line's kind prefix is cut off.
#include <string>

namespace workspace {

// The log colours of the skin, by role.
enum class LogColor { Command, Success, Error, Status, Message, Fatal, Other };

struct LogLineLook {
    LogColor color = LogColor::Other;
    std::string text;
};

// "Status : 226 Transfer complete" -> Success, "226 Transfer complete".
LogLineLook LookOfLogLine(const std::string& line);

}  // namespace workspace
