// Effect command numbers, written as the letters A..Z (1..26).
#pragma once

#include <cstdint>

constexpr uint8_t kCommandCount = 26;

constexpr uint8_t Command(char letter) {
    return static_cast<uint8_t>(letter - 'A' + 1);
}
