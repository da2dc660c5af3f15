// Rendering a song block after block, exactly as the streaming driver feeds the
// sound card: ClearOutputBlock, then the mixer's RenderBlock, then the block's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "mixer/mixer.h"

constexpr uint32_t kRenderRate = 44100;

struct BlockFormat {
    bool stereo;
    bool sixteenBit;
};

// Bytes of one frame: 4 for 16-bit stereo, 2 for 16-bit mono or 8-bit stereo, 1 for 8-bit mono.
size_t FrameBytes(const BlockFormat& format);
// Bytes of one 1024-frame block.
size_t BlockBytes(const BlockFormat& format);

// Starts the module's main play state at order 0, row 0, at 44100 frames per second.
Status StartSong(CMixer& mixer, const BlockFormat& format, bool loop);

enum class RenderEnd { kSongEnded, kLengthLimit, kStopped, kSinkFailed };

struct RenderResult {
    RenderEnd end;
    uint64_t frames;  // frames the sink took
};

// Takes each block's bytes; false ends the render (the output failed).
using BlockSink = std::function<bool(const uint8_t* bytes, size_t size)>;

// Renders until the main play state stops playing, `maxFrames` frames are done, the
// sink fails or StopRendering is called. The sink gets whole blocks, except a last one
// cut at `maxFrames`; the block in which the song ends is passed whole.
RenderResult RenderSong(CMixer& mixer, const BlockFormat& format, uint64_t maxFrames, const BlockSink& sink);

// Ends a running render after its current block; safe to call from a signal handler.
void StopRendering();
