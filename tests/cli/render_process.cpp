#include "tests/cli/render_process.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>

namespace kelpa::test {

namespace {

[[noreturn]] void ExecRender(const std::vector<std::string>& args, const std::string& workDir) {
    if (chdir(workDir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    std::string program = KELPA_RENDER;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads from `fd` into `text`; false once the other end is closed.
bool Drain(int fd, std::string& text) {
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
    return got > 0 || (got < 0 && errno == EINTR);
}

}  // namespace

RenderRun RunRender(const std::vector<std::string>& args, const std::string& workDir,
                    const std::function<bool()>& interruptWhen, const std::function<bool()>& inChild) {
    RenderRun run;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        close(out[1]);
        close(err[1]);
        if (inChild && !inChild()) _exit(126);
        ExecRender(args, workDir);
    }
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    bool interrupted = false;
    while (open > 0) {
        const bool watching = interruptWhen && !interrupted;
        if (poll(fds, 2, watching ? 10 : -1) < 0 && errno != EINTR) break;
        if (watching && interruptWhen()) {
            kill(pid, SIGINT);
            interrupted = true;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents && !Drain(fds[i].fd, *texts[i])) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    run.exitCode = Wait(pid);
    return run;
}

RenderRun RunRenderOnTerminal(const std::vector<std::string>& args, const std::string& workDir) {
    RenderRun run;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    if (pid == 0) ExecRender(args, workDir);
    // The terminal reports an error (EIO) once the child's side is closed.
    while (Drain(terminal, run.err)) {
    }
    close(terminal);
    run.exitCode = Wait(pid);
    return run;
}

}  // namespace kelpa::test
