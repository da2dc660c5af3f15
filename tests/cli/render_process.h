// Runs the built kelpa-render binary and collects what it printed and its exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelpa::test {

struct RenderRun {
    int exitCode = -1;
    std::string out;  // standard output (a pipe)
    std::string err;  // standard error (a pipe), or everything a terminal showed
};

// Runs kelpa-render with `args` in the directory `workDir`, its output going to pipes.
// With `interruptWhen`, sends SIGINT as soon as that returns true (asked every 10 ms).
// `inChild` runs in the child just before kelpa-render starts (to set a limit, or give
// up rights); a false result ends the child with status 126.
RenderRun RunRender(const std::vector<std::string>& args, const std::string& workDir,
                    const std::function<bool()>& interruptWhen = nullptr,
                    const std::function<bool()>& inChild = nullptr);

// The same with standard input, output and error on a pseudo-terminal.
RenderRun RunRenderOnTerminal(const std::vector<std::string>& args, const std::string& workDir);

}  // namespace kelpa::test
