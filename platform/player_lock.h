// The player lock: the one process-wide re-entrant lock around every access to
// modules, play states, mixers, the shared mixing blocks, the active song and the
// sound-buffer pointer.
#pragma once

#include <mutex>

void CreatePlayerLock();
// Only once no other thread can reach the lock any more (after the sound has stopped).
void DeletePlayerLock();
// The lock; created on first use when start-up has not created it yet.
std::recursive_mutex& PlayerLock();

// Holds the player lock for a scope. Holding it this way lets PlayerLockHeld tell
// whether the calling thread holds it.
class PlayerLockGuard {
public:
    PlayerLockGuard();
    ~PlayerLockGuard();
    PlayerLockGuard(const PlayerLockGuard&) = delete;
    PlayerLockGuard& operator=(const PlayerLockGuard&) = delete;

private:
    std::lock_guard<std::recursive_mutex> m_lock;
};

// True while the calling thread holds the lock through a PlayerLockGuard.
bool PlayerLockHeld();
