#include "platform/player_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(PlayerLock, IsReentrantAndKnowsWhetherThisThreadHoldsIt) {
    EXPECT_FALSE(PlayerLockHeld());
    {
        PlayerLockGuard outer;
        PlayerLockGuard inner;
        EXPECT_TRUE(PlayerLockHeld());
        bool heldElsewhere = true;
        bool lockedElsewhere = true;
        std::thread other([&] {
            heldElsewhere = PlayerLockHeld();
            lockedElsewhere = PlayerLock().try_lock();
            if (lockedElsewhere) PlayerLock().unlock();
        });
        other.join();
        EXPECT_FALSE(heldElsewhere);
        EXPECT_FALSE(lockedElsewhere);
    }
    EXPECT_FALSE(PlayerLockHeld());
}

TEST(PlayerLock, ThreadsMeetingItFirstAgreeOnOneLock) {
    for (int round = 0; round < 20; ++round) {
        DeletePlayerLock();
        std::atomic<bool> go{false};
        std::vector<std::recursive_mutex*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i) {
            threads.emplace_back([&, i] {
                while (!go.load()) std::this_thread::yield();
                seen[i] = &PlayerLock();
            });
        }
        go.store(true);
        for (auto& thread : threads) thread.join();
        for (auto* lock : seen) ASSERT_EQ(lock, seen[0]);
    }
    CreatePlayerLock();
}

}  // namespace
