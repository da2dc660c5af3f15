// The per-frame arithmetic of the channel resampler, and its fast form for a stretch
// of frames that meets no boundary rule. Used by mix_channel.cpp only.
//
// A frame interpolates between the point at the position (a) and the next point
// forwards (b) with the top 8 bits f of the position's fraction:
// v = ((256 - f) x a + f x b) >> 8; scales it by the volume g (0..63) and adds it,
// panned, to the mix buffer. On the 16-bit output path a and b are 0..65535 (an
// 8-bit sample point times 256), s = ((v - 32768) x g) >> 6, and stereo adds
// (s x (16 - pan)) >> 4 and (s x pan) >> 4; on the 8-bit path a and b are 0..255
// (a 16-bit point's high byte) and the volume and pan tables do the scaling.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpa::mix {

// What one call scales and pans every frame by.
struct Gains {
    int32_t volume;             // g, 0..63
    int32_t left, right;        // 16-bit output: 16 - pan and pan, in sixteenths
    const int8_t* volumeRow;    // 8-bit output: the volume table's row g
    const int8_t (*panRow)[2];  // 8-bit output: the pan table's row
};

// A sample point as the output width wants it.
template <bool kOut16, bool kSample16>
inline int32_t Point(const uint8_t* p) {
    if constexpr (kSample16) {
        if constexpr (kOut16) {
            return p[0] | (p[1] << 8);
        } else {
            return p[1];
        }
    } else if constexpr (kOut16) {
        return p[0] << 8;
    } else {
        return p[0];
    }
}

// ((256 - f) x a + f x b) >> 8 with one multiplication: 256 a is a multiple of 256.
inline int32_t Interpolate(int32_t a, int32_t b, uint32_t fraction) {
    return a + ((static_cast<int32_t>(fraction >> 24) * (b - a)) >> 8);
}

template <bool kOut16, bool kStereo>
inline void AddFrame(int32_t* mix, int32_t value, const Gains& gains) {
    if constexpr (kOut16) {
        const int32_t s = ((value - 32768) * gains.volume) >> 6;
        if constexpr (kStereo) {
            mix[0] += (s * gains.left) >> 4;
            mix[1] += (s * gains.right) >> 4;
        } else {
            mix[0] += s;
        }
    } else {
        const int8_t s = gains.volumeRow[value];
        if constexpr (kStereo) {
            const int8_t* share = gains.panRow[static_cast<uint8_t>(s)];
            mix[0] += share[0];
            mix[1] += share[1];
        } else {
            mix[0] += s;
        }
    }
}

#if defined(__SSE2__)
// Four frames of the 16-bit output path at once, with exactly the results of
// AddFrame. With a' = a - 32768 and b' = b - 32768 (signed 16-bit),
// v - 32768 = ((256 - f) x a' + f x b') >> 8, since 256 x 32768 is a multiple of
// 256: one multiply-add of the word pair (a', b') with the pair (256 - f, f). Every
// later product has one factor below 2^15 in magnitude and the other at most 64,
// so multiply-adds against a zero high word give them exactly.
template <bool kStereo, bool kSample16>
inline void MixGroups16(const uint8_t* base, int64_t& acc, int64_t delta, int32_t*& mix, uint32_t groups,
                        const Gains& gains) {
    constexpr int kPoint = kSample16 ? 2 : 1;
    const uint32_t fracStep = static_cast<uint32_t>(delta);
    const uint32_t frac0 = static_cast<uint32_t>(acc);
    __m128i frac = _mm_setr_epi32(static_cast<int32_t>(frac0), static_cast<int32_t>(frac0 + fracStep),
                                  static_cast<int32_t>(frac0 + 2 * fracStep),
                                  static_cast<int32_t>(frac0 + 3 * fracStep));
    const __m128i fracGroupStep = _mm_set1_epi32(static_cast<int32_t>(4 * fracStep));
    const __m128i k256 = _mm_set1_epi32(256);
    const __m128i centre = _mm_set1_epi32(static_cast<int32_t>(0x80008000u));
    const __m128i volume = _mm_set1_epi32(gains.volume);
    const __m128i left = _mm_set1_epi32(gains.left);
    const __m128i right = _mm_set1_epi32(gains.right);
    for (uint32_t group = 0; group < groups; ++group) {
        const uint8_t* p0 = base + (acc >> 32) * kPoint;
        const uint8_t* p1 = base + ((acc + delta) >> 32) * kPoint;
        const uint8_t* p2 = base + ((acc + 2 * delta) >> 32) * kPoint;
        const uint8_t* p3 = base + ((acc + 3 * delta) >> 32) * kPoint;
        acc += 4 * delta;
        __m128i points;  // per frame the word pair (a, b), unsigned, centred on 32768
        if constexpr (kSample16) {
            int32_t w0, w1, w2, w3;
            std::memcpy(&w0, p0, 4);
            std::memcpy(&w1, p1, 4);
            std::memcpy(&w2, p2, 4);
            std::memcpy(&w3, p3, 4);
            points = _mm_setr_epi32(w0, w1, w2, w3);
        } else {
            uint16_t w0, w1, w2, w3;
            std::memcpy(&w0, p0, 2);
            std::memcpy(&w1, p1, 2);
            std::memcpy(&w2, p2, 2);
            std::memcpy(&w3, p3, 2);
            __m128i bytes = _mm_cvtsi32_si128(w0);
            bytes = _mm_insert_epi16(bytes, w1, 1);
            bytes = _mm_insert_epi16(bytes, w2, 2);
            bytes = _mm_insert_epi16(bytes, w3, 3);
            points = _mm_unpacklo_epi8(_mm_setzero_si128(), bytes);  // each byte times 256
        }
        const __m128i f = _mm_srli_epi32(frac, 24);
        const __m128i weights = _mm_add_epi32(_mm_sub_epi32(k256, f), _mm_slli_epi32(f, 16));
        const __m128i v = _mm_srai_epi32(_mm_madd_epi16(_mm_xor_si128(points, centre), weights), 8);
        const __m128i s = _mm_srai_epi32(_mm_madd_epi16(v, volume), 6);
        if constexpr (kStereo) {
            const __m128i l = _mm_srai_epi32(_mm_madd_epi16(s, left), 4);
            const __m128i r = _mm_srai_epi32(_mm_madd_epi16(s, right), 4);
            __m128i* out = reinterpret_cast<__m128i*>(mix);
            _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), _mm_unpacklo_epi32(l, r)));
            _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), _mm_unpackhi_epi32(l, r)));
            mix += 8;
        } else {
            __m128i* out = reinterpret_cast<__m128i*>(mix);
            _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), s));
            mix += 4;
        }
        frac = _mm_add_epi32(frac, fracGroupStep);
    }
}
#endif

// `frames` frames from `base` (the stretch's first position) on: the integer part of
// `acc` counts the points moved, its low 32 bits are the fraction; `delta` is the
// signed step. Every point the stretch reaches, and the one after it, lies inside
// the data, so no rule but the arithmetic applies.
template <bool kOut16, bool kStereo, bool kSample16>
inline void MixStretch(const uint8_t* base, int64_t& acc, int64_t delta, int32_t*& mix, uint32_t frames,
                       const Gains& gains) {
    constexpr int kPoint = kSample16 ? 2 : 1;
    constexpr int kValues = kStereo ? 2 : 1;
#if defined(__SSE2__)
    if constexpr (kOut16) {
        MixGroups16<kStereo, kSample16>(base, acc, delta, mix, frames / 4, gains);
        frames %= 4;
    }
#endif
    for (uint32_t i = 0; i < frames; ++i) {
        const uint8_t* p = base + (acc >> 32) * kPoint;
        const int32_t value = Interpolate(Point<kOut16, kSample16>(p), Point<kOut16, kSample16>(p + kPoint),
                                          static_cast<uint32_t>(acc));
        AddFrame<kOut16, kStereo>(mix, value, gains);
        mix += kValues;
        acc += delta;
    }
}

}  // namespace kelpa::mix
