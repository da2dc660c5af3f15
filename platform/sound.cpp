#include "platform/sound.h"

#include <atomic>

#include "platform/sound_backends.h"

namespace {
std::atomic<SoundBackend> g_backend{SoundBackend::Sdl};
}  // namespace

void SelectSoundBackend(SoundBackend backend) {
    g_backend.store(backend);
}

SoundResult SoundCreate(ISoundDevice** device) {
    if (device == nullptr) return DSERR_INVALIDPARAM;
    *device = nullptr;
    return g_backend.load() == SoundBackend::Memory ? MemorySoundCreate(device) : SdlSoundCreate(device);
}
