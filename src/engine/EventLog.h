#pragma once
// The event log: the log pane's lines (a model the screen draws) and the
// session file "session.log". Every message of the program goes through
// LogLine, which tells trace lines (file only) from visible ones and turns the
// FTP client's raw "<", ">" and "!" lines into the log's own forms.
#include <deque>
#include <functional>
#include <string>

namespace engine {

class EngineUi;

class EventLog {
public:
    static constexpr std::size_t PaneLimit = 400;  // more than this and...
    static constexpr std::size_t TrimCount = 50;   // ...this many oldest lines go

    // `currentUser` gives the "User" value of the current connection, which
    // decides whether a PASS command is shown.
    EventLog(std::string filePath, std::function<std::string()> currentUser);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void SetUi(EngineUi* ui) { ui_ = ui; }
    // Also told each visible line, after the screen.
    void SetVisibleLineObserver(std::function<void(const std::string&)> observer)
    {
        visibleLineObserver_ = std::move(observer);
    }

    // Empties the session file; done once when the program starts.
    void StartNewFile();

    void LogLine(const std::string& text);

    const std::deque<std::string>& Lines() const { return lines_; }
    const std::string& FilePath() const { return filePath_; }

    // A line starting with "Listing", ".log" or ".call" goes to the file only.
    static bool IsTraceLine(const std::string& line);
    // The visible form of a line: "<", ">" and "!" rewritten, PASS masked.
    static std::string VisibleForm(const std::string& line, const std::string& currentUser);

private:
    void appendToFile(const std::string& line);
    void makePrivate();

    std::string filePath_;
    int fd_ = -1;  // the session file, kept open for appending
    std::function<std::string()> currentUser_;
    EngineUi* ui_ = nullptr;
    std::function<void(const std::string&)> visibleLineObserver_;
    std::deque<std::string> lines_;
};

}  // namespace engine
