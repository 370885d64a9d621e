// UTF-8 resource texts to the program's code page.
#include "platform/Resources.h"

#include "platform/Flavour.h"

#include <cerrno>
#include <iconv.h>

namespace kq {
namespace {

// One converter per code page and thread; iconv descriptors keep state.
class Converter {
public:
    // For any code page but these two the descriptor stays invalid, and Convert must not be
    // called; ResourceText checks Valid() first.
    explicit Converter(UINT codePage) : m_codePage(codePage) {
        const char* name = codePage == 932 ? "CP932" : codePage == 1252 ? "WINDOWS-1252" : nullptr;
        m_cd = name ? iconv_open(name, "UTF-8") : reinterpret_cast<iconv_t>(-1);
    }
    ~Converter() {
        if (Valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    UINT CodePage() const { return m_codePage; }

    std::string Convert(std::string_view utf8) {
        std::string out;
        out.reserve(utf8.size());
        // Puts the descriptor back in its initial state, so nothing left over from an earlier text
        // affects this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(utf8.data());
        size_t inLeft = utf8.size();
        char buffer[256];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t result = iconv(m_cd, &in, &inLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (result != static_cast<size_t>(-1)) continue;
            // The buffer is full, but its bytes are already appended and in and inLeft have
            // advanced, so the next round simply goes on.
            if (errno == E2BIG) continue;
            // A character the code page lacks, or bytes that are not UTF-8:
            // one '?' for the whole character.
            out += '?';
            size_t skip = 1;
            // Continuation bytes have the form 10xxxxxx. For a rejected E2 82 AC, skip grows from
            // 1 to 3, giving one '?' instead of three.
            while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80)
                ++skip;
            // EINVAL means the text ends inside a character, so the remaining bytes all go under
            // the one '?'.
            if (errno == EINVAL) skip = inLeft;
            in += skip;
            inLeft -= skip;
        }
        return out;
    }

private:
    UINT m_codePage;
    iconv_t m_cd;
};

} // namespace

std::string ResourceText(std::string_view utf8) {
    return ResourceText(utf8, GetACP());
}

std::string ResourceText(std::string_view utf8, UINT codePage) {
    thread_local Converter cp1252(1252);
    thread_local Converter cp932(932);
    Converter* converter = codePage == 932 ? &cp932 : codePage == 1252 ? &cp1252 : nullptr;
    // Without a usable converter the caller gets the UTF-8 bytes unchanged.
    if (!converter || !converter->Valid()) return std::string(utf8);
    return converter->Convert(utf8);
}

} // namespace kq
