#include "platform/LargeBuffer.h"

#include <cstdlib>
#include <sys/mman.h>

namespace kq {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a buffer gains little from huge pages and would waste room.
constexpr std::size_t kHugeFrom = 4 * kHugePage;
} // namespace

void* AllocateLargeBuffer(std::size_t bytes) {
    if (bytes < kHugeFrom) return std::malloc(bytes ? bytes : 1);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, rounded) != 0) return nullptr;
    // Only advice: without huge pages the buffer works as it is.
    madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void FreeLargeBuffer(void* buffer) {
    std::free(buffer);
}

} // namespace kq
