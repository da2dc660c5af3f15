// Choosing the format class for a file and opening it.
#pragma once

#include <memory>
#include <string>

#include "module/module.h"

// A new module of the class the path's extension names (".MOD", ".S3M", ".IT",
// any letter case), or null when the extension names no format.
std::unique_ptr<CModule> CreateModuleForPath(const std::string& path);

// Load, CheckFormat, Start in this order; the first non-zero status ends the open.
Status OpenModule(CModule& module, const std::string& path);
