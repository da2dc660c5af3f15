// The player lock: the one process-wide re-entrant lock around every access to
// modules, play states, mixers, the shared mixing blocks, the active song and the
// sound-buffer pointer.
#pragma once

#include <mutex>

void CreatePlayerLock();
void DeletePlayerLock();
std::recursive_mutex& PlayerLock();

// Holds the player lock for a scope.
class PlayerLockGuard {
public:
    PlayerLockGuard() : m_lock(PlayerLock()) {}

private:
    std::lock_guard<std::recursive_mutex> m_lock;
};
