#include "result_store.hpp"

#include <memory>

namespace vantok {
namespace {

// A buffer that grows to fit and gives back memory only after a large result
// has been followed by a much smaller one, so that one huge text does not pin
// its memory for the life of the thread.
class ReusableBuffer {
public:
    char* Fit(std::size_t bytes) {
        constexpr std::size_t KeepAtMost = std::size_t{1} << 20;
        const bool tooSmall = bytes > capacity_;
        const bool wasteful = capacity_ > KeepAtMost && capacity_ / 4 > bytes;
        if (tooSmall || wasteful) {
            data_.reset();  // release before allocating, so peaks do not add up
            data_ = std::make_unique_for_overwrite<char[]>(bytes);
            capacity_ = bytes;
        }
        return data_.get();
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
};

struct ThreadResults {
    ReusableBuffer buffers[2];
    unsigned last = 0;
};

thread_local ThreadResults results;

}  // namespace

std::span<char> NextResultStorage(std::size_t size) {
    results.last ^= 1;
    char* data = results.buffers[results.last].Fit(size + 1);
    data[size] = '\0';
    return {data, size};
}

}  // namespace vantok
