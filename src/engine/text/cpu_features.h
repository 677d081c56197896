#pragma once

// What the processor offers beyond the instructions the program is built
// for: the hottest scans pick their widest code at run time, so that one
// build runs everywhere.

// Where single functions may hold 32-byte vector code (gnu::target), to be
// called only when HasAvx2().
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SIFTERRA_AVX2 1
#endif

namespace cpu {

// True when 32-byte vector code (AVX2) may run here. Inline, as it is asked
// once a search: the compiler's own record of the processor, set up before
// main, is read, with no call and no guard.
inline bool HasAvx2()
{
#if defined(SIFTERRA_AVX2)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace cpu
