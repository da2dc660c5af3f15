#include <gtest/gtest.h>

#include "module/module_factory.h"
#include "module/s3m_module.h"
#include "tests/support/s3m_builder.h"

using namespace kelpa::test;

TEST(Smoke, BuiltS3MOpens) {
    CS3MModule module;
    const auto image = S3MBuilder().Build();
    ASSERT_EQ(module.LoadImage(image.data(), image.size()), 0);
    EXPECT_EQ(module.CheckFormat(), 0);
    EXPECT_EQ(module.Start(), 0);
}
