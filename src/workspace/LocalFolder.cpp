/*
 * Lists one local folder into a pane model through QDir, turning each entry into a pane item of
 * kind 0 for folders or kind 1 for files.
 */
#include "workspace/LocalFolder.h"

#include "listings/PaneModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace workspace {

bool ListLocalFolder(const std::string& folder, kiv::PaneModel& pane)
{
    // Cleared before the checks, so a folder that cannot be read leaves an empty pane.
    pane.clear();
    QDir dir(QString::fromStdString(folder));
    if (!dir.exists() || !dir.isReadable())
        return false;
    if (!dir.isRoot())
        pane.AddPaneItem(0, "..", "", "", "");
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& e : entries) {
        const std::string date = e.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString();
        const std::string name = QFile::encodeName(e.fileName()).toStdString();
        if (e.isDir())
            pane.AddPaneItem(0, name, "", date, "");
        else
            pane.AddPaneItem(1, name, std::to_string(e.size()), date, "");
    }
    pane.SortPane();
    return true;
}

}  // namespace workspace
