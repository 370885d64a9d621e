#include "CodePageText.h"

#include <cerrno>
#include <iconv.h>
#include <string>

namespace sheetcvt {
namespace {
bool IsLead932(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
} // namespace

size_t WholeCharacterPrefix(std::string_view text, size_t maxBytes, unsigned codePage) {
    const size_t limit = text.size() < maxBytes ? text.size() : maxBytes;
    if (codePage != 932) return limit;
    // A text that fits may still end in a lead byte without its trail (a
    // comment cut by a fixed-width field of the data file): that byte goes
    // too, so no reader meets half a character.
    size_t i = 0;
    while (i < limit) {
        size_t step = IsLead932(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}

Utf16Converter::Utf16Converter(unsigned codePage) {
    std::string name = "CP" + std::to_string(codePage);
    iconv_ = iconv_open("UTF-16LE", name.c_str());
}

Utf16Converter::~Utf16Converter() {
    if (iconv_ != kNoConverter) iconv_close(static_cast<iconv_t>(iconv_));
}

std::u16string Utf16Converter::Convert(std::string_view text) {
    std::u16string result;
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii || iconv_ == kNoConverter) {
        // ASCII is the same in every code page; an unknown code page is taken
        // byte for byte.
        result.reserve(text.size());
        for (char c : text)
            result.push_back(static_cast<unsigned char>(c));
        return result;
    }
    iconv_t cd = static_cast<iconv_t>(iconv_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break; // cannot happen: 4 bytes per input byte suffice
        // A double-byte character cut off at the end of the text is left out,
        // as the worksheet labels leave it out; an undefined byte is marked.
        if (errno == EINVAL) break;
        if (outLeft < 2) break;
        *outPtr++ = static_cast<char>(0xFD);
        *outPtr++ = static_cast<char>(0xFF);
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    size_t bytes = out.size() - outLeft;
    result.resize(bytes / 2);
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                          (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    return result;
}

} // namespace sheetcvt
