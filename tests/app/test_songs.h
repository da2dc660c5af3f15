// Small S3M songs written to a temporary folder for the shell's tests.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace kelpa::test {

// A song of `channels` channels (the first `muted` of them switched off in the header)
// and `orders` orders (no end marker), each playing one pattern with a note on every channel.
std::string WriteSong(const TempDir& dir, const std::string& name, int channels = 4, int orders = 3,
                      int muted = 0);

}  // namespace kelpa::test
