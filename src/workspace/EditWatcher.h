#pragma once
// Temporary copies of remote files that the user opened for editing. Each
// copy's folder is watched (editors save by writing a new file and renaming
// it over the old one); when a copy changes, the user is asked whether to
// upload it back. Watching ends with the session.
#include "engine/EngineUi.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <string>

namespace engine {
class Session;
}

namespace workspace {

class EditWatcher : public QObject {
    Q_OBJECT
public:
    EditWatcher(engine::Session& session, std::function<engine::DialogResult(const engine::DialogStrings&)> ask);

    void watch(const std::string& local, const std::string& remoteDir, const std::string& remoteName);
    int watchedCount() const { return static_cast<int>(copies_.size()); }
    // Looks at every copy now (the watcher's signals do the same).
    void checkNow();

private:
    struct Copy {
        std::string dir, name;
        QDateTime modified;
        qint64 size = -1;
        bool saved = false;  // changed since the last question
    };
    static std::pair<QDateTime, qint64> stampOf(const std::string& path);
    void askPending();
    void stopAll();
    void checkUploadEnd();

    engine::Session& session_;
    std::function<engine::DialogResult(const engine::DialogStrings&)> ask_;
    QFileSystemWatcher watcher_;
    std::map<std::string, Copy> copies_;
    QTimer poll_;  // waits for the engine to be idle, notices the session's end
    bool asking_ = false;
    // The upload in flight: its copy and the failures counted before it.
    std::string uploading_;
    int failedBefore_ = 0;
};

}  // namespace workspace
