#include "platform/sound.h"

#include <atomic>

#include "platform/sound_backends.h"

namespace {
std::atomic<SoundBackend> g_backend{SoundBackend::Sdl};
}  // namespace

void SelectSoundBackend(SoundBackend backend) {
    g_backend.store(backend);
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
    return g_backend.load() == SoundBackend::Memory ? MemorySoundCreate(device) : SdlSoundCreate(device);
}
