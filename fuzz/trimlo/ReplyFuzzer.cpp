// Converts arbitrary bytes as a received reply in a receive buffer of its
// own size, and checks that no byte beyond the reply's length word changed.
#include "UnitMessages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the receive buffer, so the sanitizer sees any access past it.
    std::vector<uint8_t> buffer(kUnitReceiveBufferSize);
    std::memcpy(buffer.data(), data, size < buffer.size() ? size : buffer.size());
    const std::vector<uint8_t> before = buffer;

    BOOL converted = MessageToHostOrder(buffer.data());

    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length = length << 8 | before[static_cast<size_t>(i)];
    size_t end = length < buffer.size() ? length : buffer.size();
    if (std::memcmp(buffer.data() + end, before.data() + end, buffer.size() - end) != 0)
        std::abort();
    if (converted && (length < static_cast<uint32_t>(kUnitMessageMinimumSize) ||
                      length > static_cast<uint32_t>(kUnitReceiveBufferSize)))
        std::abort();
    return 0;
}
