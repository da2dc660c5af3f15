// Runs the built kelpa-render binary and collects what it printed and its exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace kelpa::test {

using RenderRun = ProgramRun;  // on a terminal, `err` holds everything the terminal showed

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
