// A voice is one sound being played. A channel's own note is its foreground voice, the
// channel record itself; when an IT instrument's new-note action lets that note go on,
// the record is copied into a background voice of the play state's pool, where it plays
// until it fades out, ends or is cut, and no effect reaches it any more.
#pragma once

#include <cstdint>

#include "engine/play_state.h"

struct Voice {
    ChannelState sound;  // sample, position, step, volume, pan, envelopes, fade and key-off
    uint8_t channel;     // the channel that started it: muting the channel mutes it
    uint8_t active;
};
