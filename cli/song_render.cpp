#include "cli/song_render.h"

#include <algorithm>
#include <csignal>

#include "mixer/mix_buffers.h"

namespace {

volatile std::sig_atomic_t g_bStopRequested = 0;

}  // namespace

size_t FrameBytes(const BlockFormat& format) {
    return size_t{format.stereo ? 2u : 1u} * (format.sixteenBit ? 2u : 1u);
}

size_t BlockBytes(const BlockFormat& format) {
    return static_cast<size_t>(kBlockFrames) * FrameBytes(format);
}

Status StartSong(CMixer& mixer, const BlockFormat& format, bool loop) {
    return mixer.StartPlayState(0, 0, kRenderRate, format.stereo ? 1 : 0, format.sixteenBit ? 1 : 0,
                                loop ? 1 : 0, 0, nullptr);
}

RenderResult RenderSong(CMixer& mixer, const BlockFormat& format, uint64_t maxFrames, const BlockSink& sink) {
    const CPlayState* song = mixer.module->firstPlayState;
    uint64_t frames = 0;
    while (frames < maxFrames) {
        if (g_bStopRequested) return {RenderEnd::kStopped, frames};
        ClearOutputBlock();
        mixer.RenderBlock();
        const uint64_t take = std::min<uint64_t>(kBlockFrames, maxFrames - frames);
        if (!sink(g_pOutputBlock, static_cast<size_t>(take) * FrameBytes(format))) {
            return {RenderEnd::kSinkFailed, frames};
        }
        frames += take;
        // The block in which the song ended is kept whole: it holds the song's last tick.
        if (!song->playing) return {RenderEnd::kSongEnded, frames};
    }
    return {RenderEnd::kLengthLimit, frames};
}

void StopRendering() {
    g_bStopRequested = 1;
}
