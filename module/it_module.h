// IT files, played by the same engine as S3M: the loader reads the song header, the
// channel pans, the orders, the sample headers and the pattern positions, and the row
// decoder turns packed IT rows into cells in the S3M encoding.
#pragma once

#include "module/module.h"

class ByteReader;

class CITModule : public CModule {
public:
    CITModule();

    Status CheckFormat() override;
    Status Start() override;
    void SkipRows(uint8_t** cursor, uint8_t rows) override;
    void DecodeRow(PatternCell* cells, uint8_t** cursor) override;
    const char* Title() override;

private:
    void ReadSamples(ByteReader& file, size_t offsetTable, uint32_t count);
    void ReadPatterns(const ByteReader& file, size_t offsetTable, uint32_t count);
    // One past the last packed byte of the pattern that `cursor` lies in.
    const uint8_t* PackedEnd(const uint8_t* cursor) const;

    // Where each pattern's packed rows end (the packed length of its header, cut at the
    // image's end); the decoder never reads on into the bytes that follow a pattern.
    uint8_t* patternEnd[kMaxPatterns];
};
