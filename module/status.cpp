#include "module/status.h"

namespace {

struct StatusText {
    Status code;
    const char* name;
    const char* meaning;
};

constexpr StatusText kStatusTexts[] = {
    {0, "OK", "success"},
    {ERR_OUT_OF_MEMORY, "ERR_OUT_OF_MEMORY", "an allocation failed"},
    {ERR_FILE_OPEN, "ERR_FILE_OPEN", "opening the module file failed"},
    {ERR_FILE_SEEK, "ERR_FILE_SEEK", "seeking to the end of the file failed"},
    {ERR_FILE_SIZE, "ERR_FILE_SIZE", "telling the file's size failed"},
    {ERR_FILE_READ, "ERR_FILE_READ", "reading the whole file failed"},
    {ERR_NO_DEVICE, "ERR_NO_DEVICE", "creating the sound device failed, or none is open"},
    {ERR_COOPERATIVE_LEVEL, "ERR_COOPERATIVE_LEVEL", "the cooperative level was refused"},
    {ERR_DEVICE_CAPS, "ERR_DEVICE_CAPS", "reading the device's capabilities failed"},
    {ERR_CREATE_BUFFER, "ERR_CREATE_BUFFER", "creating the sound buffer failed"},
    {ERR_NO_BUFFER, "ERR_NO_BUFFER", "an operation needs the sound buffer and none exists"},
    {ERR_BUFFER_FORMAT, "ERR_BUFFER_FORMAT",
     "reading the buffer's capabilities failed, or the format was refused"},
    {ERR_BUFFER_LOCK, "ERR_BUFFER_LOCK", "locking or unlocking the buffer for a clear failed"},
    {ERR_PLAY_FAILED, "ERR_PLAY_FAILED", "the buffer refused to play"},
    {ERR_STOP_FAILED, "ERR_STOP_FAILED", "the buffer refused to stop"},
    {ERR_NO_MODULE, "ERR_NO_MODULE", "the mixer has no module"},
    {ERR_BAD_CHANNEL, "ERR_BAD_CHANNEL", "channel 64 or above, or no play state to mix"},
    {ERR_PLAY_STATE_FAILED, "ERR_PLAY_STATE_FAILED", "the module refused to start a play state"},
    {ERR_BAD_FORMAT, "ERR_BAD_FORMAT", "the image lacks the format's signature"},
    {ERR_NOT_LOADED, "ERR_NOT_LOADED", "the module holds no file image"},
    {ERR_NOT_STARTED, "ERR_NOT_STARTED", "the module was not started"},
    {ERR_ALREADY_STARTED, "ERR_ALREADY_STARTED", "the module was started twice"},
    {ERR_SONG_END, "ERR_SONG_END",
     "a play state reached the end of its song without looping and was released"},
    {ERR_NO_CURRENT, "ERR_NO_CURRENT",
     "no current play state or stream, or an index past the end of a list"},
    {ERR_NO_PLAY_STATE_LIST, "ERR_NO_PLAY_STATE_LIST", "the module has no play state"},
    {ERR_ID_NOT_FOUND, "ERR_ID_NOT_FOUND", "no play state bears the identifier"},
    {ERR_BAD_PAN, "ERR_BAD_PAN", "a pan position above 15"},
};

const StatusText* Find(Status status) {
    for (const StatusText& entry : kStatusTexts) {
        if (entry.code == status) return &entry;
    }
    return nullptr;
}

}  // namespace

const char* StatusName(Status status) {
    const StatusText* entry = Find(status);
    return entry ? entry->name : nullptr;
}

const char* StatusMeaning(Status status) {
    const StatusText* entry = Find(status);
    return entry ? entry->meaning : nullptr;
}
