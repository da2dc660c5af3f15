#include "output/sound_device.h"

#include <cstring>

namespace {

constexpr uint32_t kPrimaryFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_STICKYFOCUS | DSBCAPS_GETCURRENTPOSITION2;
constexpr uint32_t kSecondaryFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                                     DSBCAPS_STICKYFOCUS | DSBCAPS_GETCURRENTPOSITION2;
static_assert(kPrimaryFlags == 0x14001, "primary buffer flags");
static_assert(kSecondaryFlags == 0x140E0, "secondary buffer flags");

}  // namespace

CSoundDevice::CSoundDevice() {
    Reset();
}

void CSoundDevice::Reset() {
    m_pDirectSound = nullptr;
    m_pBuffer = nullptr;
    m_bSecondary = 0;
    m_nSizeKB = 64;
    m_bStereo = 1;
    m_b16Bit = 1;
    m_nRate = 44100;
}

void CSoundDevice::Release() {
    // The buffer has no release of its own: it ends with its device.
    if (m_pDirectSound) m_pDirectSound->Release();
    Reset();
}

Status CSoundDevice::Create() {
    if (SoundFailed(SoundCreate(&m_pDirectSound))) {
        m_pDirectSound = nullptr;
        return ERR_NO_DEVICE;
    }
    return 0;
}

Status CSoundDevice::QueryDeviceCaps() {
    if (!m_pDirectSound) return ERR_NO_DEVICE;
    DeviceCaps caps;
    caps.size = sizeof caps;
    if (SoundFailed(m_pDirectSound->GetCaps(&caps))) return ERR_DEVICE_CAPS;
    m_bSecondary = (caps.flags & DSCAPS_EMULDRIVER) ? 1 : 0;
    return 0;
}

void CSoundDevice::SetPcmFormat(uint32_t rate, uint8_t b16Bit, uint8_t bStereo) {
    m_nRate = rate;
    m_b16Bit = b16Bit;
    m_bStereo = bStereo;
}

Status CSoundDevice::SetLevel(void* window, uint32_t level) {
    if (!m_pDirectSound) return ERR_NO_DEVICE;
    return SoundFailed(m_pDirectSound->SetCooperativeLevel(window, level)) ? ERR_COOPERATIVE_LEVEL : 0;
}

Status CSoundDevice::ChooseLevel(void* window) {
    if (m_bSecondary == 0 && SetLevel(window, DSSCL_WRITEPRIMARY) == 0) return 0;
    m_bSecondary = 1;
    return SetLevel(window, DSSCL_EXCLUSIVE);
}

PcmFormat CSoundDevice::WaveFormat() const {
    return MakePcmFormat(m_nRate, m_b16Bit ? 16 : 8, m_bStereo ? 2 : 1);
}

Status CSoundDevice::CreateBuffer() {
    if (!m_pDirectSound) return ERR_NO_DEVICE;
    PcmFormat format = WaveFormat();
    BufferDesc desc;
    desc.size = kBufferDescSize;
    if (m_bSecondary) {
        desc.flags = kSecondaryFlags;
        desc.bufferBytes = m_nSizeKB * 1024;
        desc.format = &format;
    } else {
        desc.flags = kPrimaryFlags;
    }
    if (SoundFailed(m_pDirectSound->CreateSoundBuffer(&desc, &m_pBuffer, nullptr))) {
        m_pBuffer = nullptr;
        return ERR_CREATE_BUFFER;
    }
    return 0;
}

Status CSoundDevice::QueryBufferSize(uint32_t* bytes) {
    if (!m_pBuffer) return ERR_NO_BUFFER;
    BufferCaps caps;
    caps.size = sizeof caps;
    if (SoundFailed(m_pBuffer->GetCaps(&caps))) return ERR_BUFFER_FORMAT;
    m_nBufferBytes = caps.bufferBytes;
    if (bytes) *bytes = caps.bufferBytes;
    return 0;
}

Status CSoundDevice::ApplyFormat() {
    if (!m_pBuffer) return ERR_NO_BUFFER;
    PcmFormat format = WaveFormat();
    m_nBlockAlign = format.blockAlign;
    if (m_bSecondary) return 0;
    return SoundFailed(m_pBuffer->SetFormat(&format)) ? ERR_BUFFER_FORMAT : 0;
}

Status CSoundDevice::ClearBuffer() {
    if (!m_pBuffer) return ERR_NO_BUFFER;
    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t length1 = 0;
    uint32_t length2 = 0;
    SoundResult result = m_pBuffer->Lock(0, m_nBufferBytes, &region1, &length1, &region2, &length2, 0);
    if (result == DSERR_BUFFERLOST) {
        m_pBuffer->Restore();
        result = m_pBuffer->Lock(0, m_nBufferBytes, &region1, &length1, &region2, &length2, 0);
    }
    if (SoundFailed(result)) return ERR_BUFFER_LOCK;
    // The lock starts at 0 and spans the buffer, so the first region is all of it.
    std::memset(region1, m_b16Bit ? 0x00 : 0x80, length1);
    return SoundFailed(m_pBuffer->Unlock(region1, length1, region2, length2)) ? ERR_BUFFER_LOCK : 0;
}

Status CSoundDevice::PlayLooping() {
    if (!m_pBuffer) return ERR_NO_BUFFER;
    return SoundFailed(m_pBuffer->Play(0, 0, DSBPLAY_LOOPING)) ? ERR_PLAY_FAILED : 0;
}

Status CSoundDevice::StopBuffer() {
    if (!m_pBuffer) return ERR_NO_BUFFER;
    return SoundFailed(m_pBuffer->Stop()) ? ERR_STOP_FAILED : 0;
}
