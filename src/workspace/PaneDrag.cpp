/*
 * Builds the drag payload for a pane's selection and decides what a drop onto a pane does.
 * MakePaneDrag tags the data with this process's id and the source pane, and lists local paths as
 * URLs. DecideDrop first looks for that tag, so a drag between our own panes becomes a download or
 * an upload of the selection. Without the tag, a drop is taken only on the remote pane, and only
 * when every URL names a readable local file.
 */
#include "workspace/PaneDrag.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace workspace {
namespace {

// The payload is the process id and the side, separated by one blank; for example "4242 2" is the
// remote pane of process 4242.
QByteArray payloadOf(int side)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ' ' + QByteArray::number(side);
}

// The side a drag of ours came from; 0 for a drag of another process.
int sourceSide(const QMimeData& data)
{
    // Anything that is not exactly two parts, or names another process id, gives 0. Side 0 matches
    // neither pane, so DecideDrop refuses it.
    const QList<QByteArray> parts = data.data(PaneDragFormat).split(' ');
    if (parts.size() != 2 || parts[0].toLongLong() != QCoreApplication::applicationPid())
        return 0;
    return parts[1].toInt();
}

}  // namespace

QMimeData* MakePaneDrag(int side, const std::vector<std::string>& localPaths)
{
    auto* data = new QMimeData;
    data->setData(PaneDragFormat, payloadOf(side));
    QList<QUrl> urls;
    for (const std::string& path : localPaths)
        urls.push_back(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
    if (!urls.isEmpty())
        data->setUrls(urls);
    return data;
}

DropDecision DecideDrop(const QMimeData& data, int targetSide)
{
    if (data.hasFormat(PaneDragFormat)) {
        const int from = sourceSide(data);
        if (from == 2 && targetSide == 1)
            return {DropAction::DownloadSelection, {}};
        if (from == 1 && targetSide == 2)
            return {DropAction::UploadSelection, {}};
        // A drop back onto the pane it came from, or a side other than 1 or 2, gives the default
        // None.
        return {};
    }
    // Files from outside are taken only by the remote pane.
    if (targetSide != 2 || !data.hasUrls())
        return {};
    DropDecision d{DropAction::UploadFiles, {}};
    for (const QUrl& url : data.urls()) {
        // One unusable URL refuses the whole drop, even when every other URL in it is usable.
        if (!url.isLocalFile())
            return {};
        const QFileInfo file(url.toLocalFile());
        if (!file.isFile() || !file.isReadable())
            return {};
        d.files.push_back(QFile::encodeName(file.absoluteFilePath()).toStdString());
    }
    // A URI list that holds no URLs is refused here as well.
    if (d.files.empty())
        return {};
    return d;
}

}  // namespace workspace
