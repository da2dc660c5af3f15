// The sound device: opens the default output, takes a cooperative level for the main
// window and creates the one looping buffer of 16-bit stereo PCM that the streaming
// driver fills. Primary mode writes straight into the device's primary buffer;
// secondary mode into a buffer of m_nSizeKB KB that the platform mixes to the output.
#pragma once

#include <cstdint>

#include "module/status.h"
#include "platform/sound.h"

class CSoundDevice {
public:
    CSoundDevice();

    void Reset();
    // Ends the device and with it the buffer, then Reset.
    void Release();

    Status Create();
    Status QueryDeviceCaps();
    void SetPcmFormat(uint32_t rate, uint8_t b16Bit, uint8_t bStereo);
    Status SetLevel(void* window, uint32_t level);
    // Write-primary when primary mode is wanted and granted, else secondary mode with
    // the exclusive level.
    Status ChooseLevel(void* window);
    Status CreateBuffer();
    Status QueryBufferSize(uint32_t* bytes);
    Status ApplyFormat();
    // Fills the whole buffer with silence, restoring a lost buffer once.
    Status ClearBuffer();
    Status PlayLooping();
    Status StopBuffer();

    // The PCM format the fields describe.
    PcmFormat WaveFormat() const;

    ISoundDevice* m_pDirectSound;
    ISoundBuffer* m_pBuffer;     // the primary buffer in primary mode, else the secondary one
    uint8_t m_bSecondary;
    uint32_t m_nSizeKB;          // secondary buffer size, read when the buffer is created
    uint8_t m_bStereo;
    uint8_t m_b16Bit;
    uint32_t m_nRate;
    uint32_t m_nBlockAlign = 0;  // set by ApplyFormat
    uint32_t m_nBufferBytes = 0; // set by QueryBufferSize
};
