// The demo song: a short original tune in A minor, written as an S3M file image.
#pragma once

#include <cstdint>
#include <vector>

namespace kelpa::demo {

std::vector<uint8_t> MakeDemoSong();

}  // namespace kelpa::demo
