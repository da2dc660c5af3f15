// Reads one IT instrument record into an Instrument, in either of the two layouts IT
// has written: the old one (files made for versions below 2.00) and the later one.
#pragma once

#include <cstddef>

#include "module/instrument.h"

class ByteReader;

// The record at `record`; parts that lie outside the image read as zeros. Files whose
// compatible version is below 0x200 hold the old layout.
void ReadITInstrument(const ByteReader& file, size_t record, bool oldLayout, Instrument& out);
