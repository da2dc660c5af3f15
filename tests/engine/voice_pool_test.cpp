// The background voice pool: slots taken and given back, and which voice gives way when
// every slot is playing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/voice_pool.h"

namespace {

TEST(VoicePool, TakesFreeSlotsAndGivesThemBack) {
    auto pool = std::make_unique<CVoicePool>();
    EXPECT_EQ(pool->Count(), 0);
    Voice& a = pool->Take(3);
    Voice& b = pool->Take(7);
    EXPECT_EQ(&a, &pool->voices[0]);
    EXPECT_EQ(&b, &pool->voices[1]);
    EXPECT_TRUE(a.active && b.active);
    EXPECT_EQ(a.channel, 3);
    EXPECT_EQ(b.channel, 7);
    EXPECT_EQ(pool->Count(), 2);

    pool->Release(a);
    EXPECT_FALSE(a.active);
    EXPECT_EQ(pool->Count(), 1);
    pool->Release(a);  // a second release changes nothing
    EXPECT_EQ(pool->Count(), 1);

    // The freed slot is the next one taken, cleared of what the last voice left in it.
    b.sound.fade = 500;
    a.sound.fade = 77;
    Voice& c = pool->Take(9);
    EXPECT_EQ(&c, &pool->voices[0]);
    EXPECT_EQ(c.sound.fade, 0);
    EXPECT_EQ(c.channel, 9);
    EXPECT_EQ(b.sound.fade, 500);
    EXPECT_EQ(pool->Count(), 2);

    pool->Clear();
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_FALSE(pool->voices[1].active);
}

// With every slot playing, the quietest voice is cut for the new one; of equally quiet
// voices the first slot's.
TEST(VoicePool, FullPoolStealsTheQuietestVoice) {
    auto pool = std::make_unique<CVoicePool>();
    for (int i = 0; i < kBackgroundVoices; ++i) {
        Voice& v = pool->Take(static_cast<uint8_t>(i % 64));
        v.sound.loudness = static_cast<uint16_t>(1000 + i);
    }
    EXPECT_EQ(pool->Count(), kBackgroundVoices);
    pool->voices[200].sound.loudness = 5;
    pool->voices[100].sound.loudness = 5;
    pool->voices[150].sound.loudness = 9;

    Voice& stolen = pool->Take(42);
    EXPECT_EQ(&stolen, &pool->voices[100]);
    EXPECT_EQ(stolen.channel, 42);
    EXPECT_EQ(stolen.sound.loudness, 0);
    EXPECT_EQ(pool->Count(), kBackgroundVoices);

    // The new voice is silent until the engine hears it, so it would go first now: the
    // engine sets its loudness before the next note comes.
    stolen.sound.loudness = 2000;
    EXPECT_EQ(&pool->Take(1), &pool->voices[200]);
    pool->voices[200].sound.loudness = 2000;
    EXPECT_EQ(&pool->Take(1), &pool->voices[150]);

    // A slot given back is used before anything is stolen again.
    pool->Release(pool->voices[17]);
    EXPECT_EQ(&pool->Take(5), &pool->voices[17]);
    EXPECT_EQ(pool->Count(), kBackgroundVoices);
}

}  // namespace
