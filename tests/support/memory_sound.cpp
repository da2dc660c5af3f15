#include "tests/support/memory_sound.h"

#include <algorithm>
#include <new>

namespace {

bool IsPrimary(const BufferDesc& desc) { return (desc.flags & DSBCAPS_PRIMARYBUFFER) != 0; }

}  // namespace

class MemoryBuffer final : public ISoundBuffer {
public:
    explicit MemoryBuffer(MemorySound& sound) : m_sound(sound) {}

    SoundResult GetCaps(BufferCaps* caps) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::GetBufferCaps)) return failure;
        if (caps == nullptr || caps->size == 0) return DSERR_INVALIDPARAM;
        caps->flags = m_sound.m_desc.flags;
        caps->bufferBytes = static_cast<uint32_t>(m_sound.m_ring.size());
        return DS_OK;
    }

    SoundResult SetFormat(const PcmFormat* format) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::SetFormat)) return failure;
        if (format == nullptr || !IsPrimary(m_sound.m_desc)) return DSERR_INVALIDPARAM;
        m_sound.m_format = *format;
        return DS_OK;
    }

    SoundResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1, void** region2,
                     uint32_t* length2, uint32_t) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::Lock)) return failure;
        if (m_sound.m_lost) return DSERR_BUFFERLOST;
        uint32_t size = static_cast<uint32_t>(m_sound.m_ring.size());
        if (region1 == nullptr || length1 == nullptr || offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        uint32_t first = std::min(bytes, size - offset);
        if (first < bytes && (region2 == nullptr || length2 == nullptr)) return DSERR_INVALIDPARAM;
        *region1 = m_sound.m_ring.data() + offset;
        *length1 = first;
        if (region2) *region2 = first < bytes ? m_sound.m_ring.data() : nullptr;
        if (length2) *length2 = bytes - first;
        m_sound.m_locks.push_back({offset, bytes});
        return DS_OK;
    }

    SoundResult Unlock(void*, uint32_t, void*, uint32_t) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        return m_sound.Enter(SoundCall::Unlock);
    }

    SoundResult Restore() override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::Restore)) return failure;
        m_sound.m_lost = false;
        return DS_OK;
    }

    SoundResult Play(uint32_t, uint32_t, uint32_t flags) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::Play)) return failure;
        if (m_sound.m_lost) return DSERR_BUFFERLOST;
        if (flags != DSBPLAY_LOOPING) return DSERR_INVALIDPARAM;
        m_sound.m_playing = true;
        return DS_OK;
    }

    SoundResult Stop() override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::Stop)) return failure;
        m_sound.m_playing = false;
        return DS_OK;
    }

    SoundResult GetStatus(uint32_t* status) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::GetStatus)) return failure;
        if (status == nullptr) return DSERR_INVALIDPARAM;
        *status = (m_sound.m_playing ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0) |
                  (m_sound.m_lost ? DSBSTATUS_BUFFERLOST : 0);
        return DS_OK;
    }

    SoundResult GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::GetCurrentPosition)) return failure;
        if (playCursor) *playCursor = m_sound.m_cursor;
        if (writeCursor) *writeCursor = m_sound.m_cursor;
        return DS_OK;
    }

private:
    MemorySound& m_sound;
};

class MemoryDevice final : public ISoundDevice {
public:
    explicit MemoryDevice(MemorySound& sound) : m_sound(sound) {}

    SoundResult SetCooperativeLevel(void*, uint32_t level) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::SetCooperativeLevel)) return failure;
        m_sound.m_levels.push_back(level);
        return m_sound.m_refusedLevels.count(level) ? DSERR_GENERIC : DS_OK;
    }

    SoundResult GetCaps(DeviceCaps* caps) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::GetDeviceCaps)) return failure;
        if (caps == nullptr || caps->size == 0) return DSERR_INVALIDPARAM;
        caps->flags = m_sound.m_emulated ? DSCAPS_EMULDRIVER : 0;
        return DS_OK;
    }

    SoundResult CreateSoundBuffer(const BufferDesc* desc, ISoundBuffer** buffer, void*) override {
        std::lock_guard<std::mutex> lock(m_sound.m_mutex);
        if (SoundResult failure = m_sound.Enter(SoundCall::CreateSoundBuffer)) return failure;
        if (desc == nullptr || buffer == nullptr || m_buffer) return DSERR_INVALIDPARAM;
        bool primary = IsPrimary(*desc);
        if (!primary && (desc->bufferBytes == 0 || desc->format == nullptr)) return DSERR_INVALIDPARAM;
        m_sound.m_desc = *desc;
        m_sound.m_desc.format = nullptr;
        m_sound.m_format = primary ? MakePcmFormat(22050, 8, 2) : *desc->format;
        // Fresh memory is not silence: a test can tell whether the buffer was cleared.
        m_sound.m_ring.assign(primary ? m_sound.m_primaryBytes : desc->bufferBytes, 0x5A);
        m_sound.m_hasBuffer = true;
        m_sound.m_playing = false;
        m_sound.m_lost = false;
        m_buffer = new MemoryBuffer(m_sound);
        *buffer = m_buffer;
        return DS_OK;
    }

    uint32_t Release() override {
        {
            std::lock_guard<std::mutex> lock(m_sound.m_mutex);
            m_sound.m_hasBuffer = false;
            m_sound.m_playing = false;
        }
        delete m_buffer;
        delete this;
        return 0;
    }

private:
    MemorySound& m_sound;
    MemoryBuffer* m_buffer = nullptr;
};

MemorySound& MemorySound::Instance() {
    static MemorySound sound;
    return sound;
}

void MemorySound::Reset() {
    ClearLog();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Failure& failure : m_failures) failure = Failure();
    m_refusedLevels.clear();
    m_emulated = false;
    m_primaryBytes = 65536;
    m_desc = BufferDesc();
    m_format = PcmFormat();
    m_hasBuffer = false;
    m_playing = false;
    m_lost = false;
    m_cursor = 0;
    m_ring.clear();
}

void MemorySound::ClearLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fill(std::begin(m_calls), std::end(m_calls), 0);
    m_log.clear();
    m_locks.clear();
    m_levels.clear();
}

SoundResult MemorySound::Enter(SoundCall call) {
    int index = static_cast<int>(call);
    ++m_calls[index];
    m_log.push_back(call);
    Failure& failure = m_failures[index];
    if (failure.times == 0) return DS_OK;
    if (failure.times > 0) --failure.times;
    return failure.result;
}

void MemorySound::Fail(SoundCall call, int times, SoundResult result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures[static_cast<int>(call)] = {times, result};
}

void MemorySound::SetEmulatedDriver(bool emulated) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_emulated = emulated;
}

void MemorySound::RefuseLevel(uint32_t level) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refusedLevels.insert(level);
}

void MemorySound::SetPrimaryBytes(uint32_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_primaryBytes = bytes;
}

void MemorySound::LoseBuffer() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lost = true;
}

void MemorySound::SetWriteCursor(uint32_t offset) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursor = offset;
}

void MemorySound::FillRing(uint8_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fill(m_ring.begin(), m_ring.end(), value);
}

int MemorySound::Calls(SoundCall call) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls[static_cast<int>(call)];
}

std::vector<SoundCall> MemorySound::Log() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

std::vector<LockRecord> MemorySound::Locks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_locks;
}

std::vector<uint32_t> MemorySound::Levels() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_levels;
}

BufferDesc MemorySound::LastDesc() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_desc;
}

PcmFormat MemorySound::LastFormat() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_format;
}

bool MemorySound::HasBuffer() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hasBuffer;
}

bool MemorySound::Playing() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing;
}

bool MemorySound::Lost() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lost;
}

std::vector<uint8_t> MemorySound::Ring() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ring;
}

SoundResult MemorySoundCreate(ISoundDevice** device) {
    MemorySound& sound = MemorySound::Instance();
    {
        std::lock_guard<std::mutex> lock(sound.m_mutex);
        if (SoundResult failure = sound.Enter(SoundCall::Create)) return failure;
    }
    *device = new MemoryDevice(sound);
    return DS_OK;
}
