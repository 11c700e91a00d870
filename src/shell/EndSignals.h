#pragma once
// The signals with which a desktop or a user asks a program to end (SIGTERM,
// SIGINT, SIGHUP) delivered as an ordinary call on the event loop, so that
// the program ends the way closing its window does, with its files saved.
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace shell {

class EndSignals : public QObject {
public:
    // `ended` runs on the event loop, once per signal received.
    explicit EndSignals(std::function<void(int signal)> ended);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    void readPending();

    std::function<void(int)> ended_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace shell
