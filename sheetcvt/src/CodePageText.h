// Cell text arrives in the program's code page (1252 or 932): cut to a byte
// limit without splitting a double-byte character, and converted to UTF-16
// for the workbook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sheetcvt {

// Longest prefix of at most maxBytes bytes that keeps double-byte characters
// of codePage whole; a lead byte without its trail at the end is left out.
size_t WholeCharacterPrefix(std::string_view text, size_t maxBytes, unsigned codePage);

// Converts code-page text to UTF-16. Bytes the code page does not define
// become U+FFFD; a double-byte character cut off at the end is left out. One converter per object; not shared between threads.
class Utf16Converter {
public:
    explicit Utf16Converter(unsigned codePage);
    ~Utf16Converter();
    Utf16Converter(const Utf16Converter&) = delete;
    Utf16Converter& operator=(const Utf16Converter&) = delete;

    std::u16string Convert(std::string_view text);

private:
    void* iconv_; // iconv_t, or (void*)-1 when the code page is unknown
};

} // namespace sheetcvt
