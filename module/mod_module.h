// 31-sample MOD files: Amiga periods and MOD effects, converted cell by cell while playing.
#pragma once

#include "module/module.h"

class CModModule : public CModule {
public:
    const char* DefaultExtension() override;
    Status CheckFormat() override;
    Status Start() override;
    void SkipRows(uint8_t** cursor, uint8_t rows) override;
    void DecodeRow(PatternCell* cells, uint8_t** cursor) override;
    const char* Title() override;

    uint32_t patternBytes = 0;  // one stored pattern: channelCount x 64 rows x 4 bytes
};
