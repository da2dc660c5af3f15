// How long a song plays from its start to its end, and when each order entry first
// starts: found by ticking the song's own play state once, without mixing, and putting
// the play state back as it stood.
#pragma once

#include <cstdint>

#include "module/module.h"

// Song time bounds of the measurement: a song that has not ended by then counts as endless.
constexpr float kTimelineMaxSeconds = 3600.0f;
constexpr uint32_t kTimelineMaxTicks = 400000;

struct SongTimeline {
    // False when the song did not end within the bounds (or could not be played).
    bool ended = false;
    // Song time at the end, in seconds; the time measured when it did not end.
    float seconds = 0.0f;
    // Song time at which each order-list entry first starts; negative for an entry
    // that is never played.
    float orderStart[kMaxOrders];

    SongTimeline();
    // The played entry whose start is nearest to `seconds` (the earlier of two as near);
    // -1 when no entry is played.
    int NearestOrder(float seconds) const;
};

// Plays the module's main play state from order 0, row 0, without looping, tick by tick
// at `rate`, until it ends or a bound is reached, then restores it. The module must be
// started; the caller holds the player lock when the module may be playing.
SongTimeline MeasureSong(CModule& module, uint32_t rate);
