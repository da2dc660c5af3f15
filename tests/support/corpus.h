// The real module files of other authors, found through the KELPA_CORPUS variable
// (scripts/test points it at ../shared/corpus). Tests skip when it is not set.
#pragma once

#include <string>
#include <vector>

namespace kelpa::test {

// The corpus folder, or "" when there is none.
std::string CorpusDir();
// Full paths of the files in the corpus subfolder ("s3m", "mod", "it"), sorted.
std::vector<std::string> CorpusFiles(const std::string& subfolder);

}  // namespace kelpa::test

// Skips the current test when the corpus is absent.
#define KELPA_REQUIRE_CORPUS()                                              \
    do {                                                                    \
        if (::kelpa::test::CorpusDir().empty()) GTEST_SKIP() << "no corpus"; \
    } while (0)
