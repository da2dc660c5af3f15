#include "platform/timer.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/platform/deadline.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Counter {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> lastId{0};
};

void Count(uint32_t id, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    auto* counter = reinterpret_cast<Counter*>(user);
    counter->lastId.store(id);
    counter->calls.fetch_add(1);
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
    Clock::time_point end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(Timer, PeriodicEventCallsBackAtItsPeriodUntilKilled) {
    Counter counter;
    Clock::time_point start = Clock::now();
    uint32_t id = timeSetEvent(5, 1, Count, reinterpret_cast<uintptr_t>(&counter), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return counter.calls.load() >= 10; }));
    // Ten periods of 5 ms cannot have passed in less than 50 ms.
    EXPECT_GE(Clock::now() - start, 50ms);
    EXPECT_EQ(counter.lastId.load(), id);

    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    timeJoinKilledEvents();
    int calls = counter.calls.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(counter.calls.load(), calls);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
}

TEST(Timer, RefusesWhatItCannotDo) {
    Counter counter;
    auto user = reinterpret_cast<uintptr_t>(&counter);
    EXPECT_EQ(timeSetEvent(0, 1, Count, user, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(5, 1, nullptr, user, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(5, 1, Count, user, 0), 0u);
    EXPECT_EQ(timeKillEvent(0), TIMERR_NOCANDO);

    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    EXPECT_EQ(timeEndPeriod(7), TIMERR_NOCANDO);
    EXPECT_EQ(timeBeginPeriod(7), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(7), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(7), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(7), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(7), TIMERR_NOCANDO);
}

TEST(Timer, EventsHaveDistinctIdentifiers) {
    Counter first, second;
    uint32_t a = timeSetEvent(5, 1, Count, reinterpret_cast<uintptr_t>(&first), TIME_PERIODIC);
    uint32_t b = timeSetEvent(5, 1, Count, reinterpret_cast<uintptr_t>(&second), TIME_PERIODIC);
    EXPECT_NE(a, b);
    ASSERT_TRUE(WaitFor([&] { return first.calls.load() > 0 && second.calls.load() > 0; }));
    EXPECT_EQ(first.lastId.load(), a);
    EXPECT_EQ(second.lastId.load(), b);
    timeKillEvent(a);
    timeKillEvent(b);
    timeJoinKilledEvents();
}

// A callback that defers its event once, by `defer`, and records when each call came.
struct Deferring {
    std::chrono::milliseconds defer{0};
    std::mutex mutex;
    std::vector<Clock::time_point> calls;
    Clock::time_point notBefore;
    char threadName[16] = {};
};

void DeferOnce(uint32_t id, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    auto* deferring = reinterpret_cast<Deferring*>(user);
    std::lock_guard<std::mutex> lock(deferring->mutex);
    const Clock::time_point now = Clock::now();
    deferring->calls.push_back(now);
    if (deferring->calls.size() == 1) {
        pthread_getname_np(pthread_self(), deferring->threadName, sizeof deferring->threadName);
        deferring->notBefore = now + deferring->defer;
        EXPECT_EQ(timeDeferEvent(id, deferring->notBefore), TIMERR_NOERROR);
    }
}

TEST(Timer, ADeferredEventSleepsThroughItsPeriodsThenGoesOn) {
    Deferring deferring;
    deferring.defer = 100ms;
    uint32_t id = timeSetEvent(5, 1, DeferOnce, reinterpret_cast<uintptr_t>(&deferring), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(deferring.mutex);
        return deferring.calls.size() >= 4;
    }));
    timeKillEvent(id);
    timeJoinKilledEvents();
    std::lock_guard<std::mutex> lock(deferring.mutex);
    // No call in the deferred time; afterwards the periods came again (four calls).
    EXPECT_GE(deferring.calls[1], deferring.notBefore);
    EXPECT_STREQ(deferring.threadName, "kelpa-timer");
    EXPECT_EQ(timeDeferEvent(id, Clock::now()), TIMERR_NOCANDO);
}

// A callback that waits for a lock which the killing thread holds.
struct Blocked {
    std::mutex lock;
    std::atomic<bool> waiting{false};
    std::atomic<int> finished{0};
};

void WaitForLock(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    auto* blocked = reinterpret_cast<Blocked*>(user);
    blocked->waiting.store(true);
    std::lock_guard<std::mutex> hold(blocked->lock);
    blocked->finished.fetch_add(1);
}

TEST(Timer, KillingWhileHoldingTheLockACallbackWaitsForDoesNotDeadlock) {
    Blocked blocked;
    uint32_t id = 0;
    kelpa::test::RunWithin(5s, "timeKillEvent under the lock", [&] {
        std::lock_guard<std::mutex> held(blocked.lock);
        id = timeSetEvent(5, 1, WaitForLock, reinterpret_cast<uintptr_t>(&blocked), TIME_PERIODIC);
        ASSERT_TRUE(WaitFor([&] { return blocked.waiting.load(); }));
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
        EXPECT_EQ(blocked.finished.load(), 0);
    });
    kelpa::test::RunWithin(5s, "joining the killed timer", [] { timeJoinKilledEvents(); });
    // The callback in progress ran to its end; no other one started after the kill.
    EXPECT_EQ(blocked.finished.load(), 1);
}

}  // namespace
