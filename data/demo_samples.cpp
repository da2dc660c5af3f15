#include "data/demo_samples.h"

#include <cstdint>

#include "data/synth.h"

namespace kelpa::demo {

namespace {

constexpr uint32_t kCyclePoints = 64;

S3MSampleSpec Finish(const Wave& wave, uint32_t rate, uint8_t volume, const char* name) {
    return Sample8(static_cast<uint32_t>(wave.size()), ToPcm8(wave)).Rate(rate).Volume(volume).Name(name);
}

S3MSampleSpec FinishLooped(const Wave& wave, uint32_t rate, uint8_t volume, const char* name) {
    return Finish(wave, rate, volume, name).Loop(0, static_cast<uint32_t>(wave.size()));
}

// A loop must not carry a constant offset: it would click wherever the note starts or stops.
void RemoveDc(Wave& wave) {
    int64_t sum = 0;
    for (int32_t x : wave) sum += x;
    const int32_t mean = static_cast<int32_t>(sum / static_cast<int64_t>(wave.size()));
    for (int32_t& x : wave) x -= mean;
}

}  // namespace

S3MSampleSpec PluckSample() {
    constexpr size_t kLine = 64;
    Noise noise(0x4B454C50);
    int32_t line[kLine];
    int32_t previous = 0;
    int64_t sum = 0;
    for (int32_t& point : line) {
        const int32_t n = noise.Next();
        point = (n + previous) / 2;  // a softer burst: fewer of the highest partials
        previous = n;
        sum += point;
    }
    for (int32_t& point : line) point -= static_cast<int32_t>(sum / static_cast<int64_t>(kLine));

    Wave wave(20000);
    size_t k = 0;
    for (int32_t& out : wave) {
        out = line[k];
        const size_t k1 = (k + 1) % kLine;
        line[k] = static_cast<int32_t>((int64_t{line[k]} + line[k1]) * 32764 >> 16);
        k = k1;
    }
    FadeOut(wave, 3000);
    return Finish(wave, kPluckRate, 48, "pluck");
}

S3MSampleSpec LeadSample() {
    // 128 cycles of the pulse against 129 of the saw: a slow beat that widens the tone.
    constexpr uint32_t kPoints = 128 * kCyclePoints;
    Wave wave(kPoints);
    const uint32_t pulseStep = PhaseStep(128 * 256, kPoints);
    const uint32_t sawStep = PhaseStep(129 * 256, kPoints);
    uint32_t pulsePhase = 0, sawPhase = 0;
    for (int32_t& out : wave) {
        out = (Pulse(pulsePhase, 64) * 2 + Saw(sawPhase) * 2) / 5;
        pulsePhase += pulseStep;
        sawPhase += sawStep;
    }
    RemoveDc(wave);
    return FinishLooped(LowpassLoop(wave, 24000), kToneRate, 44, "lead");
}

S3MSampleSpec ChipSample() {
    Wave wave(16 * kCyclePoints);
    const uint32_t step = PhaseStep(16 * 256, wave.size());
    uint32_t phase = 0;
    for (int32_t& out : wave) {
        out = Pulse(phase, 128) * 7 / 10;
        phase += step;
    }
    RemoveDc(wave);
    return FinishLooped(LowpassLoop(wave, 30000), kToneRate, 24, "chip");
}

S3MSampleSpec BassSample() {
    Wave wave(kToneRate);
    const uint32_t sawStep = PhaseStep(256, kCyclePoints);
    const uint32_t subStep = sawStep / 2;
    uint32_t sawPhase = 0, subPhase = 0;
    OnePole filter;
    Decay cutoff(11), amplitude(14);
    for (int32_t& out : wave) {
        const int32_t x = Saw(sawPhase) * 3 / 5 + Pulse(subPhase, 128) * 2 / 5;
        const int32_t coefficient = 2500 + Scale(40000, cutoff.Next());
        out = Scale(filter.Process(x, coefficient), amplitude.Next());
        sawPhase += sawStep;
        subPhase += subStep;
    }
    FadeOut(wave, 2000);
    return Finish(wave, kToneRate, 50, "bass");
}

S3MSampleSpec KickSample() {
    Wave wave(kDrumRate * 2 / 5);
    Noise noise(0x4B49434B);
    Decay pitch(9), amplitude(12), click(4);
    uint32_t phase = 0;
    for (int32_t& out : wave) {
        // 48 Hz plus up to 120 Hz more at the start, as a frequency in 1/65536 Hz.
        const uint64_t frequency = uint64_t{48} * 65536 + uint64_t{120} * static_cast<uint64_t>(pitch.Next());
        out = Scale(ParabolicSine(phase), amplitude.Next()) * 9 / 10 + Scale(noise.Next(), click.Next()) / 3;
        phase += static_cast<uint32_t>((frequency << 16) / kDrumRate);
    }
    FadeOut(wave, 800);
    return Finish(wave, kDrumRate, 60, "kick");
}

S3MSampleSpec SnareSample() {
    Wave wave(kDrumRate * 3 / 10);
    Noise noise(0x534E4152);
    Decay tone(9), rattle(11);
    OnePole bright, dark;
    const uint32_t step = static_cast<uint32_t>((uint64_t{185} << 32) / kDrumRate);
    uint32_t phase = 0;
    for (int32_t& out : wave) {
        const int32_t n = bright.Process(noise.Next(), 30000);
        const int32_t band = n - dark.Process(n, 3000);
        out = Scale(ParabolicSine(phase), tone.Next()) / 2 + Scale(band, rattle.Next()) * 4 / 5;
        phase += step;
    }
    FadeOut(wave, 600);
    return Finish(wave, kDrumRate, 48, "snare");
}

S3MSampleSpec HatSample() {
    Wave wave(kDrumRate * 12 / 100);
    Noise noise(0x48415421);
    Decay amplitude(9);
    OnePole low;
    for (int32_t& out : wave) {
        const int32_t n = noise.Next();
        out = Scale(n - low.Process(n, 20000), amplitude.Next()) * 7 / 10;
    }
    FadeOut(wave, 300);
    return Finish(wave, kDrumRate, 32, "hat");
}

}  // namespace kelpa::demo
