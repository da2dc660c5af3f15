// Channel volume arithmetic of the slides and the retrigger, on the 8-bit volume.
#pragma once

#include <cstdint>

// A volume that reaches 64 or more becomes 63.
inline uint8_t CeilingVolume(unsigned volume) {
    return volume >= 64 ? 63 : static_cast<uint8_t>(volume);
}

inline uint8_t RaiseVolume(uint8_t volume, uint8_t by) {
    return CeilingVolume(unsigned{volume} + by);
}

// A decrease whose 8-bit result is 128 or more (below 0) gives 0.
inline uint8_t LowerVolume(uint8_t volume, uint8_t by) {
    const uint8_t lowered = static_cast<uint8_t>(volume - by);
    return lowered >= 128 ? 0 : lowered;
}

// The retrigger volume table: the new volume for row x (0..15) of a retrigger parameter.
uint8_t RetriggeredVolume(uint8_t volume, uint8_t x);
