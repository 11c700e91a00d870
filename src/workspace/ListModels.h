#pragma once
// Table models over the engine's own lists: a file pane's entries and the
// transfer queue. They copy nothing; a reset after each change is enough for
// lists that change as a whole.
#include <QAbstractTableModel>

#include <vector>

namespace kiv {
class PaneModel;
}
namespace engine {
struct QueueItem;
}

namespace workspace {

class PaneListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PaneListModel(const kiv::PaneModel& pane, QObject* parent = nullptr);
    void reload();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const kiv::PaneModel& pane_;
};

class QueueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueueListModel(const std::vector<engine::QueueItem>& queue, QObject* parent = nullptr);
    void reload();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const std::vector<engine::QueueItem>& queue_;
};

}  // namespace workspace
