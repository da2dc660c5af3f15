// Integer sound synthesis for the demo song's samples. Everything is integer
// arithmetic with a fixed-seed noise source, so the generated file is the same
// byte for byte on every machine and with every compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelpa::demo {

// Signed points at full scale -32768..32767 (wider while being built).
using Wave = std::vector<int32_t>;

// A xorshift noise source with a fixed start.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1) {}
    // Uniform in -32768..32767.
    int32_t Next();

private:
    uint32_t m_state;
};

// One cycle of a sine-like wave made of two parabolas; `phase` runs 0..2^32 per cycle.
int32_t ParabolicSine(uint32_t phase);
// A sawtooth rising from -32768 to 32767 over the cycle.
int32_t Saw(uint32_t phase);
// A pulse wave: +32767 for the first `duty` / 256 of the cycle, -32768 after.
int32_t Pulse(uint32_t phase, uint32_t duty);

// The phase step per point for `cyclesTimes256` / 256 cycles over `points` points.
uint32_t PhaseStep(uint64_t cyclesTimes256, uint64_t points);

// A one-pole low-pass with coefficient `coefficient` / 65536 (larger is brighter).
class OnePole {
public:
    int32_t Process(int32_t x, int32_t coefficient);
    int32_t Value() const { return m_y; }

private:
    int32_t m_y = 0;
};

// An envelope that falls exponentially from 65536 towards 0 by 1/2^shift per point.
class Decay {
public:
    explicit Decay(int shift) : m_shift(shift) {}
    // The current level (0..65536), then one step on.
    int32_t Next();

private:
    int m_shift;
    int64_t m_level = int64_t{65536} << 16;
};

// Scales by `level` / 65536.
inline int32_t Scale(int32_t x, int32_t level) { return static_cast<int32_t>((int64_t{x} * level) >> 16); }

// Low-passes a looped wave in its steady state: the filter runs over the loop
// once to settle, so the loop's end joins its start without a step.
Wave LowpassLoop(const Wave& wave, int32_t coefficient);
// Ramps the last `points` points linearly down to silence.
void FadeOut(Wave& wave, size_t points);
// Unsigned 8-bit PCM (128 is silence), rounded and limited.
std::vector<uint8_t> ToPcm8(const Wave& wave);

}  // namespace kelpa::demo
