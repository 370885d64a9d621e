// Formats arbitrary bytes as a step text with a list of values whose kinds
// and count the first two bytes choose: a text whose conversions do not
// match is refused, and one that is used never reads past its values.
#include "StepText.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int count = data[0] % 8;
    std::vector<StepValue> values;
    for (int i = 0; i < count; ++i) {
        if (data[1] & (1u << i))
            values.emplace_back(i % 2 ? INT_MIN : INT_MAX);
        else
            values.emplace_back(std::string(static_cast<size_t>(i) * 40, 'x'));
    }
    const std::string format(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::optional<std::string> text = FormatChecked(format, values);
    // Every conversion takes at most a three-digit width of output.
    if (text && text->size() > format.size() + static_cast<size_t>(count) * 1000) std::abort();
    return 0;
}
