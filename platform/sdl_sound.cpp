// The SDL2 sound backend: the ring's bytes belong to the buffer, and SDL's audio
// callback plays them from the play position onward, moving the position on as it
// copies. The position is the write cursor: everything before it has gone to the
// device, everything from it on may be written. A stopped buffer makes the callback
// output silence and hold the position. This is the only source that includes SDL.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/sound_backends.h"

namespace {

// The primary buffer's size is ours to choose: 32 KB keeps the driver's half ring
// ahead (about 93 ms) short. SDL asks for one block (1024 frames, 4 KB) at a time, so
// that the position moves once per block the driver renders and SDL's thread wakes
// no more often than the driver's.
constexpr uint32_t kPrimaryBytes = 32 * 1024;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
constexpr Uint16 kCallbackFrames = 1024;

bool Playable(const PcmFormat& format) {
    return format.formatTag == WAVE_FORMAT_PCM && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSec >= 1000 &&
           format.samplesPerSec <= 192000;
}

class SdlBuffer final : public ISoundBuffer {
public:
    SdlBuffer(uint32_t bytes, const PcmFormat& format, uint32_t flags)
        : m_bytes(bytes), m_flags(flags), m_format(format) {}
    ~SdlBuffer() { Close(); }

    bool Allocate() {
        m_ring.reset(new (std::nothrow) uint8_t[m_bytes]);
        if (m_ring) std::memset(m_ring.get(), m_format.bitsPerSample == 8 ? 0x80 : 0, m_bytes);
        return m_ring != nullptr;
    }

    // Opens the default output device for the buffer's format, running at once: a
    // stopped buffer is heard as silence.
    bool Open() {
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = static_cast<int>(m_format.samplesPerSec);
        want.format = m_format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(m_format.channels);
        want.samples = kCallbackFrames;
        want.callback = &SdlBuffer::Callback;
        want.userdata = this;
        SDL_AudioSpec have;
        m_silence = m_format.bitsPerSample == 8 ? 0x80 : 0;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            SetSoundFailureReason(SDL_GetError());
            return false;
        }
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void Close() {
        if (m_device != 0) SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }

    SoundResult GetCaps(BufferCaps* caps) override {
        if (caps == nullptr || caps->size == 0) return DSERR_INVALIDPARAM;
        caps->flags = m_flags;
        caps->bufferBytes = m_bytes;
        return DS_OK;
    }

    SoundResult SetFormat(const PcmFormat* format) override {
        if (format == nullptr || !(m_flags & DSBCAPS_PRIMARYBUFFER) || !Playable(*format))
            return DSERR_INVALIDPARAM;
        if (std::memcmp(format, &m_format, sizeof m_format) == 0) return DS_OK;
        Close();
        m_format = *format;
        return Open() ? DS_OK : DSERR_BUFFERLOST;
    }

    SoundResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1, void** region2,
                     uint32_t* length2, uint32_t) override {
        if (region1 == nullptr || length1 == nullptr || offset >= m_bytes || bytes == 0 || bytes > m_bytes ||
            m_locked)
            return DSERR_INVALIDPARAM;
        uint32_t first = std::min(bytes, m_bytes - offset);
        if (first < bytes && (region2 == nullptr || length2 == nullptr)) return DSERR_INVALIDPARAM;
        if (Lost()) return DSERR_BUFFERLOST;
        // Held until Unlock, so that the callback never copies bytes being written.
        SDL_LockAudioDevice(m_device);
        m_locked = true;
        *region1 = m_ring.get() + offset;
        *length1 = first;
        if (region2) *region2 = first < bytes ? m_ring.get() : nullptr;
        if (length2) *length2 = bytes - first;
        return DS_OK;
    }

    SoundResult Unlock(void*, uint32_t, void*, uint32_t) override {
        if (!m_locked) return DSERR_INVALIDPARAM;
        m_locked = false;
        SDL_UnlockAudioDevice(m_device);
        return DS_OK;
    }

    // Opens the default device again; the buffer keeps playing or stopped as it was.
    SoundResult Restore() override {
        if (m_locked) return DSERR_INVALIDPARAM;
        Close();
        return Open() ? DS_OK : DSERR_BUFFERLOST;
    }

    SoundResult Play(uint32_t, uint32_t, uint32_t flags) override {
        if (flags != DSBPLAY_LOOPING) return DSERR_INVALIDPARAM;
        if (Lost()) return DSERR_BUFFERLOST;
        m_playing.store(true, std::memory_order_release);
        return DS_OK;
    }

    SoundResult Stop() override {
        m_playing.store(false, std::memory_order_release);
        return DS_OK;
    }

    SoundResult GetStatus(uint32_t* status) override {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        *status = (m_playing.load(std::memory_order_acquire) ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0) |
                  (Lost() ? DSBSTATUS_BUFFERLOST : 0);
        return DS_OK;
    }

    SoundResult GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) override {
        uint32_t position = m_position.load(std::memory_order_acquire);
        if (playCursor) *playCursor = position;
        if (writeCursor) *writeCursor = position;
        return DS_OK;
    }

private:
    // A removed device is reported stopped and stays so; the callback may go on being
    // called, so that is no sign.
    bool Lost() const { return m_device == 0 || SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED; }

    static void SDLCALL Callback(void* user, Uint8* stream, int length) {
        static_cast<SdlBuffer*>(user)->Consume(stream, static_cast<uint32_t>(length));
    }

    // Runs on SDL's audio thread: no lock of ours, no allocation.
    void Consume(uint8_t* out, uint32_t length) {
        if (!m_playing.load(std::memory_order_acquire)) {
            std::memset(out, m_silence, length);
            return;
        }
        uint32_t position = m_position.load(std::memory_order_relaxed);
        while (length > 0) {
            uint32_t count = std::min(length, m_bytes - position);
            std::memcpy(out, m_ring.get() + position, count);
            out += count;
            length -= count;
            position += count;
            if (position == m_bytes) position = 0;
        }
        m_position.store(position, std::memory_order_release);
    }

    const uint32_t m_bytes;
    const uint32_t m_flags;
    PcmFormat m_format;
    std::unique_ptr<uint8_t[]> m_ring;
    SDL_AudioDeviceID m_device = 0;
    uint8_t m_silence = 0;
    bool m_locked = false;
    std::atomic<bool> m_playing{false};
    std::atomic<uint32_t> m_position{0};
};

class SdlDevice final : public ISoundDevice {
public:
    SoundResult SetCooperativeLevel(void*, uint32_t level) override {
        // Linux sound servers share the device with everyone: every level is granted.
        return level >= 1 && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
    }

    SoundResult GetCaps(DeviceCaps* caps) override {
        if (caps == nullptr || caps->size == 0) return DSERR_INVALIDPARAM;
        caps->flags = 0;
        return DS_OK;
    }

    SoundResult CreateSoundBuffer(const BufferDesc* desc, ISoundBuffer** buffer, void*) override {
        if (desc == nullptr || buffer == nullptr || desc->size != kBufferDescSize) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        bool primary = (desc->flags & DSBCAPS_PRIMARYBUFFER) != 0;
        if (!primary && (desc->format == nullptr || !Playable(*desc->format) || desc->bufferBytes < 4 ||
                         desc->bufferBytes > kMaxBufferBytes))
            return DSERR_INVALIDPARAM;
        auto created = std::make_unique<SdlBuffer>(primary ? kPrimaryBytes : desc->bufferBytes,
                                                   primary ? MakePcmFormat(44100, 16, 2) : *desc->format, desc->flags);
        if (!created->Allocate()) return DSERR_GENERIC;
        if (!created->Open()) return DSERR_NODRIVER;
        m_buffers.push_back(std::move(created));
        *buffer = m_buffers.back().get();
        return DS_OK;
    }

    uint32_t Release() override {
        m_buffers.clear();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        delete this;
        return 0;
    }

private:
    std::vector<std::unique_ptr<SdlBuffer>> m_buffers;
};

}  // namespace

SoundResult SdlSoundCreate(ISoundDevice** device) {
    // SDL's audio start would otherwise take over SIGINT and SIGTERM and leave the program
    // running when the terminal or the session asks it to end.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SetSoundFailureReason(SDL_GetError());
        return DSERR_NODRIVER;
    }
    *device = new SdlDevice;
    return DS_OK;
}
