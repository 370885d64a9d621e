// Fonts from LOGFONT descriptions: face names mapped to installed families,
// GDI cell heights turned into Qt pixel sizes, and the text metrics.
#include "GdiInternal.h"

#include "platform/Flavour.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QFontMetrics>

#include <iconv.h>

#include <algorithm>
#include <cstring>

namespace kq {
namespace {

// Code-page bytes to UTF-8 through iconv, one converter per code page.
class Decoder {
public:
    // iconv_open reports failure as -1 and not as null, hence the comparisons below. Without a
    // converter, Decode falls back to Latin-1.
    explicit Decoder(const char* name) : m_cd(iconv_open("UTF-8", name)) {}
    ~Decoder() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    QString Decode(const char* text, size_t size) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return QString::fromLatin1(text, qsizetype(size));
        // Puts the converter back in its initial state, as it is reused and the last text may have
        // ended inside a character.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Three bytes of UTF-8 for each input byte are enough for both code pages and for the
        // replacement character; 5 bytes of input get a buffer of 19.
        std::string out(size * 3 + 4, '\0');
        char* in = const_cast<char*>(text);
        size_t inLeft = size;
        char* dst = out.data();
        size_t outLeft = out.size();
        while (inLeft > 0) {
            // iconv moves the pointers and counts itself and stops at the byte it cannot convert,
            // so what came before is kept. For 41 81 42 in CP1252 it writes "A", the code below
            // writes U+FFFD and steps over 81, and the next turn writes "B".
            if (iconv(m_cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) break;
            // An undefined byte or a cut double-byte character: U+FFFD.
            if (outLeft < 3) break;
            std::memcpy(dst, "\xEF\xBF\xBD", 3);
            dst += 3;
            outLeft -= 3;
            ++in;
            --inLeft;
        }
        // Only the part up to dst was written; the rest of the buffer is zero padding.
        return QString::fromUtf8(out.data(), qsizetype(dst - out.data()));
    }

private:
    // Owned by this object and closed in its destructor, so a Decoder must not be copied.
    iconv_t m_cd;
};

struct FaceAlias {
    const char* name; // UTF-8, compared without case
    // In order of preference; FirstInstalled takes the first one present.
    const char* families[2];
};

// Faces the programs name, and the metric-compatible families installed
// for them.
const FaceAlias kAliases[] = {
    {"Arial", {"Liberation Sans", "DejaVu Sans"}},
    {"Helvetica", {"Liberation Sans", "DejaVu Sans"}},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    {"Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    {"MS Shell Dlg", {"Liberation Sans", "DejaVu Sans"}},
    {"MS Shell Dlg 2", {"Liberation Sans", "DejaVu Sans"}},
    {"Tahoma", {"Liberation Sans", "DejaVu Sans"}},
    {"System", {"Liberation Sans", "DejaVu Sans"}},
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
    {"MS Serif", {"Liberation Serif", "DejaVu Serif"}},
    {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"Courier", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"Fixedsys", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"Terminal", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
     {"IPAGothic", "Noto Sans CJK JP"}},
    {"MS Gothic", {"IPAGothic", "Noto Sans CJK JP"}},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
     {"IPAPGothic", "Noto Sans CJK JP"}},
    {"MS PGothic", {"IPAPGothic", "Noto Sans CJK JP"}},
    {"MS UI Gothic", {"IPAPGothic", "Noto Sans CJK JP"}},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", {"IPAMincho", "Noto Serif CJK JP"}},
    {"MS Mincho", {"IPAMincho", "Noto Serif CJK JP"}},
};

bool Installed(const QString& family) {
    // Read once, at the first call, so a family installed or loaded later is not seen.
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QString FirstInstalled(const char* const* candidates, int count) {
    for (int i = 0; i < count; ++i)
        if (candidates[i] && Installed(QString::fromUtf8(candidates[i])))
            return QString::fromUtf8(candidates[i]);
    // With none of them installed the first name is still returned, and Qt chooses a substitute
    // for it.
    return QString::fromUtf8(candidates[0]);
}

} // namespace

QString DecodeText(LPCSTR text, int count) {
    if (!text) return {};
    const int size = TextByteCount(text, count);
    if (size <= 0) return {};
    // ASCII bytes mean the same in both code pages, so plain text skips the converter.
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) return QString::fromLatin1(text, size);
    return DecodeTextAs(text, size, GetACP());
}

QString DecodeTextAs(LPCSTR text, int count, UINT codePage) {
    const int size = TextByteCount(text, count);
    if (size <= 0) return {};
    // A converter carries state between calls and cannot be shared by threads, so each thread has
    // its own pair. A code page other than 932 is read as 1252.
    thread_local Decoder cp1252("CP1252");
    thread_local Decoder cp932("CP932");
    return (codePage == 932 ? cp932 : cp1252).Decode(text, static_cast<size_t>(size));
}

int TextByteCount(LPCSTR text, int count) {
    if (!text) return 0;
    // A count of zero or more is taken as it is, without looking for a terminator; a negative one
    // means the text ends at its NUL.
    if (count >= 0) return count;
    return static_cast<int>(std::strlen(text));
}

QString MapFaceName(const std::string& face, BYTE charSet) {
    static const char* const kSans[] = {"Liberation Sans", "DejaVu Sans"};
    static const char* const kGothic[] = {"IPAGothic", "Noto Sans CJK JP"};
    const bool japanese = charSet == SHIFTJIS_CHARSET;
    QString name = DecodeText(face.c_str(), -1).trimmed();
    // A Japanese face name keeps its meaning in an English build.
    for (int pass = 0; pass < 2; ++pass) {
        for (const FaceAlias& alias : kAliases)
            if (name.compare(QString::fromUtf8(alias.name), Qt::CaseInsensitive) == 0)
                return FirstInstalled(alias.families, 2);
        // A second pass is worthwhile only for the Japanese character set when the active code
        // page is not 932. The first pass then read the bytes in the wrong code page, so they are
        // decoded again as 932 and compared once more.
        if (!japanese || GetACP() == 932) break;
        name = DecodeTextAs(face.c_str(), -1, 932).trimmed();
    }
    // Reached when no alias matched: an installed family is used under its own name, and other
    // names get the default for the character set.
    if (name.isEmpty() || !Installed(name))
        return japanese ? FirstInstalled(kGothic, 2) : FirstInstalled(kSans, 2);
    return name;
}

QFont MakeQFont(const LOGFONT& log) {
    // The name may fill the whole array without a terminator, so its length is bounded.
    std::string face(log.lfFaceName, strnlen(log.lfFaceName, LF_FACESIZE));
    QFont font(MapFaceName(face, log.lfCharSet));
    // Text is smoothed unless a description asks for hard edges, as the
    // desktop draws it by default. The two-level rasteriser also breaks the
    // hinted glyphs of the metric-compatible faces at dialog sizes: Liberation
    // Sans's zero spills over its neighbours at 11 to 13 pixels, so that
    // "3859000" reads as overlapping rings.
    font.setStyleStrategy(log.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias
                                                                  : QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Zero or less means normal; other weights are held between 100 and 900, so 50 becomes 100 and
    // 1000 becomes 900.
    const int weight = log.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(log.lfWeight, 100, 900);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(log.lfItalic != 0);
    font.setUnderline(log.lfUnderline != 0);
    font.setStrikeOut(log.lfStrikeOut != 0);
    font.setKerning(false);

    // A negative height is the character (em) height; a positive one the
    // cell height (ascent + descent): the largest pixel size whose cell fits.
    const int height = log.lfHeight == 0 ? 16 : log.lfHeight;
    if (height < 0) {
        font.setPixelSize(std::max(1, -height));
        return font;
    }
    // The search starts at the cell height and goes down. If a face had a cell of 19 at 16 pixels,
    // 18 at 15 and 16 at 14, a height of 16 would give 14. It stops at 1 even if that does not
    // fit.
    int pixels = height;
    font.setPixelSize(pixels);
    while (pixels > 1) {
        // Built anew on each turn, because metrics describe the font as it was when they were
        // made.
        QFontMetrics fm(font);
        if (fm.ascent() + fm.descent() <= height) break;
        font.setPixelSize(--pixels);
    }
    return font;
}

void ResolveFont(FontData& data) {
    // Without a GUI application there are no fonts to measure; the data stays unresolved and a
    // later call tries again.
    if (data.resolved || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    data.font = MakeQFont(data.log);
    data.metrics = MakeTextMetrics(data.log, data.font);
    data.resolved = true;
}

TEXTMETRIC MakeTextMetrics(const LOGFONT& log, const QFont& font) {
    QFontMetrics fm(font);
    TEXTMETRIC tm{};
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the cell beyond the em height: a cell of 16 with a pixel size of 14 gives 2.
    // This relies on the font having a pixel size, which MakeQFont sets on both of its paths.
    tm.tmInternalLeading = std::max(0, tm.tmHeight - font.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    // Reports the requested weight without the upper limit of MakeQFont, so 1000 stays 1000 here.
    tm.tmWeight = log.lfWeight <= 0 ? FW_NORMAL : log.lfWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    // These four characters are fixed and not read from the font.
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmItalic = log.lfItalic;
    tm.tmUnderlined = log.lfUnderline;
    tm.tmStruckOut = log.lfStrikeOut;
    // Taken from the request, so after a face was substituted it still tells what was asked for.
    tm.tmPitchAndFamily = log.lfPitchAndFamily;
    tm.tmCharSet = log.lfCharSet;
    return tm;
}

} // namespace kq
