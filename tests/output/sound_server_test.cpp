// Playing through a real sound server: a private PulseAudio daemon with a null sink
// (on a socket in a temporary folder, beside whatever server the user runs), kelpa-play
// streaming a song into it through SDL's pulseaudio driver, and parec recording the
// sink's monitor. Past its leading silence the recording is the offline render: the
// same frames, or, where a server resamples or mixes, the same loudness envelope.
// Skipped when PulseAudio or its tools are not installed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "builders/s3m_builder.h"
#include "cli/song_render.h"
#include "mixer/mixer.h"
#include "module/module_factory.h"
#include "tests/support/child_process.h"
#include "tests/support/corpus.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace kelpa;
using namespace kelpa::test;
using namespace std::chrono_literals;

// Time to play: SDL and the server take a moment to start, so the recording holds less.
constexpr int kPlayMs = 6000;

// The full path of `name` on PATH, or "".
std::string FindProgram(const std::string& name) {
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    std::string dir;
    while (std::getline(path, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Starts `args` through env(1) (so that it gets `variables`), its standard output going
// to `output` and its standard error to `output`.err; the caller waits for it.
pid_t StartInBackground(const std::vector<std::string>& variables, const std::vector<std::string>& args,
                        const std::string& output) {
    std::vector<std::string> all = variables;
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((output + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(out);
        close(err);
        ExecProgram("/usr/bin/env", all, ".");
    }
    return pid;
}

void Stop(pid_t pid, int signal) {
    if (pid <= 0) return;
    kill(pid, signal);
    WaitForChild(pid);
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    return samples;
}

// The samples from the first that is not 0 on, to the last that is not 0.
std::vector<int16_t> Sounding(const std::vector<int16_t>& samples) {
    auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return s != 0; }).base();
    if (first >= last) return {};
    // Whole frames: start on a left sample.
    first -= (first - samples.begin()) % 2;
    return std::vector<int16_t>(first, last);
}

// Root mean square of each 10 ms of both channels.
std::vector<double> Envelope(const std::vector<int16_t>& samples, size_t count) {
    constexpr size_t kWindow = 441 * 2;
    std::vector<double> envelope;
    for (size_t start = 0; start + kWindow <= count; start += kWindow) {
        double sum = 0;
        for (size_t i = start; i < start + kWindow; ++i) sum += double(samples[i]) * samples[i];
        envelope.push_back(std::sqrt(sum / kWindow));
    }
    return envelope;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= n, mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// The song to play: a corpus song when there is a corpus, else a small one of our own.
std::string SongFile(const TempDir& dir) {
    const std::string corpus = CorpusDir();
    if (!corpus.empty()) return corpus + "/s3m/gl-117-data__electro.s3m";
    S3MBuilder song;
    song.Channels({0, 8}).Orders({0, 0, 255});
    song.AddSample(Sample8(3000).Loop(0, 3000));
    S3MPattern& pattern = song.AddPattern();
    for (int row = 0; row < 64; row += 4) pattern.At(row, Cell(row % 8 ? 0 : 1).Note(0x40 + row % 12).Instrument(1));
    return dir.Write("tune.s3m", song.Build());
}

// What the player sends to the sound card for the song's first `seconds`.
std::vector<int16_t> OfflineRender(const std::string& path, double seconds) {
    std::unique_ptr<CModule> module = CreateModuleForPath(path);
    CMixer mixer;
    if (!module || OpenModule(*module, path) != 0) return {};
    mixer.module = module.get();
    const BlockFormat format{true, true};
    if (StartSong(mixer, format, true) != 0) return {};
    std::vector<uint8_t> bytes;
    RenderSong(mixer, format, static_cast<uint64_t>(seconds * kRenderRate), [&](const uint8_t* block, size_t size) {
        bytes.insert(bytes.end(), block, block + size);
        return true;
    });
    return Samples(bytes);
}

TEST(SoundServer, APlayedSongReachesThePulseAudioSinkAsRendered) {
    const std::string pulseaudio = FindProgram("pulseaudio"), parec = FindProgram("parec"), pactl = FindProgram("pactl");
    if (pulseaudio.empty() || parec.empty() || pactl.empty()) GTEST_SKIP() << "pulseaudio or pulseaudio-utils missing";

    TempDir dir;
    const std::string root = dir.Path().string();
    const std::string socket = root + "/native";
    dir.Write("server.pa", [&] {
        const std::string script = "load-module module-native-protocol-unix socket=" + socket +
                                   " auth-anonymous=1\n"
                                   "load-module module-null-sink sink_name=kelpa_test rate=44100 channels=2 "
                                   "format=s16le\n"
                                   "set-default-sink kelpa_test\n";
        return std::vector<uint8_t>(script.begin(), script.end());
    }());
    // Its runtime and state folders in the temporary folder: beside a server the user
    // runs, the daemon would otherwise refuse to start.
    const std::vector<std::string> daemonEnv = {"PULSE_RUNTIME_PATH=" + root + "/runtime",
                                                "PULSE_STATE_PATH=" + root + "/state", "HOME=" + root};
    const pid_t daemon = StartInBackground(daemonEnv,
                                           {pulseaudio, "-n", "-F", root + "/server.pa", "--daemonize=no",
                                            "--exit-idle-time=-1", "--log-target=stderr"},
                                           root + "/daemon");
    const std::string server = "PULSE_SERVER=unix:" + socket;
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = RunProgram("/usr/bin/env", {server, pactl, "info"}, root).exitCode == 0;
        if (!up) std::this_thread::sleep_for(50ms);
    }
    if (!up) {
        Stop(daemon, SIGKILL);
        FAIL() << "the PulseAudio daemon did not start:\n" << ReadText(root + "/daemon.err");
    }

    const pid_t recorder = StartInBackground(
        {server}, {parec, "-d", "kelpa_test.monitor", "--format=s16le", "--rate=44100", "--channels=2", "--raw",
         "--latency-msec=20"},
        root + "/capture.raw");
    // Recording once the server lists the recorder's stream.
    bool recording = false;
    for (int i = 0; i < 100 && !recording; ++i) {
        recording = !RunProgram("/usr/bin/env", {server, pactl, "list", "short", "source-outputs"}, root).out.empty();
        if (!recording) std::this_thread::sleep_for(20ms);
    }

    const std::string song = SongFile(dir);
    const auto started = std::chrono::steady_clock::now();
    RunOptions options;  // Ctrl+C after a few seconds
    options.signalWhen = [&](pid_t) { return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(kPlayMs); };
    const ProgramRun play = RunProgram("/usr/bin/env", {server, "SDL_AUDIODRIVER=pulseaudio", KELPA_PLAY, song}, root, options);
    std::this_thread::sleep_for(500ms);  // what the server still holds reaches the monitor
    Stop(recorder, SIGINT);
    Stop(daemon, SIGTERM);
    ASSERT_TRUE(recording) << ReadText(root + "/daemon.err");
    EXPECT_EQ(play.err.find("ERROR in DSOUND init"), std::string::npos) << play.err;

    const std::vector<int16_t> captured = Sounding(Samples(ReadFileBytes(root + "/capture.raw")));
    const std::vector<int16_t> rendered = Sounding(OfflineRender(song, kPlayMs / 1000.0 + 2.0));
    // Most of the time played is in the recording.
    ASSERT_GT(captured.size(), size_t{2} * kRenderRate * 2) << play.err;
    ASSERT_GE(rendered.size(), captured.size());
    const size_t same = std::mismatch(captured.begin(), captured.end(), rendered.begin()).first - captured.begin();
    if (same == captured.size()) return;  // frame for frame
    const double r = Correlation(Envelope(captured, captured.size()), Envelope(rendered, captured.size()));
    EXPECT_GE(r, 0.99) << "the recording follows the render for " << same / 2 << " frames of " << captured.size() / 2;
}

}  // namespace
