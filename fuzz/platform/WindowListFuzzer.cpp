// Parses the input as a window list from the runtime folder, writes the
// entries back and parses that again: the written form must read back to
// the same entries.
#include "../../platform/src/core/WindowList.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto entries =
        kq::ParseWindowList(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto once = kq::ParseWindowList(kq::FormatWindowList(entries));
    if (once.size() != entries.size()) __builtin_trap();
    const auto twice = kq::ParseWindowList(kq::FormatWindowList(once));
    if (twice != once) __builtin_trap();
    return 0;
}
