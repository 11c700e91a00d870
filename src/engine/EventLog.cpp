#include "engine/EventLog.h"
#include "platform/AsciiCase.h"

#include "engine/EngineUi.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace engine {

namespace {

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// The line from its third character on (the client's marker and its blank cut off).
std::string fromThird(const std::string& s) { return s.size() > 2 ? s.substr(2) : std::string(); }


}  // namespace

EventLog::EventLog(std::string filePath, std::function<std::string()> currentUser)
    : filePath_(std::move(filePath)), currentUser_(std::move(currentUser))
{
}

EventLog::~EventLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void EventLog::StartNewFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    makePrivate();
}

// The file holds user names, hosts and every command of the session. A file
// left by an older run may have been created open to all; it is closed now.
void EventLog::makePrivate()
{
    if (fd_ >= 0)
        ::fchmod(fd_, 0600);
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
        if (command.compare(10, 5, "PASS ") == 0 && platform::LowerCase(currentUser) != "anonymous")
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
        if (visibleLineObserver_)
            visibleLineObserver_(line);
    }
    appendToFile(line);
}

// Each line goes to the file with a single unbuffered write, so that the file
// is complete whenever the program stops; the file stays open between lines
// (in append mode, so that other writers of the same file are not
// overwritten). A file that cannot be written loses the line silently.
void EventLog::appendToFile(const std::string& line)
{
    if (fd_ < 0) {
        fd_ = ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        makePrivate();
    }
    char newline = '\n';
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
    size_t left = line.size() + 1;
    int first = 0;
    while (left > 0) {
        const ssize_t w = ::writev(fd_, parts + first, 2 - first);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        left -= static_cast<size_t>(w);
        size_t done = static_cast<size_t>(w);
        while (first < 2 && done >= parts[first].iov_len) {
            done -= parts[first].iov_len;
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
            parts[first].iov_len -= done;
        }
    }
}

}  // namespace engine
