// Placeholder until the sequencer lands: keeps the library linkable.
#include "module/module.h"

Status CModule::Tick(uint32_t) { return 0; }
Status CModule::RowEffect(uint8_t, uint8_t, uint8_t, uint32_t) { return 0; }
Status CModule::TickEffect(uint8_t, uint8_t, uint8_t, uint32_t) { return 0; }
void CModule::RetriggerVolume(uint8_t, uint8_t) {}
Status CModule::SetChannelStep(uint8_t, uint32_t, uint32_t) { return 0; }
