#include "engine/EventLog.h"

#include "platform/SafeText.h"
#include "platform/AsciiCase.h"

#include "engine/EngineUi.h"

#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// The line from its third character on (the client's marker and its blank cut off).
std::string fromThird(const std::string& s) { return s.size() > 2 ? s.substr(2) : std::string(); }

// Lines that tell of something gone wrong are on disk before anything else
// happens: they are what one reads the file for after a crash.
bool isErrorLine(const std::string& line)
{
    return startsWith(line, "Error : ") || startsWith(line, "Fatal : ") ||
           startsWith(line, ".call : FTP.OnBgException");
}

// Every log alive, for the exit handler. One thread only, like the rest of
// the engine.
std::vector<EventLog*>& liveLogs()
{
    static std::vector<EventLog*> logs;
    return logs;
}

void flushLiveLogsAtExit() { EventLog::FlushAll(); }

void registerLog(EventLog* log)
{
    std::vector<EventLog*>& logs = liveLogs();  // made before the handler, so gone after it
    static const bool handlerSet = std::atexit(flushLiveLogsAtExit) == 0;
    (void)handlerSet;
    logs.push_back(log);
}

void unregisterLog(EventLog* log)
{
    std::vector<EventLog*>& logs = liveLogs();
    logs.erase(std::remove(logs.begin(), logs.end(), log), logs.end());
}

}  // namespace

EventLog::EventLog(std::string filePath, std::function<std::string()> currentUser)
    : filePath_(std::move(filePath)), currentUser_(std::move(currentUser))
{
    registerLog(this);
}

EventLog::~EventLog()
{
    unregisterLog(this);
    Flush();
    if (fd_ >= 0)
        ::close(fd_);
}

void EventLog::FlushAll()
{
    for (EventLog* log : liveLogs())
        log->Flush();
}

void EventLog::StartNewFile()
{
    // Whatever waits belongs to the file being emptied.
    pending_.clear();
    if (flushTimer_)
        flushTimer_->stop();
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
    // A line may carry what a server chose: nothing in it may steer the
    // terminal or the pane it is shown in.
    std::string line = platform::EscapeControlCharacters(text);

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

void EventLog::appendToFile(const std::string& line)
{
    const auto now = std::chrono::steady_clock::now();
    if (pending_.empty()) {
        pendingSince_ = now;
        // The timer catches the quiet after the last line; a busy stretch
        // that keeps logging is caught by the age check below.
        if (!flushTimer_) {
            flushTimer_ = std::make_unique<QTimer>();
            flushTimer_->setSingleShot(true);
            flushTimer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(flushTimer_.get(), &QTimer::timeout, [this] { Flush(); });
        }
        flushTimer_->start(FlushDelay);
    }
    pending_ += line;
    pending_ += '\n';
    if (isErrorLine(line) || pending_.size() >= FlushBytes || now - pendingSince_ >= FlushDelay)
        Flush();
}

bool EventLog::openFile()
{
    if (fd_ >= 0)
        return true;
    fd_ = ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return false;
    makePrivate();
    return true;
}

// The file stays open between writes, in append mode so that other writers
// of the same file are not overwritten. A file that cannot be written loses
// the waiting lines silently.
void EventLog::Flush()
{
    if (flushTimer_)
        flushTimer_->stop();
    if (pending_.empty())
        return;
    if (openFile()) {
        const char* p = pending_.data();
        std::size_t left = pending_.size();
        while (left > 0) {
            const ssize_t w = ::write(fd_, p, left);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            p += w;
            left -= static_cast<std::size_t>(w);
        }
    }
    pending_.clear();  // keeps its room for the next lines
}

}  // namespace engine
