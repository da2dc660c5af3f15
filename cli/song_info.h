// The song's header as the module holds it, for kelpa-render --info.
#pragma once

#include <cstdio>

#include "module/module.h"

void PrintSongInfo(CModule& module, std::FILE* out);
