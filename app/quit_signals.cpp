#include "app/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's two ends: the handler writes, the event loop reads.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_received{0};

void OnSignal(int signal) {
    const int saved = errno;
    int expected = 0;
    if (!g_received.compare_exchange_strong(expected, signal)) {
        // A second signal while the first is being answered ends the program at once.
        std::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; nothing more is needed.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void QuitSignals::Install() {
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
}

int QuitSignals::Received() {
    return g_received.load();
}

int QuitSignals::EndAsSignalled(int code) {
    const int signal = Received();
    if (signal == 0) return code;
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    return 128 + signal;  // only should the default action not end the process
}

QuitSignals::QuitSignals(std::function<void(int)> quit, QObject* parent)
    : QObject(parent), m_quit(std::move(quit)) {
    if (g_pipe[0] < 0) return;  // not installed: the signals keep their default action
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::OnReadable);
}

QuitSignals::~QuitSignals() = default;

void QuitSignals::OnReadable() {
    unsigned char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (!m_quit) return;
    // Only the first signal asks; the windows are already closing after it.
    const std::function<void(int)> quit = std::move(m_quit);
    m_quit = nullptr;
    quit(Received());
}
