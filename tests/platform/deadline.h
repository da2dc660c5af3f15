// Runs a step that must not hang: on a thread of its own, and when it has not ended
// within the limit the test program reports it and exits (a hung thread cannot be
// stopped, so going on would only hang the whole run).
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>

namespace kelpa::test {

template <class Step>
void RunWithin(std::chrono::milliseconds limit, const char* what, Step step) {
    auto done = std::async(std::launch::async, std::move(step));
    if (done.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: %s did not end within %lld ms (deadlock)\n", what,
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    done.get();
}

}  // namespace kelpa::test
