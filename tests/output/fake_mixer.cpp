// Stands in for the mixer until it lands: each mixer renders blocks whose bytes all
// hold the number of the block (1, 2, 3, ...), so a test sees which block went where.
#include <cstring>
#include <map>

#include "mixer/mix_buffers.h"
#include "mixer/mixer.h"

int32_t* g_pMixBuffer = nullptr;
uint8_t* g_pOutputBlock = nullptr;
uint8_t* g_pClipTable = nullptr;
int8_t (*g_pVolumeTable)[256] = nullptr;
int8_t (*g_pPanTable)[256][2] = nullptr;
uint32_t g_nMixerCount = 0;
uint32_t g_nStreamCount = 0;
uint32_t g_nStreamHighWater = 0;

namespace {
uint8_t g_block[kOutputBlockBytes];
std::map<const CMixer*, uint8_t> g_rendered;
}  // namespace

void ClearOutputBlock() {
    if (g_pOutputBlock) std::memset(g_pOutputBlock, 0, kOutputBlockBytes);
}

CMixer::CMixer() : lastStatus(0), module(nullptr), firstStream(nullptr), currentStream(nullptr), lastStream(nullptr) {
    ++g_nMixerCount;
}

CMixer::~CMixer() {
    g_rendered.erase(this);
    if (--g_nMixerCount == 0) g_pOutputBlock = nullptr;
}

Status CMixer::StartPlayState(uint8_t order, uint8_t row, uint32_t, uint8_t stereo, uint8_t, uint8_t loop,
                              uint8_t newStream, uint32_t* idOut) {
    if (!module) return ERR_NO_MODULE;
    if (module->InitPlayState(order, row, stereo, loop, newStream, idOut, nullptr) != 0) return ERR_PLAY_STATE_FAILED;
    g_pOutputBlock = g_block;
    return 0;
}

Status CMixer::RenderBlock() {
    if (!module) return ERR_NO_MODULE;
    std::memset(g_pOutputBlock, ++g_rendered[this], kOutputBlockBytes);
    return 0;
}
