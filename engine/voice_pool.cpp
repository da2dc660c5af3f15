#include "engine/voice_pool.h"

#include <cstring>

void CVoicePool::Clear() {
    std::memset(voices, 0, sizeof voices);
    // Slot 0 on top, so voices fill the pool from its start.
    for (int i = 0; i < kBackgroundVoices; ++i) m_free[i] = static_cast<uint16_t>(kBackgroundVoices - 1 - i);
    m_freeCount = kBackgroundVoices;
}

Voice& CVoicePool::Take(uint8_t channel) {
    Voice* voice = nullptr;
    if (m_freeCount > 0) {
        voice = &voices[m_free[--m_freeCount]];
    } else {
        voice = &voices[0];
        for (Voice& candidate : voices) {
            if (candidate.sound.loudness < voice->sound.loudness) voice = &candidate;
        }
    }
    std::memset(voice, 0, sizeof *voice);
    voice->active = 1;
    voice->channel = channel;
    return *voice;
}

void CVoicePool::Release(Voice& voice) {
    if (!voice.active) return;
    voice.active = 0;
    m_free[m_freeCount++] = static_cast<uint16_t>(&voice - voices);
}
