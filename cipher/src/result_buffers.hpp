// One thread's result storage, whatever keeps it per thread: two buffers,
// each call taking the one the previous call did not (result_store.hpp).
#ifndef VANTOK_RESULT_BUFFERS_HPP
#define VANTOK_RESULT_BUFFERS_HPP

#include <cstddef>
#include <memory>
#include <span>

namespace vantok {

// A buffer that grows to fit and gives back memory only after a large result
// has been followed by a much smaller one, so that one huge text does not pin
// its memory for the life of the thread.
class ReusableBuffer {
public:
    // Throws std::bad_alloc when the memory cannot be had; the buffer is then
    // empty and as usable as before.
    char* Fit(std::size_t bytes) {
        if (!Keeps(bytes)) {
            // Release before allocating, so that peaks do not add up.
            data_.reset();
            capacity_ = 0;
            data_ = std::make_unique_for_overwrite<char[]>(bytes);
            capacity_ = bytes;
        }
        return data_.get();
    }

    // Whether Fit(bytes) keeps the buffer as it is.
    bool Keeps(std::size_t bytes) const {
        constexpr std::size_t KeepAtMost = std::size_t{1} << 20;
        const bool tooSmall = bytes > capacity_;
        const bool wasteful = capacity_ > KeepAtMost && capacity_ / 4 > bytes;
        return !tooSmall && !wasteful;
    }

    std::span<char> Contents() const {
        return {data_.get(), capacity_};
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
};

// The two buffers; the members do what NextResultStorage,
// SpareResultStorage and KeepsSpareResultStorage promise.
class ResultBuffers {
public:
    std::span<char> Next(std::size_t size) {
        // The buffer the previous call did not use; the previous result
        // stays where it is, so it may be this call's input and survives a
        // failure.
        const unsigned next = last_ ^ 1;
        char* data = buffers_[next].Fit(size + 1);
        last_ = next;
        data[size] = '\0';
        return {data, size};
    }

    std::span<char> Spare() const {
        const std::span<char> buffer = buffers_[last_ ^ 1].Contents();
        return buffer.empty() ? buffer : buffer.first(buffer.size() - 1);
    }

    bool KeepsSpare(std::size_t size) const {
        return buffers_[last_ ^ 1].Keeps(size + 1);
    }

private:
    ReusableBuffer buffers_[2];
    unsigned last_ = 0;
};

}  // namespace vantok

#endif  // VANTOK_RESULT_BUFFERS_HPP
