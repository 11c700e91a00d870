#pragma once
// The event log: the log pane's lines (a model the screen draws) and the
// session file "session.log". Every message of the program goes through
// LogLine, which tells trace lines (file only) from visible ones and turns the
// FTP client's raw "<", ">" and "!" lines into the log's own forms.
//
// The file is written through a buffer: a transfer writes a trace line for
// every block it moves, and one system call per line cost more than the
// transfer itself. What waits goes to the file at the latest 100 ms after it
// was logged, at once with an error line, whenever the owner calls Flush (the
// engine does at every step), and when the log goes away or the program
// exits. Only a process killed outright loses its last tenth of a second.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace engine {

class EngineUi;

class EventLog {
public:
    static constexpr std::size_t PaneLimit = 400;  // more than this and...
    static constexpr std::size_t TrimCount = 50;   // ...this many oldest lines go
    // No line waits longer than this for the file while the program runs.
    static constexpr std::chrono::milliseconds FlushDelay{100};
    // Nor does more than this much text wait.
    static constexpr std::size_t FlushBytes = 64 * 1024;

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
    // Writes the lines that wait for the file.
    void Flush();
    bool HasUnwrittenLines() const { return !pending_.empty(); }
    // Writes what waits in every log still alive; run when the program exits
    // without unwinding to the logs' owners.
    static void FlushAll();

    const std::deque<std::string>& Lines() const { return lines_; }
    const std::string& FilePath() const { return filePath_; }

    // A line starting with "Listing", ".log" or ".call" goes to the file only.
    static bool IsTraceLine(const std::string& line);
    // The visible form of a line: "<", ">" and "!" rewritten, PASS masked.
    static std::string VisibleForm(const std::string& line, const std::string& currentUser);

private:
    void appendToFile(const std::string& line);
    void makePrivate();
    bool openFile();

    std::string filePath_;
    int fd_ = -1;  // the session file, kept open for appending
    std::string pending_;  // lines logged and not yet written
    std::chrono::steady_clock::time_point pendingSince_{};  // when the oldest of them came
    std::unique_ptr<QTimer> flushTimer_;
    std::function<std::string()> currentUser_;
    EngineUi* ui_ = nullptr;
    std::function<void(const std::string&)> visibleLineObserver_;
    std::deque<std::string> lines_;
};

}  // namespace engine
