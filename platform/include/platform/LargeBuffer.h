// Memory for buffers of many megabytes that are filled at once after they
// are taken (a channel's samples read from a file). Where the system offers
// huge pages they are asked for, so that filling such a buffer takes a few
// hundred page faults instead of one per 4 KiB page; the contents are not
// cleared.
#pragma once

#include <cstddef>

namespace kq {

// bytes of uncleared memory, or null when there is not enough.
void* AllocateLargeBuffer(std::size_t bytes);
// Frees what AllocateLargeBuffer gave (null does nothing).
void FreeLargeBuffer(void* buffer);

} // namespace kq
