// The process-wide mixing blocks shared by all mixers: the mix buffer, the output
// block the streaming driver copies into the sound buffer, and three lookup tables
// for the 8-bit output path. They exist together or not at all.
#pragma once

#include <cstdint>

#include "module/status.h"

constexpr int kBlockFrames = 1024;
constexpr int kMixBufferValues = 2048;
constexpr int kOutputBlockBytes = 4096;
constexpr int kClipTableSize = 2048;
constexpr int kVolumeRows = 65;                // volumes 0..64
constexpr int kPanRows = 16;                   // pans 0..15
// Rest value of a mix sum on the 8-bit output path: the middle of the clip table.
constexpr int32_t kMixRest8 = 1024;

extern int32_t* g_pMixBuffer;                 // 2048 sums: one per frame (mono) or two (stereo)
extern uint8_t* g_pOutputBlock;               // 4096 bytes in the output device's format
extern uint8_t* g_pClipTable;                 // 2048 entries: 8-bit mix sum -> output byte
extern int8_t (*g_pVolumeTable)[256];         // 65 rows: volume 0..64 x unsigned sample value
extern int8_t (*g_pPanTable)[256][2];         // 16 rows: pan 0..15 x signed value -> left, right

extern uint32_t g_nMixerCount;                // live mixers
extern uint32_t g_nStreamCount;               // streams, as the mixers count them
extern uint32_t g_nStreamHighWater;

// Builds the blocks if they do not exist, then resets the mix buffer and the output
// block for the output width unless two or more streams exist.
Status PrepareBuffers(uint8_t masterVolume, uint8_t sixteenBit);
// Frees the blocks once no mixer is left.
Status FreeBuffers();
// Zeroes the output block when it exists.
void ClearOutputBlock();
