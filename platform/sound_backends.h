// The device constructors of the sound backends, chosen by SoundCreate.
#pragma once

#include "platform/sound.h"

SoundResult SdlSoundCreate(ISoundDevice** device);
SoundResult MemorySoundCreate(ISoundDevice** device);
