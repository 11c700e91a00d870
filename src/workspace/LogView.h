#pragma once
// The log list: the visible lines of the session log in their colours. Lines
// arriving from the engine are queued and shown by a short timer in one batch,
// so a burst of thousands of lines costs one repaint, not one per line.
#include "skins/SkinValues.h"

#include <QAbstractListModel>
#include <QListView>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

namespace workspace {

class LogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The log pane keeps at most this many lines and sheds the oldest
    // `TrimCount` when it overflows, as the engine's own list does.
    LogListModel(std::size_t limit, std::size_t trimCount, QObject* parent = nullptr);

    void queueLine(const std::string& line);
    // Moves the queued lines into the model; returns whether any arrived.
    bool flush();
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The raw line at `row`, as the engine wrote it.
    const std::string& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }

private:
    void trimFront();

    std::size_t limit_;
    std::size_t trimCount_;
    std::deque<std::string> lines_;
    std::vector<std::string> pending_;
};

class LogListView : public QListView {
    Q_OBJECT
public:
    explicit LogListView(QWidget* parent = nullptr);
    LogListModel& logModel() { return model_; }
    void appendLine(const std::string& line);
    void setColors(const skins::StatusListValues& colors);
    // Shows what is queued now instead of at the next tick (tests, shutdown).
    void flushNow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool atBottom() const;
    LogListModel model_;
    QTimer flushTimer_;
};

}  // namespace workspace
