// Storage for the texts the exported functions return. Each thread has two
// buffers and each call takes the one the previous call did not, so a result
// stays valid until the thread's next call returns and may be that call's
// input. Buffers are reused, so once they are large enough a call allocates
// nothing. A thread's buffers are freed when it ends, and every thread's when
// the library is unloaded with dlclose, but not at process exit, when other
// threads may still be calling; calls from thread-exit handlers get storage
// too. A thread other than the main one that has called keeps the library
// loaded, past its dlclose, until the thread has ended.
#ifndef VANTOK_RESULT_STORE_HPP
#define VANTOK_RESULT_STORE_HPP

#include <cstddef>
#include <span>

namespace vantok {

// Returns storage for a result of `size` characters on this thread, with a
// zero byte already written after them. Throws std::bad_alloc when memory
// runs out; the previous result is then still intact and the storage as
// usable as before.
std::span<char> NextResultStorage(std::size_t size);

// The storage the next NextResultStorage call starts from, as it is,
// without taking it: room for a result of spare.size() characters (none
// before the thread's first calls). What is written there stays when
// NextResultStorage(size) follows and KeepsSpareResultStorage(size) is true,
// so a result whose length is found only while it is written can be
// written there first.
std::span<char> SpareResultStorage();
bool KeepsSpareResultStorage(std::size_t size);

}  // namespace vantok

#endif  // VANTOK_RESULT_STORE_HPP
