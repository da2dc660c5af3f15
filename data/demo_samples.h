// The demo song's instruments, synthesised by our own code as 8-bit unsigned samples.
#pragma once

#include "builders/s3m_builder.h"

namespace kelpa::demo {

// Melodic samples hold 64 points per cycle at this rate, so note C-4 sounds at 261.6 Hz.
constexpr uint32_t kToneRate = 16744;
// The plucked string's delay line is 64.5 points long, hence its own rate for the same tuning.
constexpr uint32_t kPluckRate = 16875;
constexpr uint32_t kDrumRate = 22050;

S3MSampleSpec PluckSample();  // a plucked string (Karplus-Strong), decaying
S3MSampleSpec LeadSample();   // a pulse and a slightly detuned saw, looped
S3MSampleSpec ChipSample();   // a soft square, looped, for the arpeggios
S3MSampleSpec BassSample();   // a saw with a falling filter, decaying
S3MSampleSpec KickSample();   // a sine swept down
S3MSampleSpec SnareSample();  // a short tone and band-limited noise
S3MSampleSpec HatSample();    // high-passed noise, very short

}  // namespace kelpa::demo
