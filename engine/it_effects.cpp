// IT's meanings of the commands where they differ from S3M's.
#include <array>

#include "engine/commands.h"
#include "engine/effect_call.h"

namespace {

constexpr uint8_t kFineGlobalVolumeMax = 128;

// C: the row is given in hexadecimal; a row past the next pattern's end starts it from the top.
void BreakPattern(EffectCall& call) {
    call.state.breakRow = call.parameter;
    call.state.LeavePattern();
}

// V: IT's global volume runs 0..128; the engine's 0..64 shows half of it.
void SetGlobalVolume(EffectCall& call) {
    if (call.parameter > kFineGlobalVolumeMax) return;
    call.state.SetFineGlobalVolume(call.parameter);
}

constexpr std::array<CommandSteps, kCommandCount + 1> ITCommands() {
    std::array<CommandSteps, kCommandCount + 1> steps{};
    steps[Command('C')] = {BreakPattern, nullptr};
    steps[Command('V')] = {SetGlobalVolume, nullptr};
    return steps;
}

constexpr std::array<CommandSteps, kCommandCount + 1> kITCommands = ITCommands();

}  // namespace

const CommandSteps& ITCommandSteps(uint8_t command) {
    return kITCommands[command <= kCommandCount ? command : 0];
}
