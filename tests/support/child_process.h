// Runs a built program of the project in a child process and collects what it printed,
// how it ended, and optionally sends it a signal while it runs.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace kelpa::test {

struct ProgramRun {
    int exitCode = -1;   // the exit status, or 128 + the signal that ended the program
    int signal = 0;      // the signal that ended the program, or 0 when it exited
    std::string out;     // standard output (a pipe)
    std::string err;     // standard error (a pipe)
};

struct RunOptions {
    // Asked every 10 ms with the child's id while it runs; once it returns true,
    // `signal` is sent (once).
    std::function<bool(pid_t child)> signalWhen;
    int signal = SIGINT;
    // Runs in the child just before the program starts (to set a limit, an environment
    // variable, or give up rights); false ends the child with status 126.
    std::function<bool()> inChild;
};

// Runs `program` with `args` in the directory `workDir`, its output going to pipes.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                      const RunOptions& options = {});

// Replaces the child process with `program` in `workDir`; ends it with 127 on failure.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& workDir);

// Waits for the child and returns its exit status, or 128 + the signal that ended it.
int WaitForChild(pid_t pid, int* signal = nullptr);

// True once the process has a handler of its own for `signal` (its SigCgt mask says so).
bool CatchesSignal(pid_t pid, int signal);

}  // namespace kelpa::test
