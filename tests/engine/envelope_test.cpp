// Envelopes tick by tick: values between the nodes, the loop, the sustain loop and what
// a release does to them, and the end of an envelope without a loop.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/envelope.h"

namespace {

Envelope Make(std::initializer_list<EnvelopeNode> nodes) {
    Envelope e{};
    e.enabled = 1;
    for (const EnvelopeNode& node : nodes) e.nodes[e.nodeCount++] = node;
    return e;
}

// The ticks a note walks through, one per tick, releasing it before step `releaseAt`.
std::vector<uint16_t> Walk(const Envelope& e, int steps, int releaseAt = -1, std::vector<int>* endedAt = nullptr) {
    EnvelopePosition p{};
    std::vector<uint16_t> ticks{p.tick};
    for (int i = 0; i < steps; ++i) {
        StepEnvelope(e, p, releaseAt >= 0 && i >= releaseAt);
        ticks.push_back(p.tick);
        if (endedAt && p.ended && endedAt->empty()) endedAt->push_back(i + 1);
    }
    return ticks;
}

TEST(Envelope, ValuesBetweenNodesAreInterpolated) {
    const Envelope e = Make({{0, 64}, {4, 0}, {6, 32}, {6, 10}, {10, 10}});
    struct Case {
        uint16_t tick;
        int32_t value;
    };
    const Case cases[] = {
        {0, 64 * 256}, {1, 48 * 256}, {2, 32 * 256}, {3, 16 * 256}, {4, 0}, {5, 16 * 256},
        // Two nodes on one tick: the later one counts from there on.
        {6, 10 * 256}, {8, 10 * 256}, {10, 10 * 256}, {500, 10 * 256},
    };
    for (const Case& c : cases) EXPECT_EQ(EnvelopeValue(e, c.tick), c.value) << "tick " << c.tick;
    // Uneven steps keep their fractions: a third of the way from 0 to 1.
    EXPECT_EQ(EnvelopeValue(Make({{0, 0}, {3, 1}}), 1), 85);
    EXPECT_EQ(EnvelopeValue(Make({{0, -32}, {2, 32}}), 1), 0);
    // A first node after tick 0 holds its value before it.
    EXPECT_EQ(EnvelopeValue(Make({{5, 20}, {10, 40}}), 2), 20 * 256);
}

TEST(Envelope, WithoutLoopStopsOnTheLastNode) {
    std::vector<int> endedAt;
    const std::vector<uint16_t> ticks = Walk(Make({{0, 64}, {3, 0}}), 5, -1, &endedAt);
    EXPECT_EQ(ticks, (std::vector<uint16_t>{0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(endedAt, std::vector<int>{4});
}

TEST(Envelope, LoopRepeatsBothEndNodesForEver) {
    Envelope e = Make({{0, 64}, {2, 32}, {4, 48}, {8, 0}});
    e.loop = 1;
    e.loopStart = 1;
    e.loopEnd = 2;
    std::vector<int> endedAt;
    EXPECT_EQ(Walk(e, 9, 0, &endedAt), (std::vector<uint16_t>{0, 1, 2, 3, 4, 2, 3, 4, 2, 3}));
    EXPECT_TRUE(endedAt.empty());
}

// The sustain loop holds the note until it is released; then the ordinary loop takes over
// from where the note is, and with no loop the envelope runs on to its end.
TEST(Envelope, SustainLoopHoldsUntilReleased) {
    Envelope e = Make({{0, 0}, {2, 64}, {3, 60}, {5, 40}, {6, 20}, {8, 0}});
    e.sustain = 1;
    e.sustainStart = 1;
    e.sustainEnd = 2;
    EXPECT_EQ(Walk(e, 8), (std::vector<uint16_t>{0, 1, 2, 3, 2, 3, 2, 3, 2}));
    std::vector<int> endedAt;
    EXPECT_EQ(Walk(e, 11, 5, &endedAt), (std::vector<uint16_t>{0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 8}));
    EXPECT_EQ(endedAt, std::vector<int>{11});

    e.loop = 1;
    e.loopStart = 3;
    e.loopEnd = 4;
    EXPECT_EQ(Walk(e, 12, 5), (std::vector<uint16_t>{0, 1, 2, 3, 2, 3, 4, 5, 6, 5, 6, 5, 6}));
    // A single-node sustain point stands still.
    e.sustainStart = e.sustainEnd = 2;
    EXPECT_EQ(Walk(e, 5), (std::vector<uint16_t>{0, 1, 2, 3, 3, 3}));
}

// The values a voice hears through key-off: attack, held sustain, then the release.
TEST(Envelope, ValuesThroughKeyOff) {
    Envelope e = Make({{0, 0}, {2, 64}, {4, 32}, {6, 0}});
    e.sustain = 1;
    e.sustainStart = e.sustainEnd = 1;
    EnvelopePosition p{};
    std::vector<int32_t> heard;
    for (int tick = 0; tick < 9; ++tick) {
        heard.push_back(EnvelopeValue(e, p.tick) / 256);
        StepEnvelope(e, p, tick >= 4);
    }
    EXPECT_EQ(heard, (std::vector<int32_t>{0, 32, 64, 64, 64, 48, 32, 16, 0}));
    EXPECT_TRUE(p.ended);
}

}  // namespace
