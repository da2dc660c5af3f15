#include "platform/player_lock.h"

#include <atomic>

namespace {
std::atomic<std::recursive_mutex*> g_lock{nullptr};
thread_local int t_depth = 0;  // PlayerLockGuard holds on this thread
}  // namespace

void CreatePlayerLock() {
    PlayerLock();
}

void DeletePlayerLock() {
    delete g_lock.exchange(nullptr, std::memory_order_acq_rel);
}

std::recursive_mutex& PlayerLock() {
    std::recursive_mutex* lock = g_lock.load(std::memory_order_acquire);
    if (lock) return *lock;
    // Two threads meeting the lock for the first time agree on one of their two.
    auto* fresh = new std::recursive_mutex;
    if (g_lock.compare_exchange_strong(lock, fresh, std::memory_order_acq_rel)) return *fresh;
    delete fresh;
    return *lock;
}

PlayerLockGuard::PlayerLockGuard() : m_lock(PlayerLock()) {
    ++t_depth;
}

PlayerLockGuard::~PlayerLockGuard() {
    --t_depth;
}

bool PlayerLockHeld() {
    return t_depth > 0;
}
