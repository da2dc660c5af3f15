#include "platform/timer.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A callback starts only by moving the event from Idle to Running, and a kill moves
// it to Killed from either; so once the kill is done, no callback can start.
enum EventState : int { kIdle, kRunning, kKilled };

struct TimerEvent {
    uint32_t id = 0;
    std::chrono::milliseconds delay{0};
    TimerCallback callback = nullptr;
    uintptr_t user = 0;

    std::atomic<int> state{kIdle};
    // Steady-clock ticks before which no period is called back (timeDeferEvent).
    std::atomic<Clock::rep> notBefore{0};
    std::mutex wakeMutex;
    std::condition_variable wake;  // cuts the wait short on a kill
    std::thread thread;
};

struct Registry {
    std::mutex mutex;
    uint32_t lastId = 0;
    std::map<uint32_t, std::shared_ptr<TimerEvent>> running;
    std::vector<std::shared_ptr<TimerEvent>> killed;  // threads not yet joined
    std::map<uint32_t, uint32_t> periods;             // period -> begin count

    // Events still running at exit are stopped, so that no thread outlives the process.
    ~Registry();
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

bool Killed(TimerEvent& event) { return event.state.load(std::memory_order_acquire) == kKilled; }

void Kill(TimerEvent& event) {
    {
        std::lock_guard<std::mutex> lock(event.wakeMutex);
        event.state.store(kKilled, std::memory_order_release);
    }
    event.wake.notify_all();
}

Registry::~Registry() {
    for (auto& entry : running) {
        Kill(*entry.second);
        killed.push_back(entry.second);
    }
    for (auto& event : killed) event->thread.join();
}

void RunEvent(const std::shared_ptr<TimerEvent>& event) {
    // Named, so that a look at the process's threads tells the timer from the others.
    pthread_setname_np(pthread_self(), "kelpa-timer");
    Clock::time_point due = Clock::now() + event->delay;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(event->wakeMutex);
            if (event->wake.wait_until(lock, due, [&] { return Killed(*event); })) return;
        }
        int idle = kIdle;
        if (!event->state.compare_exchange_strong(idle, kRunning, std::memory_order_acq_rel)) return;
        event->callback(event->id, 0, event->user, 0, 0);
        int running = kRunning;
        if (!event->state.compare_exchange_strong(running, kIdle, std::memory_order_acq_rel)) return;
        // A late callback does not make the following ones come in a burst.
        due += event->delay;
        Clock::time_point now = Clock::now();
        if (due < now) due = now;
        const Clock::time_point deferred{Clock::duration(event->notBefore.load(std::memory_order_relaxed))};
        if (due < deferred) due += (deferred - due + event->delay - Clock::duration(1)) / event->delay * event->delay;
    }
}

}  // namespace

uint32_t timeBeginPeriod(uint32_t period) {
    if (period == 0) return TIMERR_NOCANDO;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ++registry.periods[period];
    return TIMERR_NOERROR;
}

uint32_t timeEndPeriod(uint32_t period) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.periods.find(period);
    if (it == registry.periods.end()) return TIMERR_NOCANDO;
    if (--it->second == 0) registry.periods.erase(it);
    return TIMERR_NOERROR;
}

uint32_t timeSetEvent(uint32_t delay, uint32_t, TimerCallback callback, uintptr_t user, uint32_t flags) {
    if (delay == 0 || callback == nullptr || flags != TIME_PERIODIC) return 0;
    auto event = std::make_shared<TimerEvent>();
    event->delay = std::chrono::milliseconds(delay);
    event->callback = callback;
    event->user = user;

    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    do {
        ++registry.lastId;
    } while (registry.lastId == 0 || registry.running.count(registry.lastId) != 0);
    event->id = registry.lastId;
    registry.running[event->id] = event;
    event->thread = std::thread(RunEvent, event);
    return event->id;
}

uint32_t timeKillEvent(uint32_t id) {
    std::shared_ptr<TimerEvent> event;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto it = registry.running.find(id);
        if (it == registry.running.end()) return TIMERR_NOCANDO;
        event = it->second;
        registry.running.erase(it);
        registry.killed.push_back(event);
    }
    Kill(*event);
    return TIMERR_NOERROR;
}

uint32_t timeDeferEvent(uint32_t id, Clock::time_point notBefore) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.running.find(id);
    if (it == registry.running.end()) return TIMERR_NOCANDO;
    it->second->notBefore.store(notBefore.time_since_epoch().count(), std::memory_order_relaxed);
    return TIMERR_NOERROR;
}

void timeJoinKilledEvents() {
    std::vector<std::shared_ptr<TimerEvent>> joinable;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        for (auto it = registry.killed.begin(); it != registry.killed.end();) {
            if ((*it)->thread.get_id() == std::this_thread::get_id()) {
                ++it;
            } else {
                joinable.push_back(*it);
                it = registry.killed.erase(it);
            }
        }
    }
    for (auto& event : joinable) event->thread.join();
}
