// Opens a module of a given format on an image built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "module/module.h"

namespace kelpa::test {

// Load, CheckFormat and Start on `image`; the test fails when any of them does.
template <class ModuleClass>
std::unique_ptr<ModuleClass> StartedModule(const std::vector<uint8_t>& image) {
    auto module = std::make_unique<ModuleClass>();
    EXPECT_EQ(module->LoadImage(image.data(), image.size()), 0);
    EXPECT_EQ(module->CheckFormat(), 0);
    EXPECT_EQ(module->Start(), 0);
    return module;
}

// The status of the whole open sequence on `image`.
template <class ModuleClass>
Status OpenImage(ModuleClass& module, const std::vector<uint8_t>& image) {
    Status status = module.LoadImage(image.data(), image.size());
    if (status == 0) status = module.CheckFormat();
    if (status == 0) status = module.Start();
    return status;
}

}  // namespace kelpa::test
