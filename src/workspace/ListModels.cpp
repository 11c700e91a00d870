#include "workspace/ListModels.h"

#include "engine/TransferQueue.h"
#include "platform/CodePage.h"

#include <QColor>

namespace workspace {
namespace {

QString screenText(const std::string& s) { return platform::decodeFileName(s); }

// The queue's marks: waiting, resuming or running, by direction.
QString queueMark(const engine::QueueItem& item)
{
    const char kind = engine::QueueItemKind(item);
    const bool upload = engine::QueueItemIsUpload(item);
    const bool waiting = kind == 'd' || kind == 'u';
    return QString(upload ? QChar(0x2191) : QChar(0x2193)) + (waiting ? QString() : QStringLiteral(" \u25B6"));
}

}  // namespace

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
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const engine::QueueItem& item = queue_[static_cast<std::size_t>(index.row())];
    return screenText(engine::QueueItemLocalPath(item)) + QStringLiteral("    ") + queueMark(item) +
           QStringLiteral("    ") + screenText(engine::QueueItemRemoteName(item));
}

}  // namespace workspace
