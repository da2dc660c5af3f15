// The background voices of one play state: a fixed number of slots, all allocated with
// the play state, so that starting, ending and stealing a voice never allocates.
#pragma once

#include <cstdint>

#include "engine/voice.h"

constexpr int kBackgroundVoices = 256;

class CVoicePool {
public:
    CVoicePool() { Clear(); }

    // Every slot free.
    void Clear();
    // A slot for a note going into the background on `channel`: a free one, or when none
    // is left the quietest voice playing (the lowest `sound.loudness`; the first slot of
    // equals), which is cut for it. The slot comes back zeroed, active, with the channel set.
    Voice& Take(uint8_t channel);
    // The voice stops and its slot is free again.
    void Release(Voice& voice);
    int Count() const { return kBackgroundVoices - m_freeCount; }

    // All slots; those in use have `active` set.
    Voice voices[kBackgroundVoices];

private:
    uint16_t m_free[kBackgroundVoices];  // a stack of free slot indices
    int m_freeCount = 0;
};
