// The device constructor of the SDL backend, SoundCreate's default, and what backends
// tell about their failures.
#pragma once

#include "platform/sound.h"

SoundResult SdlSoundCreate(ISoundDevice** device);

// Keeps `reason` (cut to a fixed length) as SoundFailureReason's answer on this thread.
void SetSoundFailureReason(const char* reason);
