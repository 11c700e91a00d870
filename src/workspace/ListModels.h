#pragma once
// A table model over the engine's transfer queue. It copies nothing; a reset
// after each change is enough for a list that changes as a whole.
#include <QAbstractTableModel>

#include <vector>

namespace engine {
struct QueueItem;
}

namespace workspace {

class QueueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { LocalPathRole = Qt::UserRole + 1, RemoteNameRole, IconRole };
    explicit QueueListModel(const std::vector<engine::QueueItem>& queue, QObject* parent = nullptr);
    void reload();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const std::vector<engine::QueueItem>& queue_;
};

}  // namespace workspace
