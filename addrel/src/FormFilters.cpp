/*
 * Cleans text from form fields: one filter drops control characters, a second builds on it and
 * keeps only the characters allowed in names, and a third reduces an address field to a dotted
 * address or 0.0.0.0.
 */
#include "addrel/FormFilters.h"

#include "platform/Text.h"
#include "platform/Winsock.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* kNameCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890-_.";

// NUL and 127 do not count, so both stay in the text that RemoveControlCharacters returns.
bool IsControl(unsigned char c) {
    return c >= 1 && c <= 31;
}
} // namespace

std::string RemoveControlCharacters(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (!IsControl(c)) out += static_cast<char>(c);
    return out;
}

std::string FilterNameText(const std::string& text) {
    std::string plain = RemoveControlCharacters(text);
    std::string out;
    for (size_t i = 0; i < plain.size(); ++i) {
        auto c = static_cast<unsigned char>(plain[i]);
        if (IsDBCSLeadByte(c)) {
            ++i; // the trail byte goes with its lead byte
            continue;
        }
        // strchr also finds the list's terminating NUL, so without the first test a zero byte
        // would pass.
        if (c != 0 && std::strchr(kNameCharacters, c)) out += static_cast<char>(c);
    }
    return out;
}

std::string FilterAddressFieldText(const std::string& text) {
    auto end = std::find_if(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 1 && u <= 32;
    });
    std::string cut(text.begin(), end);
    // A NUL inside the text ends it as well.
    cut = cut.c_str();
    // inet_addr also accepts shorter forms such as 10.1, so the dots are counted first.
    if (cut.empty() || std::count(cut.begin(), cut.end(), '.') != 3) return "0.0.0.0";
    // The parser's failure value is also the broadcast address's value.
    if (inet_addr(cut.c_str()) == INADDR_NONE && cut != "255.255.255.255") return "0.0.0.0";
    return cut;
}
