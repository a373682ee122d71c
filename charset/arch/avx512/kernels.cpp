/*
 * Fills the "avx512" CharsetKernels table with the seven passes and 64.
 */
#include "passes.hpp"

namespace charset::avx512 {

const CharsetKernels kernels = {
    "avx512", Utf8Check, 64, Utf8ToTable, Utf8ToTableEach, PairsToUtf8, PairTextsToUtf8, PairCheck, PairTextsCheck,
};

}  // namespace charset::avx512
