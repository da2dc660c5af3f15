// The cue points that sound effects start from, and the pseudo-random generator that
// picks them: a 15-bit linear congruential generator that starts from the same state
// in every run, so the sequence of cues repeats from run to run.
#include "output/stream_driver.h"

const Cue kCueTable[kCueCount] = {
    {37, 0}, {37, 32}, {37, 48}, {37, 56}, {38, 0}, {38, 4}, {38, 12},
    {38, 20}, {38, 32}, {38, 50}, {39, 0}, {39, 8}, {39, 20},
};

namespace {
uint32_t g_nRandState = 1;
}  // namespace

int KelpaRand() {
    g_nRandState = g_nRandState * 214013u + 2531011u;
    return static_cast<int>((g_nRandState >> 16) & 0x7FFF);
}
