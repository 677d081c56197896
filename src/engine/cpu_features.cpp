/*
 * Reports AVX2 support, asked once, and only in builds with SIFTERRA_AVX2.
 */
#include "cpu_features.h"

namespace cpu {

bool HasAvx2()
{
#if defined(SIFTERRA_AVX2)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace cpu
