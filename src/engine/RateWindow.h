#pragma once
// The rate of a transfer over its last few seconds. An average since the start
// keeps the burst with which an upload fills the socket buffers for the whole
// transfer; a window slides past it, and past any stall, within seconds.
#include <deque>

namespace engine {

class RateWindow {
public:
    explicit RateWindow(long long spanMs = 5000) : spanMs_(spanMs) { Restart(); }

    // A new transfer: nothing moved at its start.
    void Restart()
    {
        samples_.clear();
        samples_.push_back({0, 0});
    }

    // `bytes` had moved `ms` after the start. Returns the bytes per second
    // since the latest sample at least a span old (the start while the
    // transfer is younger than a span); 0 while no time has passed.
    long long Add(long long ms, long long bytes)
    {
        samples_.push_back({ms, bytes});
        while (samples_.size() > 2 && samples_[1].ms <= ms - spanMs_)
            samples_.pop_front();
        const Sample& base = samples_.front();
        const long long span = ms - base.ms;
        return span > 0 ? (bytes - base.bytes) * 1000 / span : 0;
    }

private:
    struct Sample {
        long long ms;
        long long bytes;
    };
    long long spanMs_;
    std::deque<Sample> samples_;
};

}  // namespace engine
