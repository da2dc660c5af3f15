// One channel's entry of one decoded row, in the S3M encoding the whole engine uses.
#pragma once

#include <cstdint>

struct PatternCell {
    uint8_t note;        // 255 none, 254 cut, else octave << 4 | semitone
    uint8_t instrument;  // sample number 1..99; 0 or 255 none
    uint8_t volume;      // 0..64; 255 none
    uint8_t effect;      // 1 (A) .. 26 (Z); 0 or above 26 none
    uint8_t parameter;
};
static_assert(sizeof(PatternCell) == 5, "a cell is five bytes");

constexpr uint8_t kNoteNone = 255;
constexpr uint8_t kNoteCut = 254;
