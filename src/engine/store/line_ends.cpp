#include "store/line_ends.h"

#include <algorithm>
#include <bit>

#include "text/cpu_features.h"

#if defined(__SSE2__) || defined(SIFTERRA_AVX2)
#include <immintrin.h>
#endif

namespace line_ends {

namespace {

// One chunk's masks: a bit for each line end, and whether a byte is beyond
// ASCII. Each Of below reads a chunk in steps of its own width, for a line
// end byte fixed when it is compiled.
struct ChunkMasks {
    std::uint64_t Ends;
    bool BeyondAscii;
};

#if defined(__SSE2__)
struct Sse2 {
    template <char End> static ChunkMasks Of(const char *chunk)
    {
        const __m128i end = _mm_set1_epi8(End);
        __m128i all = _mm_setzero_si128();
        std::uint64_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i part = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chunk + 16 * k));
            all = _mm_or_si128(all, part);
            mask |= std::uint64_t{static_cast<std::uint32_t>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(part, end)))}
                    << (16 * k);
        }
        return {mask, _mm_movemask_epi8(all) != 0};
    }
};
#else
struct Bytewise {
    template <char End> static ChunkMasks Of(const char *chunk)
    {
        std::uint64_t ends = 0;
        unsigned char all = 0;
        for (std::size_t i = 0; i < kChunkSize; ++i) {
            ends |= std::uint64_t{chunk[i] == End} << i;
            all |= static_cast<unsigned char>(chunk[i]);
        }
        return {ends, all >= 0x80};
    }
};
#endif

#if defined(SIFTERRA_AVX2)
struct Avx2 {
    template <char End> [[gnu::target("avx2")]] static ChunkMasks Of(const char *chunk)
    {
        const __m256i end = _mm256_set1_epi8(End);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(chunk));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(chunk + 32));
        // No lambda here: it would not share the function's target.
        const auto lowEnds =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, end)));
        const auto highEnds =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, end)));
        return {lowEnds | std::uint64_t{highEnds} << 32,
                _mm256_movemask_epi8(_mm256_or_si256(low, high)) != 0};
    }
};
#endif

// Writes at `out` the offsets of the line ends of one chunk (a bit each in
// `ends`) and returns where the next go. Four are written whatever the count
// (64 bytes rarely hold more lines), which spares a mispredicted branch per
// line; those past the count are overwritten later.
std::size_t *AppendEnds(std::size_t *out, std::size_t offset, std::uint64_t ends)
{
    std::size_t count = 0;
    for (std::size_t k = 0; k < 4; ++k, ends &= ends - 1) {
        out[k] = offset + static_cast<std::size_t>(std::countr_zero(ends));
        count += ends != 0;
    }
    for (; ends != 0; ends &= ends - 1)
        out[count++] = offset + static_cast<std::size_t>(std::countr_zero(ends));
    return out + count;
}

template <class Lanes, char End>
std::size_t *FindEnds(const char *bytes, std::size_t chunks, std::size_t offset, std::size_t *out,
                      std::uint64_t *beyondAscii)
{
    std::fill_n(beyondAscii, (chunks + 63) / 64, 0);
    for (std::size_t k = 0; k < chunks; ++k) {
        const ChunkMasks masks = Lanes::template Of<End>(bytes + k * kChunkSize);
        out = AppendEnds(out, offset + k * kChunkSize, masks.Ends);
        beyondAscii[k / 64] |= std::uint64_t{masks.BeyondAscii} << (k % 64);
    }
    return out;
}

// The rule is taken once a call, for many chunks: each search has a loop of
// its own.
template <class Lanes>
std::size_t *FindWith(const char *bytes, std::size_t chunks, std::size_t offset, std::size_t *out,
                      std::uint64_t *beyondAscii, LineEndRule rule)
{
    if (rule == LineEndRule::Lf)
        return FindEnds<Lanes, '\n'>(bytes, chunks, offset, out, beyondAscii);
    return FindEnds<Lanes, '\r'>(bytes, chunks, offset, out, beyondAscii);
}

#if defined(SIFTERRA_AVX2)
// Flattened, so that the 32-byte code is inlined into the one function
// allowed to hold it.
[[gnu::target("avx2"), gnu::flatten]] std::size_t *FindAvx2(const char *bytes, std::size_t chunks,
                                                            std::size_t offset, std::size_t *out,
                                                            std::uint64_t *beyondAscii,
                                                            LineEndRule rule)
{
    return FindWith<Avx2>(bytes, chunks, offset, out, beyondAscii, rule);
}
#endif

} // namespace

std::size_t *Find(const char *bytes, std::size_t chunks, std::size_t offset, std::size_t *out,
                  std::uint64_t *beyondAscii, LineEndRule rule)
{
#if defined(SIFTERRA_AVX2)
    if (cpu::HasAvx2())
        return FindAvx2(bytes, chunks, offset, out, beyondAscii, rule);
#endif
    return FindNarrow(bytes, chunks, offset, out, beyondAscii, rule);
}

std::size_t *FindNarrow(const char *bytes, std::size_t chunks, std::size_t offset, std::size_t *out,
                        std::uint64_t *beyondAscii, LineEndRule rule)
{
#if defined(__SSE2__)
    return FindWith<Sse2>(bytes, chunks, offset, out, beyondAscii, rule);
#else
    return FindWith<Bytewise>(bytes, chunks, offset, out, beyondAscii, rule);
#endif
}

} // namespace line_ends
