// Linear slides: IT songs with the linear-slides flag move pitches in 1/64 semitones
// (768 steps to the octave) instead of in period units.
#pragma once

#include <cstdint>

// The period `units` steps higher (units > 0) or lower in pitch; `fraction` carries the
// 1/65536ths of a period unit that the integer period cannot hold from slide to slide.
// The result stays in 1..kMaxLinearPeriod; a period of 0 (no pitch) stays 0.
uint32_t LinearSlide(uint32_t period, uint16_t& fraction, int units);

constexpr uint32_t kMaxLinearPeriod = 0xFFFF;

// The note index that plays a sample at its middle-C rate.
constexpr int kMiddleNote = 48;

// The period of the note `semitones` above the middle note of a sample of `middleCRate` Hz,
// its 1/65536ths in `fraction`: kPeriodClock / (middleCRate x 2^(semitones / 12)), within
// 1..kMaxLinearPeriod; 0 for a rate of 0.
uint32_t NoteFinePeriod(uint32_t middleCRate, int semitones, uint16_t& fraction);
