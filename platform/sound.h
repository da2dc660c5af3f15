// Sound output as the player's sound device sees it: a device that hands out one
// looping ring buffer of PCM frames, with the calls, records, flags and result codes
// below; negative results are failures.
// Backends: SDL2 (the real one, used by default) and an in-memory one for tests.
#pragma once

#include <cstdint>

using SoundResult = int32_t;

constexpr SoundResult SoundCode(uint32_t value) { return static_cast<SoundResult>(value); }
constexpr bool SoundFailed(SoundResult result) { return result < 0; }

constexpr SoundResult DS_OK = 0;
constexpr SoundResult DSERR_GENERIC = SoundCode(0x80004005u);
constexpr SoundResult DSERR_INVALIDPARAM = SoundCode(0x80070057u);
constexpr SoundResult DSERR_NODRIVER = SoundCode(0x88780078u);
constexpr SoundResult DSERR_BUFFERLOST = SoundCode(0x88780096u);

// Cooperative levels.
constexpr uint32_t DSSCL_EXCLUSIVE = 3;
constexpr uint32_t DSSCL_WRITEPRIMARY = 4;

// Device capability flags.
constexpr uint32_t DSCAPS_EMULDRIVER = 0x20;

// Buffer description and capability flags.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t DSBCAPS_STICKYFOCUS = 0x4000;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

// Play flags and buffer status bits.
constexpr uint32_t DSBPLAY_LOOPING = 1;
constexpr uint32_t DSBSTATUS_PLAYING = 1;
constexpr uint32_t DSBSTATUS_BUFFERLOST = 2;
constexpr uint32_t DSBSTATUS_LOOPING = 4;

constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct PcmFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// The PCM format of `channels` channels of `bits`-bit samples at `rate` frames a second.
PcmFormat MakePcmFormat(uint32_t rate, uint16_t bits, uint16_t channels);

struct DeviceCaps {
    uint32_t size = 0;
    uint32_t flags = 0;
};

struct BufferCaps {
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
};

// What a buffer description's size member must hold (the record's size with 32-bit
// pointers); backends refuse a description with any other.
constexpr uint32_t kBufferDescSize = 36;

struct BufferDesc {
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;  // 0 for the primary buffer: the backend decides
    uint32_t reserved = 0;
    const PcmFormat* format = nullptr;
    uint8_t algorithm3D[16] = {};
};

// One looping ring of PCM bytes. The play position moves on as the device consumes
// the ring; the write cursor is the first byte that may safely be written.
class ISoundBuffer {
public:
    virtual SoundResult GetCaps(BufferCaps* caps) = 0;
    virtual SoundResult SetFormat(const PcmFormat* format) = 0;
    // Up to two regions that together cover `bytes` bytes from `offset`, wrapping at the
    // end of the ring; the second is null with length 0 when the range does not wrap.
    virtual SoundResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1,
                             void** region2, uint32_t* length2, uint32_t flags) = 0;
    virtual SoundResult Unlock(void* region1, uint32_t length1, void* region2, uint32_t length2) = 0;
    // Makes a lost buffer usable again (its contents are undefined afterwards).
    virtual SoundResult Restore() = 0;
    virtual SoundResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    virtual SoundResult Stop() = 0;
    virtual SoundResult GetStatus(uint32_t* status) = 0;
    virtual SoundResult GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) = 0;

protected:
    ~ISoundBuffer() = default;  // buffers end with their device
};

class ISoundDevice {
public:
    virtual SoundResult SetCooperativeLevel(void* window, uint32_t level) = 0;
    virtual SoundResult GetCaps(DeviceCaps* caps) = 0;
    virtual SoundResult CreateSoundBuffer(const BufferDesc* desc, ISoundBuffer** buffer, void* outer) = 0;
    // Ends the device together with every buffer it created.
    virtual uint32_t Release() = 0;

protected:
    ~ISoundDevice() = default;
};

// Opens a backend's default output device, as SoundCreate does.
using SoundDeviceFactory = SoundResult (*)(ISoundDevice** device);

// The backend every later SoundCreate uses, for the whole process. Null, the default, is SDL;
// tests pass a device of their own.
void SelectSoundBackend(SoundDeviceFactory factory);

// Opens the default output device of the selected backend.
SoundResult SoundCreate(ISoundDevice** device);

// The backend's own words for why it last failed to open a device or a buffer on the
// calling thread ("" when it gave none), for a failure report beside the result code.
const char* SoundFailureReason();
