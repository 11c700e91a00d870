/*
 * Shows the engine's transfer queue to Qt views as a one-column table by reading the referenced
 * vector on each request. reload signals a full reset after the queue changes, and data serves the
 * local path, the remote name, an icon index and a combined display text.
 */
#include "workspace/ListModels.h"

#include "engine/TransferQueue.h"
#include "platform/CodePage.h"
#include "workspace/Icons.h"

#include <QColor>

namespace workspace {
namespace {

QString screenText(const std::string& s) { return platform::decodeFileName(s); }

}  // namespace

// Keeps only a reference, so the vector must outlive the model.
QueueListModel::QueueListModel(const std::vector<engine::QueueItem>& queue, QObject* parent)
    : QAbstractTableModel(parent), queue_(queue)
{
}

void QueueListModel::reload()
{
    beginResetModel();
    endResetModel();
}

int QueueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(queue_.size());
}
int QueueListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant QueueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const engine::QueueItem& item = queue_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case LocalPathRole: return screenText(engine::QueueItemLocalPath(item));
    case RemoteNameRole: return screenText(engine::QueueItemRemoteName(item));
    // An index for QueueIcon, not the pixmap itself.
    case IconRole: return QueueIconIndexOf(engine::QueueItemKind(item), item.resumed);
    case Qt::DisplayRole:
        // The local path and remote name joined by two spaces.
        return screenText(engine::QueueItemLocalPath(item)) + QStringLiteral("  ") +
               screenText(engine::QueueItemRemoteName(item));
    default: return {};
    }
}

}  // namespace workspace
