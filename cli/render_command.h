// What kelpa-render does once its command line is understood.
#pragma once

#include "cli/render_options.h"

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFile = 2;         // a file could not be opened, read, played or written
constexpr int kExitInterrupted = 130;

// Opens the song, then prints its header (--info) or renders it to the output.
int RunRenderCommand(const RenderOptions& options);
