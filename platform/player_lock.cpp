#include "platform/player_lock.h"

#include <memory>

namespace {
std::unique_ptr<std::recursive_mutex> g_lock;
}  // namespace

void CreatePlayerLock() {
    if (!g_lock) g_lock = std::make_unique<std::recursive_mutex>();
}

void DeletePlayerLock() {
    g_lock.reset();
}

std::recursive_mutex& PlayerLock() {
    // Tools and tests that never went through start-up still get a lock.
    CreatePlayerLock();
    return *g_lock;
}
