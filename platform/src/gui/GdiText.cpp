// Text output and measurement: code-page bytes drawn with the selected
// font, placed by the text alignment, DrawText layout, and the halftone
// brush.
#include "GdiInternal.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace kq {
namespace {

// The selected font, ready for Qt; null while no Qt application exists
// (a recording context in a test without one measures on its own).
FontData* CurrentFont(const DcAttributes& a) {
    // AsFont retries ResolveFont on each lookup until it succeeds, so a font first asked for too
    // early can still become usable later. A handle that is not a font falls back to the system
    // font.
    FontData* font = AsFont(a.font);
    if (!font) font = AsFont(GetStockObject(SYSTEM_FONT));
    return font && font->resolved ? font : nullptr;
}

// Metrics of the font on the context's device: screen metrics for images,
// the device's own for printer pages.
struct TextLayout {
    QFontMetrics fm;
    int ascent;
    int height;
};

TextLayout LayoutOf(const CDC& dc, const FontData& font) {
    const DcState& s = DcTarget::StateOf(dc);
    // A memory context takes the stored metrics even if a device is set. On a device the cell
    // height is ascent plus descent, without leading, so the background fill and line step match
    // the glyphs at that resolution.
    if (s.device && !s.memory) {
        QFontMetrics fm(font.font, s.device);
        return {fm, fm.ascent(), fm.ascent() + fm.descent()};
    }
    return {QFontMetrics(font.font), font.metrics.tmAscent, font.metrics.tmHeight};
}

// Draws one run of text whose cell has its top-left at (left, top) in the
// frame of the reference point, rotated by the font's escapement.
void DrawRun(const CDC& dc, QPoint reference, int left, int top, const QString& text,
             const FontData& font, const TextLayout& layout, bool opaque, const QRect* clipRect) {
    const DcAttributes& a = DcTarget::StateOf(dc).cur;
    PaintScope scope(dc);
    if (!scope.Active()) return;
    QPainter& p = scope.Painter();
    // The clip must be set before the translate and rotate below, so that the rectangle stays
    // upright in context coordinates. Intersecting keeps the context's own clip region in force;
    // with none selected there is nothing to keep.
    if (clipRect) p.setClipRect(*clipRect, a.hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
    p.translate(reference);
    // lfEscapement counts tenths of a degree counterclockwise while QPainter turns clockwise,
    // hence the sign: 900 becomes rotate(-90).
    if (font.log.lfEscapement != 0) p.rotate(-font.log.lfEscapement / 10.0);
    const int width = layout.fm.horizontalAdvance(text);
    if (opaque) p.fillRect(QRect(left, top, width, layout.height), ToQColor(a.bkColour));
    p.setFont(font.font);
    p.setPen(ToQColor(a.textColour));
    // Qt places text by its baseline, so the ascent is added to the cell's top.
    p.drawText(QPoint(left, top + layout.ascent), text);
}

// '&' marks the next character as a mnemonic; "&&" is one '&'.
QString StripPrefixes(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Stepping over the '&' appends the next character unexamined, so "a&&b" gives "a&b" and
        // "&File" gives "File". A lone '&' at the end is dropped.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

// Fills lines greedily, breaking only at spaces. A single word wider than the width is kept whole
// on its own line, and an empty line still returns one empty entry, so blank lines keep their
// height.
QStringList WrapLine(const QString& line, const QFontMetrics& fm, int width) {
    QStringList out;
    QString current;
    const QStringList words = line.split(u' ');
    for (const QString& word : words) {
        QString candidate = current.isEmpty() ? word : current + u' ' + word;
        if (!current.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            out << current;
            current = word;
        } else {
            current = candidate;
        }
    }
    out << current;
    return out;
}

} // namespace
} // namespace kq

using namespace kq;

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) {
    // The count is resolved to a real length before the cast, because -1 would turn into a huge
    // unsigned value.
    return CDC::ExtTextOut(x, y, 0, nullptr, text, static_cast<UINT>(TextByteCount(text, count)),
                           nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                     const int* dx) {
    DcAttributes& a = State().cur;
    FontData* font = CurrentFont(a);
    if (!font) return TRUE;
    QRect box;
    // RECT excludes its right and bottom edges, but QRect's corner constructor includes them. Left
    // 10 and right 20 give corners 10 and 19, which is a width of 10.
    if (rect) box = QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    // Done before the text is decoded, so a call with empty text can still fill a rectangle.
    if ((options & ETO_OPAQUE) && rect && !box.isEmpty()) {
        PaintScope scope(*this);
        if (scope.Active()) scope.Painter().fillRect(box, ToQColor(a.bkColour));
    }
    const QString unicode = DecodeText(text, static_cast<int>(count));
    if (unicode.isEmpty()) return TRUE;
    const TextLayout layout = LayoutOf(*this, *font);
    const int width = layout.fm.horizontalAdvance(unicode);
    QPoint reference(x, y);
    if (a.textAlign & TA_UPDATECP) reference = a.position;
    int left = 0;
    // The offsets are relative to the reference point, not added to x and y, so that DrawRun can
    // rotate the run about that point. A centred run 41 wide starts at -20.
    switch (a.textAlign & TA_HORZ_MASK) {
    case TA_RIGHT:
        left = -width;
        break;
    case TA_CENTER:
        left = -(width / 2);
        break;
    default:
        break;
    }
    int top = 0;
    switch (a.textAlign & TA_VERT_MASK) {
    case TA_BASELINE:
        top = -layout.ascent;
        break;
    case TA_BOTTOM:
        top = -layout.height;
        break;
    default:
        break;
    }
    // With ETO_OPAQUE the run gets no cell fill of its own, so text reaching past the rectangle
    // paints no background there.
    const bool opaque = a.bkMode == OPAQUE && !(options & ETO_OPAQUE);
    DrawRun(*this, reference, left, top, unicode, *font, layout, opaque,
            (options & ETO_CLIPPED) && rect ? &box : nullptr);
    // The next run continues where this one ended: to the right for left-aligned text, to the left
    // for right-aligned text. Centred text leaves the position alone.
    if (a.textAlign & TA_UPDATECP) {
        const int h = a.textAlign & TA_HORZ_MASK;
        if (h == TA_LEFT)
            a.position.rx() += width;
        else if (h == TA_RIGHT)
            a.position.rx() -= width;
    }
    return TRUE;
}

// Splits the text into lines, measures them, then either reports the size through rect
// (DT_CALCRECT) or draws. Returns the height of all lines, or 0 without a rectangle or usable
// font.
int CDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
    if (!rect) return 0;
    DcAttributes& a = State().cur;
    FontData* font = CurrentFont(a);
    if (!font) return 0;
    const TextLayout layout = LayoutOf(*this, *font);
    QString unicode = DecodeText(text, count);
    // Prefixes go before any measuring, so the markers do not count towards wrapping, centring or
    // the computed width.
    if (!(format & DT_NOPREFIX)) unicode = StripPrefixes(unicode);
    if (format & DT_EXPANDTABS) unicode.replace(u'\t', QString(8, u' '));

    const int boxWidth = rect->right - rect->left;
    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString line = unicode;
        line.replace(u'\r', u' ').replace(u'\n', u' ');
        lines << line;
    } else {
        // The "\r\n" pair must be collapsed first; otherwise its '\r' would become a second break
        // and add a blank line.
        const QStringList raw = QString(unicode)
                                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                    .replace(u'\r', u'\n')
                                    .split(u'\n');
        for (const QString& line : raw) {
            if (format & DT_WORDBREAK)
                lines << WrapLine(line, layout.fm, boxWidth);
            else
                lines << line;
        }
    }
    // Skipped when measuring, so that DT_CALCRECT reports the width of the full text rather than
    // of the shortened one.
    if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT)) {
        for (QString& line : lines)
            line = layout.fm.elidedText(line, Qt::ElideRight, std::max(0, boxWidth));
    }

    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, layout.fm.horizontalAdvance(line));
    const int lineHeight =
        layout.height + ((format & DT_EXTERNALLEADING) ? font->metrics.tmExternalLeading : 0);
    const int total = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        // Only the right and bottom edges move. The width becomes that of the widest line, which
        // can exceed the original box if one word did not fit.
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - total) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - total;
    }
    const QRect clip(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    const bool clipped = !(format & DT_NOCLIP);
    if (clipped && clip.isEmpty()) return total;
    for (const QString& line : lines) {
        const int width = layout.fm.horizontalAdvance(line);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (boxWidth - width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - width;
        // Empty lines draw nothing but still advance y below.
        if (!line.isEmpty())
            DrawRun(*this, QPoint(0, 0), x, y, line, *font, layout, a.bkMode == OPAQUE,
                    clipped ? &clip : nullptr);
        y += lineHeight;
    }
    return total;
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const {
    FontData* font = CurrentFont(State().cur);
    if (!font) return CSize(0, 0);
    const TextLayout layout = LayoutOf(*this, *font);
    // Uses the same layout as the drawing calls, so the extent matches what they paint. Empty text
    // has width 0 but still the full cell height.
    return CSize(layout.fm.horizontalAdvance(DecodeText(text, count)), layout.height);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const {
    FontData* font = CurrentFont(State().cur);
    if (!font || !metrics) return FALSE;
    *metrics = font->metrics;
    const DcState& s = State();
    // On a device only these fields are replaced; the rest keep the values of the stored screen
    // metrics.
    if (s.device && !s.memory) {
        QFontMetrics fm(font->font, s.device);
        metrics->tmAscent = fm.ascent();
        metrics->tmDescent = fm.descent();
        metrics->tmHeight = fm.ascent() + fm.descent();
        metrics->tmAveCharWidth = fm.averageCharWidth();
        metrics->tmMaxCharWidth = fm.maxWidth();
        metrics->tmExternalLeading = std::max(0, fm.leading());
    }
    return TRUE;
}

QFont kq::QFontOf(HFONT font) {
    FontData* data = AsFont(font);
    return data ? data->font : QFont();
}

CBrush* CDC::GetHalftoneBrush() {
    // Built on the first call and shared by all later ones, so callers must not delete it.
    static CBrush* brush = [] {
        auto data = std::make_unique<BrushData>();
        data->stock = true;
        data->log = LOGBRUSH{BS_PATTERN, 0, 0};
        data->monoPattern = true;
        for (int y = 0; y < 8; ++y)
            data->monoBits[y] = (y & 1) ? 0xAA : 0x55;
        auto* wrapper = new CBrush;
        wrapper->Attach(RegisterObject(std::move(data)));
        return wrapper;
    }();
    return brush;
}
