// The in-memory sound backend, for tests: a device and one ring buffer that live in
// memory, whose write cursor the test moves by hand and whose calls the test can make
// fail. One process-wide instance holds the backend's state; select the backend with
// SelectSoundBackend(MemorySoundCreate) and configure it before SoundCreate.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "platform/sound.h"

class ISoundDevice;
SoundResult MemorySoundCreate(ISoundDevice** device);  // the factory SelectSoundBackend takes

enum class SoundCall : int {
    Create,
    SetCooperativeLevel,
    GetDeviceCaps,
    CreateSoundBuffer,
    GetBufferCaps,
    SetFormat,
    Lock,
    Unlock,
    Restore,
    Play,
    Stop,
    GetStatus,
    GetCurrentPosition,
    Count
};

struct LockRecord {
    uint32_t offset;
    uint32_t bytes;
};

class MemorySound {
public:
    static constexpr int kAlways = -1;
    static MemorySound& Instance();

    // A working device again: no failures, nothing logged, no buffer.
    void Reset();

    // Forgets the calls so far, keeping the device, the buffer and the failures.
    void ClearLog();
    // The next `times` calls of `call` (every call for kAlways) return `result`.
    void Fail(SoundCall call, int times = kAlways, SoundResult result = DSERR_GENERIC);
    // The device reports DSCAPS_EMULDRIVER.
    void SetEmulatedDriver(bool emulated);
    // SetCooperativeLevel refuses `level`.
    void RefuseLevel(uint32_t level);
    // The byte size the backend gives a primary buffer.
    void SetPrimaryBytes(uint32_t bytes);
    // The buffer is lost until a Restore: status bit set, Lock and Play fail.
    void LoseBuffer();
    void SetWriteCursor(uint32_t offset);
    void FillRing(uint8_t value);

    int Calls(SoundCall call) const;
    std::vector<SoundCall> Log() const;
    std::vector<LockRecord> Locks() const;       // successful locks, in order
    std::vector<uint32_t> Levels() const;        // every level asked for, in order
    BufferDesc LastDesc() const;                 // its format pointer is not kept
    PcmFormat LastFormat() const;                // given at creation or by SetFormat
    bool HasBuffer() const;
    bool Playing() const;
    bool Lost() const;
    std::vector<uint8_t> Ring() const;

private:
    friend class MemoryDevice;
    friend class MemoryBuffer;
    friend SoundResult MemorySoundCreate(ISoundDevice** device);

    MemorySound() { Reset(); }
    // Logs the call and returns the failure injected for it, or DS_OK.
    SoundResult Enter(SoundCall call);

    struct Failure {
        int times = 0;
        SoundResult result = DS_OK;
    };

    mutable std::mutex m_mutex;
    Failure m_failures[static_cast<int>(SoundCall::Count)];
    int m_calls[static_cast<int>(SoundCall::Count)];
    std::vector<SoundCall> m_log;
    std::vector<LockRecord> m_locks;
    std::vector<uint32_t> m_levels;
    std::set<uint32_t> m_refusedLevels;
    bool m_emulated = false;
    uint32_t m_primaryBytes = 65536;
    BufferDesc m_desc;
    PcmFormat m_format;
    bool m_hasBuffer = false;
    bool m_playing = false;
    bool m_lost = false;
    uint32_t m_cursor = 0;
    std::vector<uint8_t> m_ring;
};
