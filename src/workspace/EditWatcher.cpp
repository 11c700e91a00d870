/*
 * Tracks local copies of remote files opened for editing and offers to upload each one back after
 * it changes. watch records the remote target with the copy's modification time and size, and
 * watches both the copy and its folder. Any watcher signal runs checkNow, which marks changed
 * copies as saved. askPending asks about saved copies only while the session is connected, idle
 * and has an empty step queue, and it starts at most one upload at a time. The 300 ms poll retries
 * the question, detects the upload's end through checkUploadEnd and stops everything once the
 * session disconnects.
 */
#include "workspace/EditWatcher.h"

#include "engine/Session.h"

#include <QFileInfo>

namespace workspace {
namespace {
constexpr int TextUploadBack = 3701;
constexpr int TextCopyKept = 3702;
constexpr int TextTitle = 368;
}  // namespace

EditWatcher::EditWatcher(engine::Session& session,
                         std::function<engine::DialogResult(const engine::DialogStrings&)> ask)
    : session_(session), ask_(std::move(ask))
{
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { checkNow(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { checkNow(); });
    poll_.setInterval(300);
    connect(&poll_, &QTimer::timeout, this, [this] {
        checkUploadEnd();
        if (!session_.g_Connected) {
            stopAll();
            return;
        }
        askPending();
    });
}

std::pair<QDateTime, qint64> EditWatcher::stampOf(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    // A missing file gets size -1, which checkNow treats as temporarily absent rather than as a
    // change.
    if (!info.exists())
        return {QDateTime(), -1};
    return {info.lastModified(), info.size()};
}

void EditWatcher::watch(const std::string& local, const std::string& remoteDir, const std::string& remoteName)
{
    Copy c;
    c.dir = remoteDir;
    c.name = remoteName;
    std::tie(c.modified, c.size) = stampOf(local);
    // Watching the same local path again replaces its entry, so the stored stamp is refreshed and
    // saved starts false.
    copies_[local] = c;
    const QString path = QString::fromStdString(local);
    watcher_.addPath(QFileInfo(path).absolutePath());
    watcher_.addPath(path);
    poll_.start();
}

void EditWatcher::checkNow()
{
    for (auto& [path, c] : copies_) {
        const auto [modified, size] = stampOf(path);
        if (size < 0)
            continue;  // between an editor's delete and rename
        if (modified != c.modified || size != c.size) {
            c.modified = modified;
            c.size = size;
            c.saved = true;
        }
        // A rename over the file ends the old file's watch.
        if (!watcher_.files().contains(QString::fromStdString(path)))
            watcher_.addPath(QString::fromStdString(path));
    }
    askPending();
}

void EditWatcher::askPending()
{
    // asking_ turns away a nested call while ask_ is still out; an upload in flight also defers
    // every question.
    if (asking_ || !uploading_.empty())
        return;
    if (!session_.g_Connected || session_.g_Status != engine::gsIdle || !session_.g_StepQueue.empty())
        return;  // asked when the engine rests (the poll comes back)
    for (auto& [path, c] : copies_) {
        if (!c.saved)
            continue;
        // The flag is cleared before asking, so after a No the copy is not asked about again until
        // it changes once more.
        c.saved = false;
        engine::DialogStrings d;
        // Joins directory and name with exactly one slash: "/pub" or "/pub/" with "a.txt" give
        // "/pub/a.txt", and an empty directory gives "a.txt".
        const std::string target = c.dir + (c.dir.empty() || c.dir.back() == '/' ? "" : "/") + c.name;
        d.message = session_.TextWith(TextUploadBack, {c.name, target});
        d.caption = session_.GetText(TextTitle);
        asking_ = true;
        const bool yes = ask_(d) == engine::DialogResult::Yes;
        asking_ = false;
        if (!yes)
            continue;
        // The failure count taken before the upload lets checkUploadEnd tell whether this upload
        // added a failure.
        failedBefore_ = session_.TransfersFailed;
        if (session_.UploadEditedCopy(path, c.dir, c.name))
            uploading_ = path;
        else
            session_.LogLine("Error : " + session_.TextWith(TextCopyKept, {path}));
        return;  // one upload at a time
    }
}

void EditWatcher::checkUploadEnd()
{
    if (uploading_.empty() || (session_.g_Connected && (session_.g_Status != engine::gsIdle || !session_.g_StepQueue.empty())))
        return;
    // Reached only once the upload is over or the session has ended; a new failure or a lost
    // connection is logged as the copy being kept.
    if (session_.TransfersFailed > failedBefore_ || !session_.g_Connected)
        session_.LogLine("Error : " + session_.TextWith(TextCopyKept, {uploading_}));
    uploading_.clear();
}

void EditWatcher::stopAll()
{
    // Called first so that an upload still in flight at disconnect is reported as kept before all
    // state is dropped.
    checkUploadEnd();
    copies_.clear();
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    poll_.stop();
}

}  // namespace workspace
