#include "data/synth.h"

#include <algorithm>

namespace kelpa::demo {

int32_t Noise::Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<int32_t>(m_state >> 16) - 32768;
}

int32_t ParabolicSine(uint32_t phase) {
    const int32_t x = static_cast<int32_t>((phase >> 16) & 0x7FFF);  // position in the half cycle
    const int32_t y = static_cast<int32_t>((int64_t{x} * (32768 - x)) >> 13);
    const int32_t half = std::min(y, 32767);
    return (phase & 0x80000000u) ? -half : half;
}

int32_t Saw(uint32_t phase) {
    return static_cast<int32_t>(phase >> 16) - 32768;
}

int32_t Pulse(uint32_t phase, uint32_t duty) {
    return (phase >> 24) < duty ? 32767 : -32768;
}

uint32_t PhaseStep(uint64_t cyclesTimes256, uint64_t points) {
    return static_cast<uint32_t>((cyclesTimes256 << 24) / points);
}

int32_t OnePole::Process(int32_t x, int32_t coefficient) {
    m_y += static_cast<int32_t>((int64_t{x - m_y} * coefficient) >> 16);
    return m_y;
}

int32_t Decay::Next() {
    const int32_t level = static_cast<int32_t>(m_level >> 16);
    m_level -= m_level >> m_shift;
    return level;
}

Wave LowpassLoop(const Wave& wave, int32_t coefficient) {
    OnePole filter;
    for (int32_t x : wave) filter.Process(x, coefficient);
    Wave out(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) out[i] = filter.Process(wave[i], coefficient);
    return out;
}

void FadeOut(Wave& wave, size_t points) {
    points = std::min(points, wave.size());
    const size_t start = wave.size() - points;
    for (size_t i = 0; i < points; ++i) {
        wave[start + i] = static_cast<int32_t>(int64_t{wave[start + i]} * static_cast<int64_t>(points - 1 - i) /
                                               static_cast<int64_t>(points));
    }
}

std::vector<uint8_t> ToPcm8(const Wave& wave) {
    std::vector<uint8_t> pcm(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) {
        const int32_t value = (wave[i] + 128) >> 8;  // arithmetic shift: rounds to nearest
        pcm[i] = static_cast<uint8_t>(std::clamp(value, -128, 127) + 128);
    }
    return pcm;
}

}  // namespace kelpa::demo
