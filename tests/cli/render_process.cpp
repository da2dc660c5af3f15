#include "tests/cli/render_process.h"

#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>


namespace kelpa::test {

RenderRun RunRender(const std::vector<std::string>& args, const std::string& workDir,
                    const std::function<bool()>& interruptWhen, const std::function<bool()>& inChild) {
    RunOptions options;
    if (interruptWhen) options.signalWhen = [&](pid_t) { return interruptWhen(); };
    options.signal = SIGINT;
    options.inChild = inChild;
    return RunProgram(KELPA_RENDER, args, workDir, options);
}

RenderRun RunRenderOnTerminal(const std::vector<std::string>& args, const std::string& workDir) {
    RenderRun run;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    if (pid == 0) ExecProgram(KELPA_RENDER, args, workDir);
    // The terminal reports an error (EIO) once the child's side is closed.
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got > 0) {
            run.err.append(buffer, static_cast<size_t>(got));
        } else if (!(got < 0 && errno == EINTR)) {
            break;
        }
    }
    close(terminal);
    run.exitCode = WaitForChild(pid);
    return run;
}

}  // namespace kelpa::test
