#include "platform/sound.h"

#include <atomic>
#include <cstdio>

#include "platform/sound_backends.h"

namespace {
std::atomic<SoundDeviceFactory> g_factory{nullptr};
// Per thread, as a backend's own error text is; fixed in size, so that keeping it
// allocates nothing even on the timer's thread.
thread_local char g_failureReason[256] = "";
}  // namespace

void SelectSoundBackend(SoundDeviceFactory factory) {
    g_factory.store(factory);
}

PcmFormat MakePcmFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
    PcmFormat format;
    format.formatTag = WAVE_FORMAT_PCM;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<uint16_t>(bits / 8 * channels);
    format.avgBytesPerSec = format.blockAlign * rate;
    format.extraSize = 0;
    return format;
}

SoundResult SoundCreate(ISoundDevice** device) {
    if (device == nullptr) return DSERR_INVALIDPARAM;
    *device = nullptr;
    const SoundDeviceFactory factory = g_factory.load();
    return factory ? factory(device) : SdlSoundCreate(device);
}

void SetSoundFailureReason(const char* reason) {
    std::snprintf(g_failureReason, sizeof g_failureReason, "%s", reason ? reason : "");
}

const char* SoundFailureReason() {
    return g_failureReason;
}
