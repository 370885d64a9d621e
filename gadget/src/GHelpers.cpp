/*
 * Drawing, colour and text helpers for gadgets. The drawing functions select their pen, brush or
 * font into the given device context for one call and then select the old one back, but text
 * colour, background colour, alignment and background mode stay as last set. A caption that is too
 * wide shrinks to a smaller font through SelectSizeThatFits, while a data text is cut and ends in
 * dots through FitTextToWidth. The one lasting state is a watcher that is told the room and width
 * of captions. Number helpers build printf formats and tidy exponent texts.
 */
#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "KqFormat.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// A COLORREF keeps red in the lowest byte, then green, then blue, so 0x787840 has red 0x40.
int R(COLORREF c) {
    return c & 0xFF;
}
int G(COLORREF c) {
    return (c >> 8) & 0xFF;
}
int B(COLORREF c) {
    return (c >> 16) & 0xFF;
}
COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
// f receives 0 to 255 and has to return 0 to 255, or its result would spill into the other
// channels. The top byte of the colour is dropped.
template <typename F> COLORREF PerChannel(COLORREF c, F f) {
    return Rgb(f(R(c)), f(G(c)), f(B(c)));
}

// Selects a pen and a brush for the time of one drawing call.
class Tools {
public:
    // The dc must not be null. Declare the object after its pen and brush: it is then destroyed
    // before them, and a GDI object must not be deleted while a dc still has it selected.
    Tools(CDC* dc, CPen* pen, CBrush* brush) : m_dc(dc) {
        if (pen) m_oldPen = dc->SelectObject(pen);
        if (brush) m_oldBrush = dc->SelectObject(brush);
    }
    ~Tools() {
        if (m_oldPen) m_dc->SelectObject(m_oldPen);
        if (m_oldBrush) m_dc->SelectObject(m_oldBrush);
    }

private:
    CDC* m_dc;
    CPen* m_oldPen = nullptr;
    CBrush* m_oldBrush = nullptr;
};
} // namespace

// ---- Frames and shapes -------------------------------------------------------

void Draw3DFrame(CDC* dc, int left, int top, int right, int bottom, int depth, COLORREF first,
                 COLORREF second) {
    // The first colour goes left and top, the second right and bottom. Right and bottom lie just
    // outside the rect, hence the - 1. Each pass draws a ring one pixel further in.
    if (!dc || depth <= 0) return;
    CPen pen1(PS_SOLID, 1, first), pen2(PS_SOLID, 1, second);
    CPen* old = dc->SelectObject(&pen1);
    for (int i = 0; i < depth; ++i) {
        dc->SelectObject(&pen1);
        dc->MoveTo(left + i, bottom - 1 - i);
        dc->LineTo(left + i, top + i);
        dc->LineTo(right - 1 - i, top + i);
        dc->SelectObject(&pen2);
        // Goes on from the top right corner, where the first pen stopped. LineTo leaves out its
        // end pixel, so that corner takes the second colour and the bottom left one keeps the
        // first.
        dc->LineTo(right - 1 - i, bottom - 1 - i);
        dc->LineTo(left + i, bottom - 1 - i);
    }
    dc->SelectObject(old);
}

void DrawFilled3DFrame(CDC* dc, int left, int top, int right, int bottom, int depth, COLORREF fill,
                       COLORREF first, COLORREF second) {
    if (!dc) return;
    CRect r(left, top, right, bottom);
    CBrush brush(fill);
    dc->FillRect(&r, &brush);
    Draw3DFrame(dc, left, top, right, bottom, depth, first, second);
}

void DrawButtonFrame(CDC* dc, int left, int top, int right, int bottom, int style, COLORREF fill,
                     const COLORREF light[2], const COLORREF shadow[2]) {
    // Index 1 of both arrays colours the ring next to the face, index 0 the outer ring that style
    // 2 adds. Other styles draw nothing.
    if (style == 1) {
        DrawFilled3DFrame(dc, left, top, right, bottom, 1, fill, light[1], shadow[1]);
    } else if (style == 2) {
        DrawFilled3DFrame(dc, left, top, right, bottom, 1, fill, light[0], shadow[0]);
        Draw3DFrame(dc, left + 1, top + 1, right - 1, bottom - 1, 1, light[1], shadow[1]);
    }
}

void DrawMarkerBox(CDC* dc, int left, int top, int right, int bottom, COLORREF colour, int flag) {
    COLORREF light, shadow;
    Get3DColours(colour, light, shadow);
    DrawFilled3DFrame(dc, left, top, right, bottom, 1, colour, shadow, light);
    if (!flag) return;
    int L = left + 1, T = top + 1, Rr = right - 1, Bb = bottom - 1;
    // The four faces meet at the centre. An even inner width has two middle columns, an odd one
    // has one: L 1 and Rr 9 give 5 and 4, L 1 and Rr 10 give 5 and 5. Rows work the same way.
    int cx = (L + Rr) / 2, cx1 = (L + Rr - 1) / 2, cy = (T + Bb) / 2, cy1 = (T + Bb - 1) / 2;
    const POINT leftFace[4] = {{cx1, cy}, {cx1, cy1}, {L, T}, {L, Bb - 1}};
    const POINT bottomFace[4] = {{cx, cy}, {cx1, cy}, {L, Bb - 1}, {Rr - 1, Bb - 1}};
    const POINT rightFace[4] = {{cx, cy1}, {cx, cy}, {Rr - 1, Bb - 1}, {Rr - 1, T}};
    const POINT topFace[4] = {{cx1, cy1}, {cx, cy1}, {Rr - 1, T}, {L, T}};
    DrawFilledPolygon(dc, 4, leftFace, 0xC8C880, 0xC8C880);
    DrawFilledPolygon(dc, 4, bottomFace, 0x787840, 0x787840);
    DrawFilledPolygon(dc, 4, rightFace, 0x909040, 0x909040);
    DrawFilledPolygon(dc, 4, topFace, 0xFFFF80, 0xFFFF80);
}

void MakePen(int width, COLORREF colour, CPen& pen) {
    // Width 0 means no outline. It needs the null pen, because a solid pen of width 0 still draws
    // one pixel wide.
    if (width == 0)
        pen.CreatePen(PS_NULL, 0, colour);
    else
        pen.CreatePen(PS_SOLID, width, colour);
}

void MakeBrush(int flag, COLORREF colour, CBrush& brush) {
    // Flag 0 gives a null brush, which leaves the inside of a shape unpainted.
    if (flag) {
        brush.CreateSolidBrush(colour);
    } else {
        LOGBRUSH lb{};
        lb.lbStyle = BS_NULL;
        brush.CreateBrushIndirect(&lb);
    }
}

void DrawRectangle(CDC* dc, int left, int top, int right, int bottom, int penWidth, int fillFlag,
                   COLORREF penColour, COLORREF brushColour) {
    if (!dc) return;
    CPen pen;
    CBrush brush;
    MakePen(penWidth, penColour, pen);
    MakeBrush(fillFlag, brushColour, brush);
    Tools tools(dc, &pen, &brush);
    dc->Rectangle(left, top, right, bottom);
}

void DrawFilledPolygon(CDC* dc, int count, const POINT* points, COLORREF fill, COLORREF pen) {
    if (!dc || count <= 0) return;
    CPen p(PS_SOLID, 1, pen);
    CBrush b(fill);
    Tools tools(dc, &p, &b);
    dc->Polygon(points, count);
}

void DrawLine(CDC* dc, int x1, int y1, int x2, int y2, int penWidth, COLORREF colour) {
    if (!dc) return;
    CPen pen(PS_SOLID, penWidth, colour);
    Tools tools(dc, &pen, nullptr);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

void DrawLineRun(CDC* dc, std::initializer_list<POINT> points, COLORREF colour) {
    if (!dc || points.size() == 0) return;
    CPen pen(PS_SOLID, 1, colour);
    Tools tools(dc, &pen, nullptr);
    const POINT* p = points.begin();
    dc->MoveTo(p->x, p->y);
    for (++p; p != points.end(); ++p)
        dc->LineTo(p->x, p->y);
}

void DrawPoint(CDC* dc, int x, int y, COLORREF colour) {
    if (!dc) return;
    CRect r(x, y, x + 1, y + 1);
    CBrush brush(colour);
    dc->FillRect(&r, &brush);
}

void DrawThreeDots(CDC* dc, int x, int y, COLORREF colour) {
    DrawPoint(dc, x, y, colour);
    DrawPoint(dc, x + 2, y, colour);
    DrawPoint(dc, x + 4, y, colour);
}

void DrawEdgeLines(CDC* dc, int left, int top, int right, int bottom, int edges, COLORREF colour) {
    if (!dc) return;
    CPen pen(PS_SOLID, 1, colour);
    Tools tools(dc, &pen, nullptr);
    // Bits of edges: 1 is top, 2 bottom, 4 left and 8 right. The right and bottom lines lie on the
    // given coordinates, not one pixel inside as in Draw3DFrame.
    if (edges & 4) dc->MoveTo(left, top), dc->LineTo(left, bottom);
    if (edges & 8) dc->MoveTo(right, top), dc->LineTo(right, bottom);
    if (edges & 1) dc->MoveTo(left, top), dc->LineTo(right, top);
    if (edges & 2) dc->MoveTo(left, bottom), dc->LineTo(right, bottom);
}

void DrawHalftoneRect(CDC* dc, int left, int top, int right, int bottom, COLORREF a, COLORREF b,
                      int swap) {
    if (!dc) return;
    // The halftone brush is a monochrome pattern that takes its two colours from the dc's text and
    // background colour; swap exchanges them and so inverts the pattern.
    dc->SetTextColor(swap ? b : a);
    dc->SetBkColor(swap ? a : b);
    CRect r(left, top, right, bottom);
    dc->FillRect(&r, CDC::GetHalftoneBrush());
}

// ---- Grid lines ----------------------------------------------------------------

int MapToPixel(int extent, double low, double high, double value) {
    if (high == low) return 0;
    // Adding 0.5 and rounding down goes to the nearest pixel, below zero too. Extent 200 with
    // range 0 to 10 puts 2.5 at 50. Values outside the range give pixels outside the extent.
    return static_cast<int>(std::floor((value - low) / (high - low) * extent + 0.5));
}

int MapToPixelInverted(int extent, double low, double high, double value) {
    if (high == low) return 0;
    // The high end maps to 0, since y grows downwards: with extent 200 and range 0 to 10, 2.5
    // lands at 150.
    return static_cast<int>(std::floor((value - high) / (low - high) * extent + 0.5));
}

namespace {
// The number of lines a range needs; none for a step or range that cannot
// give a sensible count (zero, negative, not finite, or absurdly many).
int GridLineCount(double low, double high, double step) {
    if (!(step > 0) || !std::isfinite(low) || !std::isfinite(high) || high <= low) return 0;
    // The walk starts at or below low, so two extra lines make sure it reaches high: 3 to 17 in
    // steps of 5 gives 3 + 2 = 5 lines, at 0, 5, 10, 15 and 20. DrawGridLines skips those outside,
    // here 0 and 20.
    double n = std::ceil((high - low) / step) + 2;
    if (!(n > 0) || n > 100000) return 0;
    return static_cast<int>(n);
}

// Grid lines across the rectangle at every step between low and high:
// vertical lines with values growing to the right, horizontal ones with
// values growing upwards.
void DrawGridLines(CDC* dc, bool vertical, int left, int top, int right, int bottom, double low,
                   double high, double step, int penStyle, COLORREF colour) {
    int n = GridLineCount(low, high, step);
    if (!dc || n == 0) return;
    CPen pen(penStyle, 1, colour);
    Tools tools(dc, &pen, nullptr);
    double start = step * std::floor(low / step);
    for (int i = 0; i < n; ++i) {
        // Multiplied instead of summed up, so rounding errors don't grow from line to line.
        const double value = start + i * step;
        if (vertical) {
            int x = left + MapToPixel(right - left, low, high, value);
            if (x < left || x > right) continue;
            dc->MoveTo(x, top);
            dc->LineTo(x, bottom);
        } else {
            int y = top + MapToPixelInverted(bottom - top, low, high, value);
            if (y < top || y > bottom) continue;
            dc->MoveTo(left, y);
            dc->LineTo(right, y);
        }
    }
}
} // namespace

void DrawHGridLines(CDC* dc, int left, int top, int right, int bottom, double low, double high,
                    double step, int penStyle, COLORREF colour) {
    DrawGridLines(dc, false, left, top, right, bottom, low, high, step, penStyle, colour);
}

void DrawHGridLinesInRect(CDC* dc, int left, int top, int right, int bottom, double low,
                          double high, double step, int penStyle, COLORREF colour) {
    // The value low maps to the bottom coordinate, which lies just outside a rect; the - 1 brings
    // that line in.
    DrawHGridLines(dc, left, top, right, bottom - 1, low, high, step, penStyle, colour);
}

void DrawVGridLines(CDC* dc, int left, int top, int right, int bottom, double low, double high,
                    double step, int penStyle, COLORREF colour) {
    DrawGridLines(dc, true, left, top, right, bottom, low, high, step, penStyle, colour);
}

void DrawVGridLinesInRect(CDC* dc, int left, int top, int right, int bottom, double low,
                          double high, double step, int penStyle, COLORREF colour) {
    DrawVGridLines(dc, left, top, right - 1, bottom, low, high, step, penStyle, colour);
}

void DrawLogHGridLines(CDC* dc, int left, int top, int right, int bottom, double lowDecade,
                       double highDecade, int penStyle, COLORREF colour) {
    // The limits are powers of ten: 0 to 3 covers 1 to 1000. The negated test also turns away NaN,
    // and the span is capped at 1000 decades.
    if (!dc || !(highDecade > lowDecade) || !std::isfinite(lowDecade) ||
        !std::isfinite(highDecade) || highDecade - lowDecade > 1000)
        return;
    CPen pen(penStyle, 1, colour);
    Tools tools(dc, &pen, nullptr);
    int first = static_cast<int>(std::floor(lowDecade));
    int last = static_cast<int>(std::ceil(highDecade));
    for (int d = first; d <= last; ++d) {
        for (int j = 1; j <= 10; ++j) {
            // Draws 1 to 10 times the decade: with limits 0 to 3 on 300 pixels, the value 20 has
            // log 1.301 and y 170.
            double v = std::log10(j * std::pow(10.0, d));
            int y = top + MapToPixelInverted(bottom - top, lowDecade, highDecade, v);
            // y falls as j grows, so the rest of this decade would lie above the top too.
            if (y < top) break;
            if (y <= bottom) {
                dc->MoveTo(left, y);
                dc->LineTo(right, y);
            }
        }
    }
}

// ---- Text ------------------------------------------------------------------------

void TextOutAligned(CDC* dc, int x, int y, UINT alignFlags, COLORREF colour, CFont* font,
                    const char* text) {
    if (!dc) return;
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(colour);
    dc->SetTextAlign(alignFlags);
    dc->SetBkMode(TRANSPARENT);
    if (text) dc->TextOut(x, y, text, -1);
    if (old) dc->SelectObject(old);
}

void DrawTextAt(CDC* dc, int x, int y, UINT alignFlags, COLORREF colour, CFont* font,
                const char* text) {
    TextOutAligned(dc, x, y, alignFlags, colour, font, text);
}

namespace {
// The smallest cell height a text is shrunk to so that it reads whole.
constexpr int kSmallestFittedHeight = 9;
} // namespace

namespace {
WholeTextWatcher& Watcher() {
    static WholeTextWatcher watcher;
    return watcher;
}

// Passes on the room given and the width reached; a width above the room means the text still
// doesn't fit.
void ReportWhole(const char* text, int room, int width) {
    if (Watcher()) Watcher()(text, room, width);
}
} // namespace

void SetWholeTextWatcher(WholeTextWatcher watcher) {
    Watcher() = std::move(watcher);
}

// Expects font to be selected already, because the first measurement uses whatever the dc holds.
// Returns the smaller font, left selected in the dc, or null when the size didn't change. The
// caller has to select its own old font back in both cases.
CFont* SelectSizeThatFits(CDC* dc, CFont* font, const char* text, int width) {
    if (!dc || !font || !text || width <= 0) return nullptr;
    const int length = static_cast<int>(std::strlen(text));
    const int full = dc->GetTextExtent(text, length).cx;
    if (full <= width) {
        ReportWhole(text, width, full);
        return nullptr;
    }
    CGRootMaster* master = GetRootMaster();
    LOGFONT lf{};
    if (!master || !font->GetLogFont(&lf)) {
        ReportWhole(text, width, full);
        return nullptr;
    }
    const int height = std::abs(static_cast<int>(lf.lfHeight));
    // The sign of lfHeight tells GDI whether character or cell height is meant, so it is kept
    // while the size shrinks.
    const int sign = lf.lfHeight < 0 ? -1 : 1;
    int smallest = full;
    // Goes down one unit at a time to two thirds of the height, but not under 9: a height of 15
    // tries 14 to 10, a height of 12 tries 11 to 9.
    for (int h = height - 1; h >= std::max(kSmallestFittedHeight, height * 2 / 3); --h) {
        lf.lfHeight = sign * h;
        CFont* smaller = CGFont::GetFontHandle(master->GetFontByLogFont(lf));
        if (!smaller) break;
        dc->SelectObject(smaller);
        smallest = dc->GetTextExtent(text, length).cx;
        if (smallest <= width) {
            ReportWhole(text, width, smallest);
            return smaller;
        }
    }
    dc->SelectObject(font);
    ReportWhole(text, width, smallest);
    return nullptr;
}

namespace {
// A caption steps down to a size that fits; a data text keeps its font and
// ends in dots where it is cut.
void DrawAlignedText(CDC* dc, int left, int top, int right, int bottom, int alignment,
                     COLORREF colour, CFont* font, const char* text, bool data) {
    if (!dc) return;
    int x = 0;
    // 1 is left, 2 right and 3 centre. Any other value keeps the dc's alignment, draws at x 0 and
    // skips the fitting.
    switch (alignment) {
    case 1:
        x = left;
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        break;
    case 2:
        x = right;
        dc->SetTextAlign(TA_RIGHT | TA_TOP);
        break;
    case 3:
        x = (left + right) / 2;
        dc->SetTextAlign(TA_CENTER | TA_TOP);
        break;
    default:
        break;
    }
    // Remembered before SelectSizeThatFits may select another font, so the end of the function
    // restores the caller's font either way.
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    CString shown(text ? text : "");
    if (alignment >= 1 && alignment <= 3 && !shown.IsEmpty()) {
        // FitTextToWidth gets no font, as the right one is already selected. A caption without a
        // font isn't shrunk, since there is no LOGFONT to start from.
        if (data)
            FitTextToWidth(dc, std::max(0, right - left), shown, nullptr);
        else if (font)
            SelectSizeThatFits(dc, font, text, right - left);
    }
    TEXTMETRIC tm{};
    // Measured after the fitting, so that a shrunk caption is centred by its new height: top 10,
    // bottom 40 and height 16 give y 25 - 8 = 17.
    dc->GetTextMetrics(&tm);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(colour);
    if (!shown.IsEmpty()) dc->TextOut(x, (top + bottom) / 2 - tm.tmHeight / 2, shown, -1);
    if (old) dc->SelectObject(old);
}
} // namespace

void DrawTextInRect(CDC* dc, int left, int top, int right, int bottom, int alignment,
                    COLORREF colour, CFont* font, const char* text) {
    DrawAlignedText(dc, left, top, right, bottom, alignment, colour, font, text, false);
}

void DrawTextInsetInRect(CDC* dc, const RECT& rect, int inset, int alignment, COLORREF colour,
                         CFont* font, const char* text) {
    DrawTextInRect(dc, rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset,
                   alignment, colour, font, text);
}

void DrawDataTextInRect(CDC* dc, int left, int top, int right, int bottom, int alignment,
                        COLORREF colour, CFont* font, const char* text) {
    DrawAlignedText(dc, left, top, right, bottom, alignment, colour, font, text, true);
}

void DrawDataTextInsetInRect(CDC* dc, const RECT& rect, int inset, int alignment, COLORREF colour,
                             CFont* font, const char* text) {
    DrawDataTextInRect(dc, rect.left + inset, rect.top + inset, rect.right - inset,
                       rect.bottom - inset, alignment, colour, font, text);
}

void DrawTextFilled(CDC* dc, int left, int top, int right, int bottom, int fillFlag,
                    COLORREF fillColour, int alignment, COLORREF colour, CFont* font,
                    const char* text) {
    if (!dc) return;
    if (fillFlag == 1) {
        CRect r(left, top, right, bottom);
        CBrush brush(fillColour);
        dc->FillRect(&r, &brush);
    }
    DrawTextInRect(dc, left, top, right, bottom, alignment, colour, font, text);
}

void DrawEngravedText(CDC* dc, int left, int top, int right, int bottom, int alignment,
                      COLORREF colour, CFont* font, const char* text) {
    COLORREF light, shadow;
    Get3DColours(colour, light, shadow);
    // The light copy goes one pixel right and down and must be drawn first; the shadow copy then
    // covers it but for a thin rim. The colour itself isn't drawn, it supplies the two shades.
    DrawTextInRect(dc, left + 1, top + 1, right + 1, bottom + 1, alignment, light, font, text);
    DrawTextInRect(dc, left, top, right, bottom, alignment, shadow, font, text);
}

void DrawEngravedTextFilled(CDC* dc, int left, int top, int right, int bottom, int fillFlag,
                            COLORREF fillColour, int alignment, CFont* font, const char* text) {
    COLORREF light, shadow;
    Get3DColours(fillColour, light, shadow);
    // The fill belongs to this first pass; in the second it would wipe out the light copy.
    DrawTextFilled(dc, left + 1, top + 1, right + 1, bottom + 1, fillFlag, fillColour, alignment,
                   light, font, text);
    DrawTextInRect(dc, left, top, right, bottom, alignment, shadow, font, text);
}

// ---- Bitmaps -----------------------------------------------------------------------

namespace {
void BlitThrough(CDC* dc, CBitmap* bitmap, int sourceX, int sourceY, int left, int top, int width,
                 int height, DWORD rop) {
    if (!dc || !bitmap || !bitmap->GetSafeHandle()) return;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc)) return;
    CBitmap* old = memory.SelectObject(bitmap);
    dc->BitBlt(left, top, width, height, &memory, sourceX, sourceY, rop);
    // A bitmap can be selected into just one dc at a time, so it is taken out again before the
    // memory dc goes.
    memory.SelectObject(old);
    memory.DeleteDC();
}

CSize BitmapSize(CBitmap* bitmap) {
    BITMAP bm{};
    if (!bitmap || !bitmap->GetSafeHandle() || !bitmap->GetBitmap(&bm)) return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}
} // namespace

void BlitBitmap(CDC* dc, CBitmap* bitmap, int sourceX, int sourceY, int left, int top, int right,
                int bottom) {
    BlitThrough(dc, bitmap, sourceX, sourceY, left, top, right - left, bottom - top, SRCCOPY);
}

void BlitMaskedBitmap(CDC* dc, CBitmap* image, CBitmap* mask, int sourceX, int sourceY, int left,
                      int top, int right, int bottom) {
    if (!dc) return;
    // For a one-bit mask, BitBlt turns 0 bits into the text colour, white, and 1 bits into the
    // background colour, black. The AND then keeps the target where the mask is 0 and blackens it
    // where it is 1. The XOR puts the image into the black part, so the image has to be black
    // wherever the target should show through.
    dc->SetTextColor(0x02FFFFFF);
    dc->SetBkColor(0x02000000);
    BlitThrough(dc, mask, sourceX, sourceY, left, top, right - left, bottom - top, SRCAND);
    BlitThrough(dc, image, sourceX, sourceY, left, top, right - left, bottom - top, SRCINVERT);
}

void BlitBitmapCellCentered(CDC* dc, int left, int top, int right, int bottom, CBitmap* image,
                            CBitmap* mask, int cellWidth, int cellHeight, int cellIndex) {
    // Centres the cell: 16 in 40 pixels leaves 12 on the left. The cells lie side by side in one
    // strip, so cell 2 of width 16 is read from x 32.
    int x = left + (right - left - cellWidth) / 2;
    int y = top + (bottom - top - cellHeight) / 2;
    if (mask)
        BlitMaskedBitmap(dc, image, mask, cellWidth * cellIndex, 0, x, y, x + cellWidth,
                         y + cellHeight);
    else
        BlitBitmap(dc, image, cellWidth * cellIndex, 0, x, y, x + cellWidth, y + cellHeight);
}

void BlitBitmapCellCenteredNoMask(CDC* dc, int left, int top, int right, int bottom, CBitmap* image,
                                  int cellWidth, int cellHeight, int cellIndex) {
    BlitBitmapCellCentered(dc, left, top, right, bottom, image, nullptr, cellWidth, cellHeight,
                           cellIndex);
}

void BlitBitmapCentered(CDC* dc, int left, int top, int right, int bottom, CBitmap* image) {
    CSize size = BitmapSize(image);
    int x = left + (right - left - size.cx) / 2;
    int y = top + (bottom - top - size.cy) / 2;
    BlitBitmap(dc, image, 0, 0, x, y, x + size.cx, y + size.cy);
}

// ---- Colours -------------------------------------------------------------------------

void Get3DColours(COLORREF colour, COLORREF& light, COLORREF& shadow) {
    light = PerChannel(colour, [](int x) { return x > 192 ? 255 : x + 63; });
    // Taken from the light shade, not from the colour: a channel of 100 gives light 163 and shadow
    // 36, and 192 gives 255 and 128.
    shadow = PerChannel(light, [](int x) { return x - 127 < 0 ? 0 : x - 127; });
}

void BrightenColour(COLORREF colour, COLORREF& out) {
    out = PerChannel(colour, [](int x) { return x > 157 ? 255 : x + 98; });
}

COLORREF DarkenColour(COLORREF colour) {
    return PerChannel(colour, [](int x) { return x * 4 / 5; });
}

COLORREF LightenColour(COLORREF colour) {
    // 204 * 5 / 4 is exactly 255, so larger values are capped. A channel of 0 stays 0: black can't
    // be lightened this way.
    return PerChannel(colour, [](int x) { return x < 205 ? x * 5 / 4 : 255; });
}

COLORREF ScaleColour(COLORREF colour, double factor) {
    return PerChannel(colour, [factor](int x) {
        // The limits are tested before the cast, as a double outside the int range has no defined
        // conversion; !(v > 0) also sends NaN to 0.
        double v = std::trunc(x * factor);
        if (!(v > 0)) return 0;
        return v > 255 ? 255 : static_cast<int>(v);
    });
}

COLORREF AverageColour(COLORREF a, COLORREF b) {
    return Rgb((R(a) + R(b)) / 2, (G(a) + G(b)) / 2, (B(a) + B(b)) / 2);
}

// ---- Numbers and texts -------------------------------------------------------------------

void MakeFixedFormat(int digits, CString& format) {
    // The doubled percent sign leaves one in the result: 2 digits give %.2lf, and a negative count
    // gives %.0lf.
    format.Format("%%.%dlf", digits < 0 ? 0 : digits);
}

void MakeExpFormat(int digits, CString& format) {
    format.Format("%%.%dle", digits < 0 ? 0 : digits);
}

// Pads the exponent to at least three digits: 1.5e+07 becomes 1.5e+007. Text without an exponent
// stays as it is, and longer exponents aren't cut.
void WidenExponentText(CString& text) {
    int e = text.Find('e');
    if (e < 0) e = text.Find('E');
    if (e < 0) return;
    int at = e + 1;
    if (at < text.GetLength() && (text[at] == '+' || text[at] == '-')) ++at;
    int digits = 0;
    while (at + digits < text.GetLength() &&
           std::isdigit(static_cast<unsigned char>(text[at + digits])))
        ++digits;
    for (; digits < 3; ++digits)
        text.Insert(at, '0');
}

void TidyExponentText(CString& text) {
    // Widening first makes sure of three digits, so taking off at most two leading zeros leaves
    // one: 1.5e+07 ends as 1.5E7, 1e+00 as 1E0 and 1e-05 as 1E-5.
    WidenExponentText(text);
    text.TrimLeft(' ');
    text.MakeUpper();
    int e = text.Find('E');
    if (e < 0) return;
    if (e + 1 < text.GetLength() && text[e + 1] == '+') text.Delete(e + 1);
    int at = e + 1;
    if (at < text.GetLength() && text[at] == '-') ++at;
    for (int i = 0; i < 2 && at < text.GetLength() && text[at] == '0'; ++i)
        text.Delete(at);
}

void TidyNumberText(CString& text) {
    TidyExponentText(text);
    int point = text.Find('.');
    int e = text.Find('E');
    // Without an exponent the zeros stay, so 1.500 is left alone.
    if (point < 0 || e < 0 || point > e) return;
    int at = e - 1;
    // Removes zeros back to the point and then the point itself: 1.500E7 becomes 1.5E7 and 20.0E3
    // becomes 20E3. Stopping at the point keeps the zeros of the whole part.
    while (at >= 0) {
        char c = text[at];
        if (c != '0' && c != '.') break;
        text.Delete(at);
        --at;
        if (c == '.') break;
    }
}

void MakePasswordMask(const char* text, CString& mask) {
    // Counts bytes, so a double-byte character shows as two stars.
    int n = text ? static_cast<int>(std::strlen(text)) : 0;
    mask = CString('*', n);
}

void TruncateMbcsText(int length, CString& text) {
    // A length below 1 leaves the text whole instead of emptying it.
    if (length < 1) return;
    if (text.GetLength() < length) return;
    const std::string& s = text.str();
    int at = 0;
    while (at < length) {
        if (IsDBCSLeadByte(static_cast<BYTE>(s[static_cast<size_t>(at)]))) {
            // A two-byte character that would cross the limit is dropped whole: with length 5,
            // three of them keep 4 bytes.
            if (at + 2 > length) break;
            at += 2;
        } else {
            at += 1;
        }
    }
    text = CString(s.substr(0, static_cast<size_t>(at)));
}

int FitTextToWidth(CDC* dc, int width, CString& text) {
    const std::string s = text.str();
    if (!dc) return 0;
    size_t kept = 0;
    int keptWidth = 0;
    size_t at = 0;
    while (at < s.size()) {
        size_t next = at + 1;
        if (IsDBCSLeadByte(static_cast<BYTE>(s[at])) && next < s.size()) ++next;
        // Measures the whole start of the text each time instead of adding up character widths;
        // the longest start before the first misfit is kept.
        int w = dc->GetTextExtent(s.data(), static_cast<int>(next)).cx;
        if (w > width) break;
        kept = next;
        keptWidth = w;
        at = next;
    }
    text = CString(s.substr(0, kept));
    return keptWidth;
}

int FitTextToWidth(CDC* dc, int width, CString& text, CFont* font) {
    if (!dc) return 0;
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    if (dc->GetTextExtent(text).cx > width) {
        const std::string s = text.str();
        const int dots = dc->GetTextExtent("...", 3).cx;
        size_t kept = 0;
        bool any = false;
        for (size_t at = 0; at < s.size();) {
            size_t next = at + 1;
            if (IsDBCSLeadByte(static_cast<BYTE>(s[at])) && next < s.size()) ++next;
            // The dots count as part of the width: with 8 pixels a character, 9 for the dots and
            // 50 of room, 5 characters stay, as 40 + 9 = 49.
            if (dc->GetTextExtent(s.data(), static_cast<int>(next)).cx + dots > width) break;
            kept = next;
            any = true;
            at = next;
        }
        // If not even one character fits beside the dots, the text becomes empty.
        text = any ? CString((s.substr(0, kept) + "...").c_str()) : CString("");
    }
    const int left = dc->GetTextExtent(text).cx;
    if (old) dc->SelectObject(old);
    return left;
}

int TextWidthInFont(CGFont* font, const char* text) {
    CFont* handle = CGFont::GetFontHandle(font);
    if (!handle || !text || !*text) return 0;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr)) return 0;
    CFont* old = dc.SelectObject(handle);
    const int width = dc.GetTextExtent(text, static_cast<int>(std::strlen(text))).cx;
    dc.SelectObject(old);
    return width;
}

void SecondsToTimeSpan(double seconds, CTimeSpan& span) {
    // Splits the absolute value and puts the sign on at the end, so the fraction is cut towards
    // zero: -90.7 gives -90. Infinite and NaN input gives a span of 0.
    double a = std::fabs(seconds);
    if (!std::isfinite(a)) {
        span = CTimeSpan(0);
        return;
    }
    double days = std::floor(a / 86400);
    double rest = a - days * 86400;
    double hours = std::floor(rest / 3600);
    rest -= hours * 3600;
    double minutes = std::floor(rest / 60);
    rest -= minutes * 60;
    long long whole = ((static_cast<long long>(days) * 24 + static_cast<long long>(hours)) * 60 +
                       static_cast<long long>(minutes)) *
                          60 +
                      static_cast<long long>(rest);
    span = CTimeSpan(static_cast<time_t>(seconds < 0 ? -whole : whole));
}

int RoundFractionDigits(double fraction, int digits, int& carrySeconds) {
    carrySeconds = 0;
    if (digits < 0) digits = 0;
    // Nine digits is the limit, since 10 to the ninth still fits an int and the tenth power
    // doesn't.
    if (digits > 9) digits = 9;
    int scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    if (!std::isfinite(fraction) || fraction < 0) fraction = 0;
    long long units = static_cast<long long>(fraction * scale + 0.5);
    // Rounding can fill up a whole second: 0.9996 with 3 digits makes 1000 units, so the carry is
    // 1 and the result 0. The caller has to add the carry to its seconds.
    carrySeconds = static_cast<int>(units / scale);
    // A plain number, so 0.05 with 2 digits gives 5 and leading zeros are up to the caller.
    return static_cast<int>(units % scale);
}

// ---- Sample states -------------------------------------------------------------------------

// The texts are the data files' own (the format's vocabulary).
const char* const SampleStatusTexts[7] = {
    kqformat::kSampleStateTexts[0], kqformat::kSampleStateTexts[1], kqformat::kSampleStateTexts[2],
    kqformat::kSampleStateTexts[3], kqformat::kSampleStateTexts[4], kqformat::kSampleStateTexts[5],
    kqformat::kSampleStateTexts[6]};

// Draws on the same source as SampleStatusTexts, so the wording is changed in kqformat and not
// here.
const char* SampleStatusText(int status) {
    return kqformat::SampleStateText(status);
}
