// A voice is one sound being played. A channel's own note is its foreground voice; when
// an IT instrument's new-note action lets that note go on, it moves into a background
// voice of the play state's pool, where it plays until it fades out, ends or is cut.
#pragma once

#include <cstdint>

#include "engine/envelope.h"
#include "engine/play_state.h"
#include "module/instrument.h"

// A fade starts here and loses the instrument's fadeout each tick; at 0 the voice is silent.
constexpr uint16_t kFadeStart = 1024;

struct Voice {
    ChannelState sound;           // sample, position, step, volume and pan as the channel left them
    const Instrument* instrument;  // null: the note plays its sample alone
    EnvelopePosition volumeEnvelope;
    EnvelopePosition panEnvelope;
    EnvelopePosition pitchEnvelope;
    uint16_t fade;                // kFadeStart down to 0
    uint16_t loudness;            // the last volume the voice was heard at, for the pool's choice
    uint8_t channel;              // the channel that started it: muting the channel mutes it
    uint8_t active;
};
