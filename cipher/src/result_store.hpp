// Storage for the texts the exported functions return. Each thread has two
// buffers and each call takes the one the previous call did not, so a result
// stays valid until the thread's next call returns and may be that call's
// input. Buffers are reused, so once they are large enough a call allocates
// nothing.
#ifndef VANTOK_RESULT_STORE_HPP
#define VANTOK_RESULT_STORE_HPP

#include <cstddef>
#include <span>

namespace vantok {

// Returns storage for a result of `size` characters on this thread, with a
// zero byte already written after them.
std::span<char> NextResultStorage(std::size_t size);

}  // namespace vantok

#endif  // VANTOK_RESULT_STORE_HPP
