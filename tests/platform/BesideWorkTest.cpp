// Work run beside the event loop: small work ends before the call returns,
// long work comes back through the event loop, and never to an owner that
// has gone.
#include "platform/BesideWork.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::function<int()> workTaking(std::chrono::milliseconds time, int result)
{
    return [time, result] {
        std::this_thread::sleep_for(time);
        return result;
    };
}

TEST(BesideWork, QuickWorkEndsBeforeTheCallReturnsAndOnlyOnce)
{
    QObject owner;
    int got = 0, calls = 0;
    EXPECT_TRUE(platform::RunBeside<int>(&owner, 2000ms, workTaking(0ms, 7), [&](int r) { got = r, ++calls; }));
    EXPECT_EQ(got, 7);
    kivtest::waitUntil([] { return false; }, 100);  // the pool's own delivery comes and must do nothing
    EXPECT_EQ(calls, 1);
}

TEST(BesideWork, LongWorkComesBackThroughTheEventLoop)
{
    QObject owner;
    int got = 0;
    EXPECT_FALSE(platform::RunBeside<int>(&owner, 1ms, workTaking(200ms, 9), [&](int r) { got = r; }));
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(kivtest::waitUntil([&] { return got == 9; }, 5000));
}

TEST(BesideWork, AResultForAnOwnerThatHasGoneIsDropped)
{
    bool delivered = false;
    {
        QObject owner;
        EXPECT_FALSE(platform::RunBeside<int>(&owner, 1ms, workTaking(100ms, 1), [&](int) { delivered = true; }));
    }
    QThreadPool::globalInstance()->waitForDone();
    kivtest::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(delivered);
}

}  // namespace
