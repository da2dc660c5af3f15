// The period table shared by the sequencer, the effects and the MOD decoder:
// 120 periods indexed by note index = octave x 12 + semitone.
#pragma once

#include <cstdint>

constexpr int kPeriodCount = 120;
extern const uint32_t kPeriodTable[kPeriodCount];
