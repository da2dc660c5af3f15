// The device constructor of the SDL backend, SoundCreate's default.
#pragma once

#include "platform/sound.h"

SoundResult SdlSoundCreate(ISoundDevice** device);
