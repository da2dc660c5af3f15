#include "module/module.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "module/module_path.h"

CModule::CModule() {
    SetDefaults();
}

CModule::~CModule() {
    FreeContents();
}

const char* CModule::DefaultExtension() {
    return nullptr;
}

const Instrument* CModule::InstrumentAt(uint32_t) const { return nullptr; }

Status CModule::CheckFormat() {
    return StoreStatus(image ? 0 : ERR_NOT_LOADED);
}

Status CModule::Start() {
    if (!image) return StoreStatus(ERR_NOT_LOADED);
    if (!firstPlayState) return StoreStatus(ERR_NO_PLAY_STATE_LIST);
    if (started) return StoreStatus(ERR_ALREADY_STARTED);
    started = 1;
    return StoreStatus(0);
}

Status CModule::Reset() {
    FreeContents();
    SetDefaults();
    return 0;
}

void CModule::FreeContents() {
    for (CPlayState* state = firstPlayState; state;) {
        CPlayState* next = state->next;
        state->playing = 0;
        delete state;
        state = next;
    }
    firstPlayState = currentPlayState = lastPlayState = nullptr;
    g_nPlayStateCount = 0;
    delete[] image;
    image = nullptr;
    delete[] decodedPcm;
    decodedPcm = nullptr;
    for (CSampleHolder*& slot : sampleSlots) {
        if (slot) {
            slot->Clear();
            delete slot;
            slot = nullptr;
        }
    }
}

void CModule::SetDefaults() {
    lastStatus = 0;
    image = nullptr;
    imageSize = 0;
    decodedPcm = nullptr;
    started = 0;
    initialSpeed = 6;
    initialTempo = 125;
    globalVolume = 64;
    fineGlobalVolume = 128;
    masterVolume = 48;
    stereo = 1;
    channelCount = 0;
    std::memset(orders, 255, sizeof orders);
    for (CSampleHolder*& slot : sampleSlots) slot = nullptr;
    for (uint8_t*& pattern : patternData) pattern = nullptr;
    std::memset(patternRows, kRowsPerPattern, sizeof patternRows);
    std::memset(channelPan, 8, sizeof channelPan);
    std::memset(channelEnabled, 0, sizeof channelEnabled);
    orderCount = 0;
    rules = PlayRules{};
    for (ChannelDefaults& defaults : channelDefaults) defaults = ChannelDefaults{};

    CPlayState* state = new (std::nothrow) CPlayState;
    firstPlayState = currentPlayState = lastPlayState = state;
    g_nPlayStateCount = 1;
    if (g_nPlayStateHighWater < 1) g_nPlayStateHighWater = 1;
}

Status CModule::Load(const char* path) {
    Reset();
    const std::string rebuilt = ForceExtension(path, DefaultExtension());
    const std::string actual = FindPathIgnoringCase(rebuilt);

    std::FILE* file = std::fopen(actual.c_str(), "rb");
    if (!file) return StoreStatus(ERR_FILE_OPEN);
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return StoreStatus(ERR_FILE_SEEK);
    }
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return StoreStatus(ERR_FILE_SIZE);
    }
    if (static_cast<unsigned long>(size) > UINT32_MAX) {
        std::fclose(file);
        return StoreStatus(ERR_OUT_OF_MEMORY);
    }
    uint8_t* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    if (!buffer) {
        std::fclose(file);
        return StoreStatus(ERR_OUT_OF_MEMORY);
    }
    if (std::fread(buffer, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
        std::fclose(file);
        delete[] buffer;
        return StoreStatus(ERR_FILE_READ);
    }
    std::fclose(file);
    image = buffer;
    imageSize = static_cast<uint32_t>(size);
    return StoreStatus(0);
}

Status CModule::LoadImage(const uint8_t* bytes, size_t size) {
    Reset();
    if (size > UINT32_MAX) return StoreStatus(ERR_OUT_OF_MEMORY);
    uint8_t* buffer = new (std::nothrow) uint8_t[size];
    if (!buffer) return StoreStatus(ERR_OUT_OF_MEMORY);
    if (size) std::memcpy(buffer, bytes, size);
    image = buffer;
    imageSize = static_cast<uint32_t>(size);
    return StoreStatus(0);
}

CSample* CModule::SampleAt(uint32_t number) const {
    if (number < 1 || number > kMaxSamples) return nullptr;
    const CSampleHolder* holder = sampleSlots[number - 1];
    return holder ? holder->Sample() : nullptr;
}
