/*
 * Does Windows-style string work on code-page bytes: stepping, comparing, case folding, copying,
 * searching and converting to and from UTF-8. The lead-byte test decides which bytes form a pair,
 * and since a byte's role depends on those before it, the double-byte scans run forward from the
 * start of the text. Conversions take an iconv descriptor from a per-thread cache and run it
 * through one shared loop, which hands each refused sequence to a callback. ToUtf8 and FromUtf8
 * put substitutes there, while the two Name functions use escapes that can be turned back into the
 * original bytes.
 */
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE ch) {
    // The gap from 0xA0 to 0xDF matters: code page 932 has its single-byte katakana there. Any
    // other code page answers FALSE, so the double-byte branches below do nothing for it.
    if (codePage == 932) return (ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC);
    return FALSE;
}

BOOL IsDBCSLeadByte(BYTE ch) {
    return IsDBCSLeadByteEx(GetACP(), ch);
}

int _ismbblead(unsigned int ch) {
    return ch <= 0xFF && IsDBCSLeadByte(static_cast<BYTE>(ch));
}

LPSTR CharNext(LPCSTR text) {
    if (!text || !*text) return const_cast<LPSTR>(text);
    // A lead byte right before the terminator counts as one byte, so the step lands on the
    // terminator and not beyond it. At the terminator itself the pointer stays put, which CharPrev
    // uses to notice the end.
    if (IsDBCSLeadByte(static_cast<BYTE>(*text)) && text[1]) return const_cast<LPSTR>(text + 2);
    return const_cast<LPSTR>(text + 1);
}

LPSTR CharPrev(LPCSTR start, LPCSTR current) {
    if (!start || !current || current <= start) return const_cast<LPSTR>(start);
    // Walk from the start: a byte's role depends on everything before it.
    LPCSTR p = start;
    for (;;) {
        LPCSTR next = CharNext(p);
        // Answers the character that reaches or spans current. For 0x83 0x41 under code page 932,
        // both start + 1 and start + 2 give start. The next == p test ends the walk when current
        // lies past the terminator.
        if (next >= current || next == p) return const_cast<LPSTR>(p);
        p = next;
    }
}

namespace {
// Only ASCII letters change; accented letters of code page 1252 keep their case here and in
// everything built on the two folds.
inline int FoldUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
inline int FoldLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Compares at most count bytes, folding ASCII letters; with mbcs set, the
// trail byte of a double-byte character is compared unfolded.
int CompareNoCase(const unsigned char* a, const unsigned char* b, size_t count, bool mbcs) {
    const UINT cp = GetACP();
    bool trail = false;
    for (size_t i = 0; i < count; ++i) {
        int ca = a[i], cb = b[i];
        // Trail bytes can look like letters: under code page 932, 0x83 0x41 and 0x83 0x61 are
        // different characters and would compare equal if folded.
        if (!trail) ca = FoldLower(a[i]), cb = FoldLower(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        // Both bytes are equal here, so a zero means both texts end together. This is what stops
        // the callers that pass SIZE_MAX as the count.
        if (!ca) return 0;
        // Testing a alone is enough, because lead bytes are not ASCII letters and so b holds the
        // same byte. The !trail part keeps a trail byte that lies in the lead range from opening
        // another pair.
        trail = mbcs && !trail && IsDBCSLeadByteEx(cp, a[i]);
    }
    return 0;
}

template <int (*Fold)(unsigned char)> unsigned char* ChangeCase(unsigned char* text, bool mbcs) {
    if (!text) return text;
    const UINT cp = GetACP();
    for (unsigned char* p = text; *p; ++p) {
        if (mbcs && IsDBCSLeadByteEx(cp, *p)) {
            // A lone lead byte at the end must stop the loop: skipping its missing trail byte
            // would step over the terminator and carry on into foreign memory.
            if (!p[1]) break;
            ++p;
            continue;
        }
        *p = static_cast<unsigned char>(Fold(*p));
    }
    return text;
}

const unsigned char* U(const char* s) {
    return reinterpret_cast<const unsigned char*>(s);
}
} // namespace

int _stricmp(const char* a, const char* b) {
    return CompareNoCase(U(a), U(b), SIZE_MAX, false);
}
int _strnicmp(const char* a, const char* b, size_t count) {
    return CompareNoCase(U(a), U(b), count, false);
}
int _mbsicmp(const unsigned char* a, const unsigned char* b) {
    return CompareNoCase(a, b, SIZE_MAX, true);
}
int _mbsicmp(const char* a, const char* b) {
    return CompareNoCase(U(a), U(b), SIZE_MAX, true);
}
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t count) {
    return CompareNoCase(a, b, count, true);
}

char* _strupr(char* text) {
    ChangeCase<FoldUpper>(reinterpret_cast<unsigned char*>(text), false);
    return text;
}
char* _strlwr(char* text) {
    ChangeCase<FoldLower>(reinterpret_cast<unsigned char*>(text), false);
    return text;
}
unsigned char* _mbsupr(unsigned char* text) {
    return ChangeCase<FoldUpper>(text, true);
}
unsigned char* _mbslwr(unsigned char* text) {
    return ChangeCase<FoldLower>(text, true);
}

int lstrlen(LPCSTR text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}
int lstrcmp(LPCSTR a, LPCSTR b) {
    return std::strcmp(a ? a : "", b ? b : "");
}
int lstrcmpi(LPCSTR a, LPCSTR b) {
    return _mbsicmp(a ? a : "", b ? b : "");
}

// maxChars counts the terminator, so 4 with "abcdef" stores "abc". A null src stores an empty
// text; with a null dst or a count below 1 nothing is written.
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int maxChars) {
    if (!dst || maxChars <= 0) return dst;
    size_t n = 0;
    if (src)
        while (n + 1 < static_cast<size_t>(maxChars) && src[n])
            ++n;
    // The length is settled before any byte moves, and memmove allows src and dst to overlap.
    std::memmove(dst, src ? src : "", n);
    dst[n] = '\0';
    return dst;
}

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (!dst) return dst;
    // The extra byte is the terminator, and for a null src it is the only byte copied. The caller
    // must provide the room, as there is no bound here.
    std::memmove(dst, src ? src : "", (src ? std::strlen(src) : 0) + 1);
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
    if (!dst) return dst;
    lstrcpy(dst + std::strlen(dst), src);
    return dst;
}

namespace {
// A null answer makes the conversion functions hand their input back unchanged.
const char* IconvName(UINT codePage) {
    switch (codePage) {
    case 932:
        return "CP932";
    case 1252:
        return "CP1252";
    default:
        return nullptr;
    }
}

// iconv descriptors are not shareable between threads; each thread keeps
// its own, opened on first use and closed when the thread ends.
class ConverterCache {
public:
    ~ConverterCache() {
        for (auto& [key, cd] : m_open)
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    iconv_t Get(const char* to, const char* from) {
        // The direction is part of the key, since decoding and encoding the same code page need
        // separate descriptors.
        auto key = std::make_pair(std::string(to), std::string(from));
        auto it = m_open.find(key);
        if (it != m_open.end()) return it->second;
        // The entry exists before the converter is opened, so a failed
        // allocation of the entry cannot lose an open converter; a converter
        // that could not be opened is tried again next time.
        it = m_open.emplace(std::move(key), kNone).first;
        it->second = iconv_open(to, from);
        if (it->second != kNone) return it->second;
        m_open.erase(it);
        return kNone;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    std::map<std::pair<std::string, std::string>, iconv_t> m_open;
};

iconv_t Converter(const char* to, const char* from) {
    thread_local ConverterCache cache;
    return cache.Get(to, from);
}

// Writes at most three bytes, enough for values up to 0xFFFF. Surrogates are not refused, which
// the name escapes depend on: 0xDC81 becomes ED B2 81.
void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The five bytes code page 1252 leaves undefined pass as the C1 controls of
// the same value, so that any byte string survives a round trip.
bool IsCp1252Hole(unsigned c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Runs text through cd. When iconv stops at a byte sequence it cannot
// convert, onBad appends a replacement and says how many input bytes to skip.
template <typename OnBad> std::string Convert(iconv_t cd, std::string_view text, OnBad onBad) {
    std::string out;
    out.reserve(text.size() * 2);
    // The descriptor is reused between calls, so shift state left by an earlier text has to be
    // cleared first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Whatever was converted before a stop is valid output and must be kept before the error
        // is looked at.
        out.append(buffer, o - buffer);
        if (rc != static_cast<size_t>(-1)) continue;
        // E2BIG only means the buffer was full. It has just been emptied, and iconv has moved in
        // and inLeft, so the next round goes on from there.
        if (errno == E2BIG) continue;
        size_t skip = onBad(out, std::string_view(in, inLeft));
        // Skipping at least one byte guarantees that the loop ends, and capping at inLeft keeps
        // the subtraction from wrapping. A sequence cut off at the end of the text comes through
        // here too.
        skip = std::min(std::max<size_t>(skip, 1), inLeft);
        in += skip, inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    // A call without input writes out what the converter still holds back, such as a closing shift
    // sequence.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, o - buffer);
    return out;
}

// Names escape the bytes their code page does not define as U+DC80..U+DCFF.
constexpr unsigned kNameEscape = 0xDC00;

// Length of the UTF-8 sequence that starts at s (1 for a stray byte).
size_t Utf8Length(std::string_view s) {
    // The text must not be empty. Truncated or malformed sequences answer 1, so that a readable
    // character right after the damage is not swallowed: E3 41 gives 1 and leaves the "A".
    const unsigned char c = s[0];
    size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n > s.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    return n;
}
} // namespace

namespace kq {
std::string ToUtf8(std::string_view text, UINT codePage) {
    const char* name = IconvName(codePage);
    if (!name) return std::string(text);
    iconv_t cd = Converter("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    return Convert(cd, text, [codePage](std::string& out, std::string_view rest) -> size_t {
        const unsigned c = static_cast<unsigned char>(rest[0]);
        if (codePage == 1252 && IsCp1252Hole(c)) {
            AppendUtf8(out, c);
            return 1;
        }
        // The original byte is lost here; ToUtf8Name is the variant that keeps it. Only one byte
        // is taken, so the next byte gets its own chance to convert.
        AppendUtf8(out, 0xFFFD);
        return 1;
    });
}

namespace {
// A UTF-8 character the code page has no byte for: the code points that
// stand for the holes of code page 1252 come back as those bytes, anything
// else becomes '?'. Answers the bytes of text it took.
size_t AppendUnheldCharacter(std::string& out, std::string_view rest, UINT codePage) {
    const size_t n = Utf8Length(rest);
    const unsigned char c0 = rest[0];
    if (codePage == 1252 && n == 2 && c0 == 0xC2) {
        // For C2 81 this gives 0x80 | 0x01 = 0x81, a hole, and that byte is written back.
        const unsigned cp = 0x80 | (static_cast<unsigned char>(rest[1]) & 0x3F);
        if (IsCp1252Hole(cp)) {
            out += static_cast<char>(cp);
            return 2;
        }
    }
    // A well-formed character gives one '?' however many bytes it has, while malformed input gives
    // one for each byte.
    out += '?';
    return n;
}
} // namespace

std::string FromUtf8(std::string_view text, UINT codePage) {
    const char* name = IconvName(codePage);
    if (!name) return std::string(text);
    iconv_t cd = Converter(name, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    return Convert(cd, text, [codePage](std::string& out, std::string_view rest) -> size_t {
        return AppendUnheldCharacter(out, rest, codePage);
    });
}

std::string ToUtf8Name(std::string_view text, UINT codePage) {
    const char* name = IconvName(codePage);
    if (!name) return std::string(text);
    iconv_t cd = Converter("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    return Convert(cd, text, [codePage](std::string& out, std::string_view rest) -> size_t {
        const unsigned c = static_cast<unsigned char>(rest[0]);
        // Holes of code page 1252 stay C1 controls as in ToUtf8; the other refused bytes become
        // escapes that FromUtf8Name reverses.
        AppendUtf8(out, codePage == 1252 && IsCp1252Hole(c) ? c : kNameEscape + c);
        return 1;
    });
}

std::string FromUtf8Name(std::string_view text, UINT codePage) {
    const char* name = IconvName(codePage);
    if (!name) return std::string(text);
    iconv_t cd = Converter(name, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    return Convert(cd, text, [codePage](std::string& out, std::string_view rest) -> size_t {
        // An escaped byte: ED B2 80..ED B3 BF.
        if (rest.size() >= 3 && static_cast<unsigned char>(rest[0]) == 0xED &&
            (static_cast<unsigned char>(rest[1]) & 0xFE) == 0xB2 &&
            (static_cast<unsigned char>(rest[2]) & 0xC0) == 0x80) {
            // The low bit of the second byte supplies bit 6 and the third byte the six bits below:
            // ED B2 81 gives 0x81, and ED B3 BF gives 0xFF.
            out += static_cast<char>(0x80 | ((rest[1] & 1) << 6) | (rest[2] & 0x3F));
            return 3;
        }
        return AppendUnheldCharacter(out, rest, codePage);
    });
}

bool HoldsUndefinedBytes(std::string_view text, UINT codePage) {
    // Plain ASCII names, the most common, need no conversion.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    // Only undefined bytes become escapes, and those are U+DC80..U+DCFF.
    const std::string name = ToUtf8Name(text, codePage);
    // ED alone proves nothing, as it also begins Hangul syllables; their second byte stays at or
    // below 9F, so B2 or B3 after it marks an escape.
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (static_cast<unsigned char>(name[i]) == 0xED &&
            (static_cast<unsigned char>(name[i + 1]) & 0xFE) == 0xB2)
            return true;
    return false;
}

bool NativeNameHeld(std::string_view utf8, UINT codePage) {
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    // Held means that the name survives the trip to the code page and back. A character that
    // turned into '?' or into a different one makes the texts differ.
    return ToUtf8Name(FromUtf8Name(utf8, codePage), codePage) == utf8;
}

size_t FindAnyCharacter(std::string_view text, std::string_view set, size_t from, UINT codePage) {
    // The scan begins at 0 even when from is larger, because only then is it known whether the
    // byte at from is a trail byte. In code page 932, 0x83 0x5C is one character, and its second
    // byte must not match a backslash.
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i]))) {
            ++i;
            continue;
        }
        if (i >= from && set.find(text[i]) != std::string_view::npos) return i;
    }
    return std::string_view::npos;
}

size_t FindCharacter(std::string_view text, char c, size_t from, UINT codePage) {
    return FindAnyCharacter(text, std::string_view(&c, 1), from, codePage);
}

size_t FindLastOfCharacters(std::string_view text, std::string_view set, UINT codePage) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])))
            ++i;
        else if (set.find(text[i]) != std::string_view::npos)
            found = i;
    }
    return found;
}

size_t FindLastCharacter(std::string_view text, char c, UINT codePage) {
    return FindLastOfCharacters(text, std::string_view(&c, 1), codePage);
}

size_t MbcsPrefixLength(std::string_view text, size_t maxBytes, UINT codePage) {
    size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        size_t step = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) ? 2 : 1;
        // A pair that would straddle the limit is left out whole: 0x41 0x83 0x41 with maxBytes 2
        // gives 1.
        if (i + step > maxBytes) break;
        i += step;
    }
    // A lead byte at the very end steps past the text, so the result is clamped.
    return std::min(i, text.size());
}

size_t CopyText(char* dst, size_t size, std::string_view src) {
    if (!dst || size == 0) return 0;
    // One byte is reserved for the terminator; the returned count leaves it out.
    size_t n = MbcsPrefixLength(src, size - 1);
    std::memmove(dst, src.data(), n);
    dst[n] = '\0';
    return n;
}

std::string ToUpperMbcs(std::string_view text, UINT codePage) {
    // Works by length on a copy, so embedded zero bytes do not end the conversion as they do in
    // ChangeCase.
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(out[i])))
            ++i;
        else
            out[i] = static_cast<char>(FoldUpper(static_cast<unsigned char>(out[i])));
    }
    return out;
}

std::string ToLowerMbcs(std::string_view text, UINT codePage) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(out[i])))
            ++i;
        else
            out[i] = static_cast<char>(FoldLower(static_cast<unsigned char>(out[i])));
    }
    return out;
}
} // namespace kq
