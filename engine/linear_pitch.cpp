#include "engine/linear_pitch.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kStepsPerOctave = 768;

// 2^(n / 768) in 16.16 for one octave, n = 0..767; computed once.
const std::array<uint32_t, kStepsPerOctave>& OctaveTable() {
    static const std::array<uint32_t, kStepsPerOctave> table = [] {
        std::array<uint32_t, kStepsPerOctave> t{};
        for (int n = 0; n < kStepsPerOctave; ++n) {
            t[n] = static_cast<uint32_t>(std::lround(65536.0 * std::exp2(n / double(kStepsPerOctave))));
        }
        return t;
    }();
    return table;
}

}  // namespace

uint32_t LinearSlide(uint32_t period, uint16_t& fraction, int units) {
    if (period == 0) return 0;  // a channel without a pitch keeps none
    // The period with its fraction, in 1/65536ths.
    uint64_t fine = (uint64_t{period} << 16) | fraction;
    const bool up = units > 0;
    int steps = up ? units : -units;
    const std::array<uint32_t, kStepsPerOctave>& table = OctaveTable();
    constexpr uint64_t kLowest = uint64_t{1} << 16, kHighest = uint64_t{kMaxLinearPeriod} << 16;
    // Whole octaves halve or double the period; past the limits more of them change nothing.
    for (; steps >= kStepsPerOctave; steps -= kStepsPerOctave) {
        fine = up ? fine >> 1 : std::min(fine << 1, kHighest);
    }
    // A higher pitch is a shorter period.
    fine = up ? (fine << 16) / table[steps] : (fine * table[steps]) >> 16;
    if (fine < kLowest) fine = kLowest;
    if (fine > kHighest) fine = kHighest;
    fraction = static_cast<uint16_t>(fine & 0xFFFF);
    return static_cast<uint32_t>(fine >> 16);
}
