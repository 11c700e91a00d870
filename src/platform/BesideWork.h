#pragma once
// Work that can take long (parsing a listing of a hundred thousand lines,
// reading a folder as big) runs on a pool thread so that the window keeps
// turning. A caller that can spare a moment waits that long for it: small
// work then ends before the call returns, exactly as if it had been done in
// place, and only big work comes back later through the event loop.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

// Runs `work` on a pool thread. When it ends within `patience`, `done` runs
// with its result before this returns (and the call returns true); otherwise
// `done` runs later on the main thread, unless `owner` is gone by then.
// `work` must not touch anything the main thread uses meanwhile.
template <typename Result>
bool RunBeside(QObject* owner, std::chrono::milliseconds patience, std::function<Result()> work,
               std::function<void(Result)> done)
{
    struct Shared {
        std::mutex lock;
        std::condition_variable finished;
        std::optional<Result> result;
        bool delivered = false;  // main thread only
        QPointer<QObject> owner;
        std::function<void(Result)> done;
        void deliver()
        {
            if (delivered || !owner)
                return;
            delivered = true;
            done(std::move(*result));
        }
    };
    auto shared = std::make_shared<Shared>();
    shared->owner = owner;
    shared->done = std::move(done);

    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // Without an event loop nothing could bring a late result back.
        shared->result.emplace(work());
        shared->deliver();
        return true;
    }
    QThreadPool::globalInstance()->start([shared, app, work = std::move(work)] {
        Result result = work();
        {
            const std::lock_guard<std::mutex> hold(shared->lock);
            shared->result.emplace(std::move(result));
        }
        shared->finished.notify_one();
        // The application outlives the pool's threads; the owner may not, so
        // it is only looked at on the main thread.
        QMetaObject::invokeMethod(app, [shared] { shared->deliver(); }, Qt::QueuedConnection);
    });
    {
        std::unique_lock<std::mutex> hold(shared->lock);
        if (!shared->finished.wait_for(hold, patience, [&] { return shared->result.has_value(); }))
            return false;
    }
    shared->deliver();
    return true;
}

}  // namespace platform
