#include "cli/song_render.h"

#include <csignal>

#include "mixer/mix_buffers.h"

namespace {

volatile std::sig_atomic_t g_bStopRequested = 0;

}  // namespace

size_t BlockBytes(const BlockFormat& format) {
    return static_cast<size_t>(kBlockFrames) * (format.stereo ? 2 : 1) * (format.sixteenBit ? 2 : 1);
}

Status StartSong(CMixer& mixer, const BlockFormat& format, bool loop) {
    return mixer.StartPlayState(0, 0, kRenderRate, format.stereo ? 1 : 0, format.sixteenBit ? 1 : 0,
                                loop ? 1 : 0, 0, nullptr);
}

RenderEnd RenderSong(CMixer& mixer, const BlockFormat& format, uint64_t maxBlocks, const BlockSink& sink,
                     uint64_t& blocksDone) {
    const size_t bytes = BlockBytes(format);
    const CPlayState* song = mixer.module->firstPlayState;
    blocksDone = 0;
    while (blocksDone < maxBlocks) {
        if (g_bStopRequested) return RenderEnd::kStopped;
        ClearOutputBlock();
        mixer.RenderBlock();
        if (!sink(g_pOutputBlock, bytes)) return RenderEnd::kSinkFailed;
        ++blocksDone;
        // The block in which the song ended is kept whole: it holds the song's last tick.
        if (!song->playing) return RenderEnd::kSongEnded;
    }
    return RenderEnd::kBlockLimit;
}

void StopRendering() {
    g_bStopRequested = 1;
}
