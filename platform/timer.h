// A periodic timer: each event runs its callback on a thread of its own, paced by the
// steady clock. Killing an event never waits for a callback in progress, so it may be done
// while holding a lock that the callback is waiting for; the event's thread is joined
// later by timeJoinKilledEvents, which must be called where no such lock is held.
#pragma once

#include <chrono>
#include <cstdint>

constexpr uint32_t TIMERR_NOERROR = 0;
constexpr uint32_t TIMERR_NOCANDO = 97;

constexpr uint32_t TIME_PERIODIC = 1;

using TimerCallback = void (*)(uint32_t id, uint32_t message, uintptr_t user, uintptr_t reserved1,
                               uintptr_t reserved2);

// Raise and lower the timer resolution; calls pair up per period. Linux timers need
// no raising, so these only keep the count. 0 (TIMERR_NOERROR) means success.
uint32_t timeBeginPeriod(uint32_t period);
uint32_t timeEndPeriod(uint32_t period);

// Starts an event that calls `callback` every `delay` ms; only TIME_PERIODIC events
// exist. `resolution` is accepted and not needed. Returns the event's identifier,
// never 0; 0 when the event cannot be started.
uint32_t timeSetEvent(uint32_t delay, uint32_t resolution, TimerCallback callback, uintptr_t user,
                      uint32_t flags);

// Stops the event: no callback starts after this returns. A callback already running
// goes on to its end; this does not wait for it.
uint32_t timeKillEvent(uint32_t id);

// Called from the event's own callback: lets the event sleep through its periods until
// `notBefore`, so that its next call is at the first period that starts at or after it.
// A callback that knows it has nothing to do until then saves the wake-ups; the periods
// stay where they were. TIMERR_NOCANDO for an event that is not running.
uint32_t timeDeferEvent(uint32_t id, std::chrono::steady_clock::time_point notBefore);

// Waits until the threads of every killed event have finished. A callback that
// waits for a lock the caller holds would never finish: call it with no lock held.
// Does nothing for the calling thread's own event, when called from a callback.
void timeJoinKilledEvents();
