#include "text/byte_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/cpu_features.h"

#if defined(__SSE2__) || defined(SIFTERRA_AVX2)
#include <immintrin.h>
#endif

namespace text {

namespace {

// What a start must have to be worth a full compare: the needle's first and
// last bytes, once the haystack's bytes have been or'ed with the bits given
// (0x20 for a letter in the upper-case search, so that either case matches).
struct NeedleEnds {
    char FirstBit, LastBit, First, Last;
};

#if defined(__SSE2__)
// Sixteen starts at a time.
class Sse2Lanes {
public:
    static constexpr std::size_t kCount = 16;

    explicit Sse2Lanes(NeedleEnds ends)
        : firstBit_(_mm_set1_epi8(ends.FirstBit)), lastBit_(_mm_set1_epi8(ends.LastBit)),
          first_(_mm_set1_epi8(ends.First)), last_(_mm_set1_epi8(ends.Last))
    {
    }
    // A bit for each of the starts at `at` whose first byte and whose last
    // (at `atLast`) are the needle's.
    std::uint32_t Candidates(const char *at, const char *atLast) const
    {
        const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(atLast));
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(firsts, firstBit_), first_),
                                            _mm_cmpeq_epi8(_mm_or_si128(lasts, lastBit_), last_))));
    }

private:
    __m128i firstBit_, lastBit_, first_, last_;
};
#endif

#if defined(SIFTERRA_AVX2)
// Thirty-two starts at a time. No lambdas in its members: they would not
// share the members' target.
class Avx2Lanes {
public:
    static constexpr std::size_t kCount = 32;

    [[gnu::target("avx2")]] explicit Avx2Lanes(NeedleEnds ends)
        : firstBit_(_mm256_set1_epi8(ends.FirstBit)), lastBit_(_mm256_set1_epi8(ends.LastBit)),
          first_(_mm256_set1_epi8(ends.First)), last_(_mm256_set1_epi8(ends.Last))
    {
    }
    [[gnu::target("avx2")]] std::uint32_t Candidates(const char *at, const char *atLast) const
    {
        const __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
        const __m256i lasts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(atLast));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(firsts, firstBit_), first_),
                             _mm256_cmpeq_epi8(_mm256_or_si256(lasts, lastBit_), last_))));
    }

private:
    __m256i firstBit_, lastBit_, first_, last_;
};
#endif

// One start at a time: short haystacks, and processors without vectors.
class ByteLanes {
public:
    static constexpr std::size_t kCount = 1;

    explicit ByteLanes(NeedleEnds ends) : ends_(ends) {}
    std::uint32_t Candidates(const char *at, const char *atLast) const
    {
        return (*at | ends_.FirstBit) == ends_.First && (*atLast | ends_.LastBit) == ends_.Last;
    }

private:
    NeedleEnds ends_;
};

#if defined(__SSE2__)
using NarrowLanes = Sse2Lanes;
#else
using NarrowLanes = ByteLanes;
#endif

// The search behind IndexOf (kInUpper false) and IndexOfInUpper (true).
// Many candidate starts are tested at a time on the needle's first and last
// bytes; the few that pass are compared in full. In the upper-case search a
// letter of the needle matches a byte that equals it once the 0x20 bit is
// set in both, any other byte only itself. Haystacks with fewer starts than
// `Lanes` tests at a time take narrower lanes.
template <bool kInUpper, class Lanes, class... Narrower>
std::size_t Search(std::string_view haystack, std::string_view needle)
{
    const std::size_t n = needle.size();
    if (n == 0)
        return 0;
    if (n > haystack.size())
        return std::string_view::npos;
    const char *const h = haystack.data();
    const char *const w = needle.data();
    auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    // No upper-case copy holds a byte from a to z; the middle bytes are
    // caught by the compare below.
    if (kInUpper && (isLower(w[0]) || isLower(w[n - 1])))
        return std::string_view::npos;
    const std::size_t lastStart = haystack.size() - n;
    if constexpr (sizeof...(Narrower) > 0)
        if (lastStart + 1 < Lanes::kCount)
            return Search<kInUpper, Narrower...>(haystack, needle);
    auto caseBit = [](char c) {
        return static_cast<char>(kInUpper && c >= 'A' && c <= 'Z' ? 0x20 : 0);
    };
    const NeedleEnds ends{caseBit(w[0]), caseBit(w[n - 1]), static_cast<char>(w[0] | caseBit(w[0])),
                          static_cast<char>(w[n - 1] | caseBit(w[n - 1]))};
    // Compared in place: a call here would make the loop save its registers.
    auto middleMatches = [&](std::size_t at) {
        for (std::size_t k = 1; k + 1 < n; ++k)
            if ((kInUpper ? UpperChar(h[at + k]) : h[at + k]) != w[k])
                return false;
        return true;
    };
    const Lanes lanes(ends);
    for (std::size_t i = 0;; i += Lanes::kCount) {
        // The last lanes end at the last start, overlapping the ones before;
        // starts tested twice fail twice.
        const bool final = i + Lanes::kCount - 1 >= lastStart;
        if (final)
            i = lastStart - (Lanes::kCount - 1);
        for (std::uint32_t mask = lanes.Candidates(h + i, h + i + n - 1); mask != 0;
             mask &= mask - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(mask));
            if (middleMatches(at))
                return at;
        }
        if (final)
            return std::string_view::npos;
    }
}

template <bool kInUpper>
std::size_t SearchNarrow(std::string_view haystack, std::string_view needle)
{
    return Search<kInUpper, NarrowLanes, ByteLanes>(haystack, needle);
}

#if defined(SIFTERRA_AVX2)
// Flattened, so that the 32-byte code is inlined into the one function
// allowed to hold it.
template <bool kInUpper>
[[gnu::target("avx2"), gnu::flatten]] std::size_t SearchAvx2(std::string_view haystack,
                                                             std::string_view needle)
{
    return Search<kInUpper, Avx2Lanes, NarrowLanes, ByteLanes>(haystack, needle);
}
#endif

template <bool kInUpper>
std::size_t SearchWidest(std::string_view haystack, std::string_view needle)
{
#if defined(SIFTERRA_AVX2)
    if (cpu::HasAvx2())
        return SearchAvx2<kInUpper>(haystack, needle);
#endif
    return SearchNarrow<kInUpper>(haystack, needle);
}

} // namespace

std::size_t IndexOf(std::string_view haystack, std::string_view needle)
{
    return SearchWidest<false>(haystack, needle);
}

std::size_t IndexOfInUpper(std::string_view haystack, std::string_view needle)
{
    return SearchWidest<true>(haystack, needle);
}

std::string_view Copy(std::string_view s, std::int64_t start, std::int64_t count)
{
    if (count <= 0)
        return {};
    const std::int64_t from = std::max<std::int64_t>(start, 1) - 1;
    if (from >= static_cast<std::int64_t>(s.size()))
        return {};
    return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

namespace {

// Eight (or four) bytes at once: a byte from 'a' to 'z' loses its 0x20 bit,
// every other byte (those above 127 too) stays as it is.
template <class Word> Word UpperWord(Word x)
{
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101u);
    constexpr Word kHigh = static_cast<Word>(0x8080808080808080u);
    const Word low7 = x & ~kHigh;
    const Word fromA = low7 + (0x80 - 'a') * kOnes;     // high bit: >= 'a'
    const Word pastZ = low7 + (0x80 - 'z' - 1) * kOnes; // high bit: > 'z'
    const Word lower = fromA & ~pastZ & ~x & kHigh;
    return x ^ (lower >> 2);
}

template <class Word> void UpperWordAt(const char *src, char *dst)
{
    Word word;
    std::memcpy(&word, src, sizeof word);
    word = UpperWord(word);
    std::memcpy(dst, &word, sizeof word);
}

// Texts longer than 16 bytes, kept apart so that the short ones (most
// fields) take no set-up.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void UpperCaseLong(const char *src, char *dst, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // 'a'..'z' shifted to the bottom of the signed range, then one compare;
    // the last block overlaps the one before.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i bit = _mm_set1_epi8(0x20);
    auto block = [&](std::size_t at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + at));
        const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(x, shift), limit);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + at),
                         _mm_xor_si128(x, _mm_and_si128(lower, bit)));
    };
    for (; n - i > 16; i += 16)
        block(i);
    block(n - 16);
#else
    for (; n - i > 8; i += 8)
        UpperWordAt<std::uint64_t>(src + i, dst + i);
    UpperWordAt<std::uint64_t>(src + n - 8, dst + n - 8);
#endif
}

} // namespace

void UpperCase(std::string_view s, std::string &out)
{
    const std::size_t n = s.size();
    out.resize(n);
    const char *src = s.data();
    char *dst = out.data();
    // Short texts in two overlapping words: upper-casing a byte twice is
    // harmless, also when `s` is `out` itself.
    if (n > 16) {
        UpperCaseLong(src, dst, n);
    } else if (n >= 8) {
        UpperWordAt<std::uint64_t>(src, dst);
        UpperWordAt<std::uint64_t>(src + n - 8, dst + n - 8);
    } else if (n >= 4) {
        UpperWordAt<std::uint32_t>(src, dst);
        UpperWordAt<std::uint32_t>(src + n - 4, dst + n - 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = UpperChar(src[i]);
    }
}

std::string UpperCase(std::string_view s)
{
    std::string out;
    UpperCase(s, out);
    return out;
}

std::string_view Trim(std::string_view s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 32)
        --end;
    return s.substr(begin, end - begin);
}

namespace {

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// Accumulates digits into a magnitude, rejecting an empty run, a stray
// character and anything beyond `limit`.
std::optional<std::uint64_t> ParseMagnitude(std::string_view digits, int base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = DigitValue(c, base);
        if (d < 0)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int32_t> ParseInt32(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);

    // Hexadecimal: the 32 bits are taken as they stand, so $FFFFFFFF is -1.
    for (std::string_view marker : {"$", "0x", "0X", "x", "X"}) {
        if (StartsWith(s, marker)) {
            const auto v = ParseMagnitude(s.substr(marker.size()), 16, 0xFFFFFFFFu);
            if (!v)
                return std::nullopt;
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
        }
    }

    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const auto v = ParseMagnitude(s, 10, limit);
    if (!v)
        return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(*v);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string NotAnIntegerMessage(std::string_view s)
{
    std::string message = "'";
    message += s;
    message += "' is not a valid integer value";
    return message;
}

} // namespace text
