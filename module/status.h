// Status codes shared by the engine, the mixer and the sound output.
// 0 is success. General failures have 0x80 as their top byte; component failures
// 0x81 0x02, then a component byte (1 sound device, 2 mixer, 4 module and engine),
// then the failure's number.
#pragma once

#include <cstdint>

using Status = int32_t;

constexpr Status StatusCode(uint32_t value) { return static_cast<Status>(value); }

constexpr Status ERR_OUT_OF_MEMORY      = StatusCode(0x80000000u);
constexpr Status ERR_FILE_OPEN          = StatusCode(0x80000001u);
constexpr Status ERR_FILE_SEEK          = StatusCode(0x80000002u);
constexpr Status ERR_FILE_SIZE          = StatusCode(0x80000003u);
constexpr Status ERR_FILE_READ          = StatusCode(0x80000004u);
constexpr Status ERR_NO_DEVICE          = StatusCode(0x81020100u);
constexpr Status ERR_COOPERATIVE_LEVEL  = StatusCode(0x81020101u);
constexpr Status ERR_DEVICE_CAPS        = StatusCode(0x81020102u);
constexpr Status ERR_CREATE_BUFFER      = StatusCode(0x81020103u);
constexpr Status ERR_NO_BUFFER          = StatusCode(0x81020104u);
constexpr Status ERR_BUFFER_FORMAT      = StatusCode(0x81020105u);
constexpr Status ERR_BUFFER_LOCK        = StatusCode(0x81020106u);
constexpr Status ERR_PLAY_FAILED        = StatusCode(0x81020107u);
constexpr Status ERR_STOP_FAILED        = StatusCode(0x81020108u);
constexpr Status ERR_NO_MODULE          = StatusCode(0x81020200u);
constexpr Status ERR_BAD_CHANNEL        = StatusCode(0x81020201u);
constexpr Status ERR_PLAY_STATE_FAILED  = StatusCode(0x81020202u);
constexpr Status ERR_BAD_FORMAT         = StatusCode(0x81020400u);
constexpr Status ERR_NOT_LOADED         = StatusCode(0x81020401u);
constexpr Status ERR_NOT_STARTED        = StatusCode(0x81020402u);
constexpr Status ERR_ALREADY_STARTED    = StatusCode(0x81020403u);
constexpr Status ERR_SONG_END           = StatusCode(0x81020404u);
constexpr Status ERR_NO_CURRENT         = StatusCode(0x81020405u);
constexpr Status ERR_NO_PLAY_STATE_LIST = StatusCode(0x81020406u);
constexpr Status ERR_ID_NOT_FOUND       = StatusCode(0x81020407u);
constexpr Status ERR_BAD_PAN            = StatusCode(0x81020408u);

// The code's name ("ERR_BAD_FORMAT"), "OK" for 0, or null for a value that is no known code.
const char* StatusName(Status status);
// A short sentence saying what the code means, or null for an unknown value.
const char* StatusMeaning(Status status);
