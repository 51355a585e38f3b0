#pragma once

// Marks a function whose loops are most of the time-scale routines' work: where the processor has
// AVX2 it is also compiled for it and chosen at load time, working on twice as many values at once.
// The results are the same bits either way, since the loops so marked form every value with the
// same rounded operations in the same order whatever the vector width.

#if defined(__x86_64__) && defined(__GNUC__)
#define TUVI_WIDEST_VECTORS [[gnu::target_clones("avx2", "default")]]
#else
#define TUVI_WIDEST_VECTORS
#endif
