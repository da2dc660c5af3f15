#include "engine/linear_pitch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/periods.h"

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

uint32_t NoteFinePeriod(uint32_t middleCRate, int semitones, uint16_t& fraction) {
    fraction = 0;
    if (middleCRate == 0) return 0;
    // Whole octaves below or above, and the semitones left within the octave.
    int octaves = semitones >= 0 ? semitones / 12 : -((11 - semitones) / 12);
    const int within = semitones - octaves * 12;
    // The clock in 1/65536ths over the rate x 2^(within / 12) in 16.16: at most 2^56 / 2^16.
    uint64_t fine = (uint64_t{kPeriodClock} << 32) / (uint64_t{middleCRate} * OctaveTable()[within * 64]);
    constexpr uint64_t kLowest = uint64_t{1} << 16, kHighest = (uint64_t{kMaxLinearPeriod} << 16) | 0xFFFF;
    for (; octaves > 0 && fine >= kLowest; --octaves) fine >>= 1;
    for (; octaves < 0 && fine <= kHighest; ++octaves) fine <<= 1;
    fine = std::clamp(fine, kLowest, kHighest);
    fraction = static_cast<uint16_t>(fine & 0xFFFF);
    return static_cast<uint32_t>(fine >> 16);
}
