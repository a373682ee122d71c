/*
 * Picks the charset kernel table for a core path, one case per entry of VANTOK_INSTRUCTION_SETS,
 * and gives the table of the active path.
 */
#include <vantok/core/path_in_use.hpp>

#include "kernels.hpp"

const CharsetKernels& CharsetKernelsOf(vantok::Path path) {
    switch (path) {
#define CHARSET_KERNELS_OF(path, folder, features) \
    case vantok::Path::path:                       \
        return charset::folder::kernels;
        VANTOK_INSTRUCTION_SETS(CHARSET_KERNELS_OF)
#undef CHARSET_KERNELS_OF
    }
    return charset::scalar::kernels;
}

const CharsetKernels& ActiveCharsetKernels() {
    return CharsetKernelsOf(vantok::ActivePath());
}
