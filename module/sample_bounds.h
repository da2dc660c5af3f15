// Keeps a freshly read sample inside its file image. Every loader calls it once the
// sample's fields are in bytes, so that the mixer can rely on these invariants:
// data + length lies inside the image; a sample with data has length >= 1; a loop
// and a sustain loop lie inside the sample (loopStart + loopLength <= length); and for
// a 16-bit sample lengths and loop points are even.
#pragma once

#include <cstddef>

#include "module/sample.h"

// Turns a 16-bit sample's length and loop from sample points into bytes, as the engine
// counts them (values too large to double become the largest, which FitSampleToImage cuts).
void SixteenBitPointsToBytes(CSample& sample);

// `available` is the number of image bytes from sample.data to the image's end.
void FitSampleToImage(CSample& sample, size_t available);
