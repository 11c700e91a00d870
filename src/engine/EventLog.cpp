#include "engine/EventLog.h"

#include "engine/EngineUi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace engine {

namespace {

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// The line from its third character on (the client's marker and its blank cut off).
std::string fromThird(const std::string& s) { return s.size() > 2 ? s.substr(2) : std::string(); }

std::string lowerCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

EventLog::EventLog(std::string filePath, std::function<std::string()> currentUser)
    : filePath_(std::move(filePath)), currentUser_(std::move(currentUser))
{
}

void EventLog::StartNewFile()
{
    if (FILE* f = std::fopen(filePath_.c_str(), "wb"))
        std::fclose(f);
}

bool EventLog::IsTraceLine(const std::string& line)
{
    return startsWith(line, "Listing") || startsWith(line, ".log") || startsWith(line, ".call");
}

std::string EventLog::VisibleForm(const std::string& line, const std::string& currentUser)
{
    if (line.empty())
        return line;
    switch (line[0]) {
    case '<':
        return "Status : " + fromThird(line);
    case '>': {
        std::string command = "Command : " + fromThird(line);
        // Anonymous passwords are e-mail addresses people expect to see; any
        // other password never reaches the pane or the file.
        if (command.compare(10, 5, "PASS ") == 0 && lowerCase(currentUser) != "anonymous")
            return "Command : PASS *";
        return command;
    }
    case '!':
        return "Status : 220 " + fromThird(line);
    default:
        return line;
    }
}

void EventLog::LogLine(const std::string& text)
{
    std::string line = text;
    std::replace_if(line.begin(), line.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');

    if (!IsTraceLine(line)) {
        if (lines_.size() > PaneLimit)
            lines_.erase(lines_.begin(), lines_.begin() + TrimCount);
        line = VisibleForm(line, currentUser_ ? currentUser_() : std::string());
        lines_.push_back(line);
        if (ui_)
            ui_->LogLineAdded(line);
    }
    appendToFile(line);
}

// Opened and closed for every line so that the file is complete whenever the
// program stops; a file that cannot be written loses the line silently.
void EventLog::appendToFile(const std::string& line) const
{
    FILE* f = std::fopen(filePath_.c_str(), "ab");
    if (!f)
        return;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}

}  // namespace engine
