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

RenderResult RenderSong(CMixer& mixer, const BlockFormat& format, uint64_t maxBlocks, const BlockSink& sink) {
    const size_t bytes = BlockBytes(format);
    const CPlayState* song = mixer.module->firstPlayState;
    uint64_t blocks = 0;
    while (blocks < maxBlocks) {
        if (g_bStopRequested) return {RenderEnd::kStopped, blocks};
        ClearOutputBlock();
        mixer.RenderBlock();
        if (!sink(g_pOutputBlock, bytes)) return {RenderEnd::kSinkFailed, blocks};
        ++blocks;
        // The block in which the song ended is kept whole: it holds the song's last tick.
        if (!song->playing) return {RenderEnd::kSongEnded, blocks};
    }
    return {RenderEnd::kBlockLimit, blocks};
}

void StopRendering() {
    g_bStopRequested = 1;
}
