#include "cli/render_command.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/progress_display.h"
#include "cli/song_info.h"
#include "cli/song_render.h"
#include "cli/wav_writer.h"
#include "mixer/mix_buffers.h"
#include "mixer/mixer.h"
#include "module/module_factory.h"

namespace {

// The largest data chunk a WAV file can describe, below the "unknown size" value.
constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFEull - 36;

void ReportStatus(const std::string& path, Status status) {
    const char* name = StatusName(status);
    const char* meaning = StatusMeaning(status);
    std::fprintf(stderr, "kelpa-render: %s: %s (0x%08X): %s\n", path.c_str(), name ? name : "unknown status",
                 static_cast<unsigned>(status), meaning ? meaning : "no description");
}

// Whole blocks covering `seconds`; a number beyond any WAV file's reach stays at a bound
// that converts safely.
uint64_t BlocksFor(double seconds) {
    constexpr double kBound = 1e15;
    return static_cast<uint64_t>(std::min(std::ceil(seconds * kRenderRate / kBlockFrames), kBound));
}

double SecondsOf(uint64_t blocks) {
    return static_cast<double>(blocks) * kBlockFrames / kRenderRate;
}

ProgressState ProgressOf(const CModule& module, uint64_t blocks, double limitSeconds) {
    const CPlayState& song = *module.firstPlayState;
    const int orderCount = std::max<int>(module.orderCount, 1);
    const int order = std::clamp<int>(song.nextOrder, 1, orderCount);
    const int row = std::clamp<int>(song.row, 1, kRowsPerPattern) - 1;
    const double seconds = SecondsOf(blocks);
    const double fraction =
        limitSeconds > 0 ? seconds / limitSeconds : (order - 1 + row / double(kRowsPerPattern)) / orderCount;
    return {order, orderCount, row, seconds, fraction};
}

std::string Describe(const BlockFormat& format) {
    return std::string(format.sixteenBit ? "16-bit " : "8-bit ") + (format.stereo ? "stereo" : "mono");
}

void OnStopSignal(int) {
    StopRendering();
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace

int RunRenderCommand(const RenderOptions& options) {
    const std::string& input = options.input;
    std::unique_ptr<CModule> module = CreateModuleForPath(input);
    if (!module) {
        std::fprintf(stderr, "kelpa-render: %s: not a module file name (.s3m, .mod or .it expected)\n",
                     input.c_str());
        return kExitFile;
    }
    if (const Status status = OpenModule(*module, input)) {
        ReportStatus(input, status);
        return kExitFile;
    }
    if (options.info) {
        PrintSongInfo(*module, stdout);
        return kExitOk;
    }

    const BlockFormat format{!options.mono, !options.eightBit};
    const size_t blockBytes = BlockBytes(format);
    const uint64_t capBlocks = BlocksFor(options.maxSeconds);
    const uint64_t maxBlocks = options.seconds > 0 ? std::min(BlocksFor(options.seconds), capBlocks) : capBlocks;
    if (maxBlocks > kMaxWavDataBytes / blockBytes) {
        std::fprintf(stderr, "kelpa-render: at most %.0f seconds of %s audio fit in a WAV file\n",
                     std::floor(SecondsOf(kMaxWavDataBytes / blockBytes)), Describe(format).c_str());
        return kExitUsage;
    }
    const std::string output = options.output.empty() ? DefaultOutputPath(input) : options.output;
    const std::string outputName = output == "-" ? "standard output" : output;
    if (output == "-" && isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "kelpa-render: standard output is a terminal; redirect it or name a file with -o\n");
        return kExitUsage;
    }
    if (output != "-" && SameFile(output, input)) {
        std::fprintf(stderr, "kelpa-render: %s: the output would overwrite the module file\n", output.c_str());
        return kExitUsage;
    }

    for (int channel : options.mutedChannels) module->channelEnabled[channel] = 0;
    CMixer mixer;
    mixer.module = module.get();
    if (const Status status = StartSong(mixer, format, options.loop)) {
        ReportStatus(input, status);
        return kExitFile;
    }

    WavWriter writer;
    const WavFormat wavFormat{static_cast<uint16_t>(format.stereo ? 2 : 1),
                              static_cast<uint16_t>(format.sixteenBit ? 16 : 8), kRenderRate};
    if (!writer.Open(output, wavFormat)) {
        std::fprintf(stderr, "kelpa-render: %s: cannot create the file: %s\n", outputName.c_str(),
                     writer.Error().c_str());
        return kExitFile;
    }

    uint64_t blocks = 0;
    ProgressDisplay progress(!options.quiet && isatty(STDERR_FILENO) ? stderr : nullptr);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    const auto started = std::chrono::steady_clock::now();
    uint64_t written = 0;
    const RenderEnd end = RenderSong(
        mixer, format, maxBlocks,
        [&](const uint8_t* bytes, size_t size) {
            if (!writer.Write(bytes, size)) return false;
            progress.Update(ProgressOf(*module, ++written, options.seconds));
            return true;
        },
        blocks);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    if (end == RenderEnd::kSinkFailed || !writer.Finish()) {
        progress.Clear();
        std::fprintf(stderr, "kelpa-render: %s: cannot write: %s\n", outputName.c_str(), writer.Error().c_str());
        writer.Discard();
        return kExitFile;
    }
    const double seconds = SecondsOf(blocks);
    const bool capBinds = options.seconds <= 0 || BlocksFor(options.seconds) > capBlocks;
    const bool capped = end == RenderEnd::kBlockLimit && capBinds;
    const char* reason = end == RenderEnd::kSongEnded ? "the song ended"
                         : end == RenderEnd::kStopped ? "interrupted"
                         : capped                     ? "stopped at the limit"
                                                      : "stopped as asked";
    char summary[256];
    std::snprintf(summary, sizeof summary, "%s: %s of %s audio at %u Hz (%llu blocks); %s; rendered in %.1f s",
                  outputName.c_str(), FormatSongTime(seconds).c_str(), Describe(format).c_str(), kRenderRate,
                  static_cast<unsigned long long>(blocks), reason, elapsed);
    progress.Summary(summary);
    if (capped) {
        std::fprintf(stderr, "kelpa-render: %s: stopped after %s, the limit (--max-seconds)\n", input.c_str(),
                     FormatSongTime(seconds).c_str());
    }
    if (end == RenderEnd::kStopped) {
        std::fprintf(stderr, "kelpa-render: interrupted; %s holds the first %s\n", outputName.c_str(),
                     FormatSongTime(seconds).c_str());
        return kExitInterrupted;
    }
    return kExitOk;
}
