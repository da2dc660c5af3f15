#include "mixer/mix_buffers.h"

#include <cstring>
#include <new>

int32_t* g_pMixBuffer = nullptr;
uint8_t* g_pOutputBlock = nullptr;
uint8_t* g_pClipTable = nullptr;
int8_t (*g_pVolumeTable)[256] = nullptr;
int8_t (*g_pPanTable)[256][2] = nullptr;

uint32_t g_nMixerCount = 0;
uint32_t g_nStreamCount = 0;
uint32_t g_nStreamHighWater = 0;

namespace {

void ReleaseBlocks() {
    delete[] g_pMixBuffer;
    delete[] g_pOutputBlock;
    delete[] g_pClipTable;
    delete[] g_pVolumeTable;
    delete[] g_pPanTable;
    g_pMixBuffer = nullptr;
    g_pOutputBlock = nullptr;
    g_pClipTable = nullptr;
    g_pVolumeTable = nullptr;
    g_pPanTable = nullptr;
}

// Row v scales an unsigned 8-bit sample value by v / 64, rounding towards minus infinity.
void FillVolumeTable() {
    for (int v = 0; v < kVolumeRows; ++v) {
        for (int j = 0; j < 256; ++j) g_pVolumeTable[v][j] = static_cast<int8_t>((v * (j - 128)) >> 6);
    }
}

// A ramp of c entries from 0 to 255 centred near 1024, 0 below it and 255 above it.
// A louder master volume makes the ramp shorter: more gain, earlier clipping.
// Built once, from the first song's master volume; later songs share it (intended).
void FillClipTable(uint8_t masterVolume) {
    const int mv = masterVolume < 16 ? 16 : masterVolume;
    const int c = 32768 / mv;
    const int a = (kClipTableSize - c) / 2;
    for (int i = 0; i < kClipTableSize; ++i) {
        if (i < a) {
            g_pClipTable[i] = 0;
        } else if (i < a + c) {
            g_pClipTable[i] = static_cast<uint8_t>(256 * (i - a) / c);
        } else {
            g_pClipTable[i] = 255;
        }
    }
}

// Row p splits a signed 8-bit value into (15 - p) / 15 left and p / 15 right,
// truncating towards zero.
// The 16-bit path pans in sixteenths instead (mix_stretch.h): the rules differ (intended).
void FillPanTable() {
    for (int p = 0; p < kPanRows; ++p) {
        for (int m = 0; m < 256; ++m) {
            const int s = m < 128 ? m : m - 256;
            g_pPanTable[p][m][0] = static_cast<int8_t>((15 - p) * s / 15);
            g_pPanTable[p][m][1] = static_cast<int8_t>(p * s / 15);
        }
    }
}

}  // namespace

Status PrepareBuffers(uint8_t masterVolume, uint8_t sixteenBit) {
    if (!g_pMixBuffer) {
        g_pMixBuffer = new (std::nothrow) int32_t[kMixBufferValues];
        g_pOutputBlock = new (std::nothrow) uint8_t[kOutputBlockBytes];
        g_pClipTable = new (std::nothrow) uint8_t[kClipTableSize];
        g_pVolumeTable = new (std::nothrow) int8_t[kVolumeRows][256];
        g_pPanTable = new (std::nothrow) int8_t[kPanRows][256][2];
        if (!g_pMixBuffer || !g_pOutputBlock || !g_pClipTable || !g_pVolumeTable || !g_pPanTable) {
            ReleaseBlocks();
            return ERR_OUT_OF_MEMORY;
        }
        FillVolumeTable();
        FillClipTable(masterVolume);
        FillPanTable();
    }
    // A sound effect joins streams already playing: their pending mix stays.
    if (g_nStreamCount >= 2) return 0;
    if (sixteenBit) {
        std::memset(g_pOutputBlock, 0, kOutputBlockBytes);
        std::memset(g_pMixBuffer, 0, kMixBufferValues * sizeof(int32_t));
    } else {
        std::memset(g_pOutputBlock, 128, kOutputBlockBytes);
        for (int k = 0; k < kMixBufferValues; ++k) g_pMixBuffer[k] = kMixRest8;
    }
    return 0;
}

Status FreeBuffers() {
    if (g_nMixerCount == 0) ReleaseBlocks();
    return 0;
}

void ClearOutputBlock() {
    if (g_pOutputBlock) std::memset(g_pOutputBlock, 0, kOutputBlockBytes);
}
