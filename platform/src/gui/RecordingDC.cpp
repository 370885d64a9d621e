// The recording device context: every drawing call with the state in force.
#include "GdiInternal.h"

#include "platform/GdiRecording.h"

#include <cstdlib>

namespace kq {
namespace {

// The sign of lfHeight only tells cell height from character height, so it is dropped: -12 and 12
// both give 12. Zero, which asks for a default size, gives 16.
int FixedHeight(const LOGFONT& font) {
    const int h = std::abs(font.lfHeight);
    return h == 0 ? 16 : h;
}

// Half the height, rounded down, for every byte whatever the character. The lower limit keeps a
// font of height 1 from having width 0.
int FixedCharWidth(const LOGFONT& font) {
    return std::max(1, FixedHeight(font) / 2);
}

// A null rectangle gives an empty list, so such a call is still recorded, just without
// coordinates.
std::vector<int> RectArgs(LPCRECT rect) {
    if (!rect) return {};
    return {rect->left, rect->top, rect->right, rect->bottom};
}

} // namespace

// Returns copies in the order they were recorded, which later drawing does not affect.
std::vector<DrawCall> CRecordingDC::CallsOf(const std::string& op) const {
    std::vector<DrawCall> out;
    for (const DrawCall& call : m_calls)
        if (call.op == op) out.push_back(call);
    return out;
}

// Appends a call with a snapshot of the current attributes. Pen, brush and font are copied by
// value, so the entry stays true after another object is selected. The returned reference is for
// adding details at once: the next Record may move the vector's storage and leave it dangling.
DrawCall& CRecordingDC::Record(const char* op, std::vector<int> args) {
    DrawCall call;
    call.op = op;
    call.args = std::move(args);
    const DcAttributes& a = State().cur;
    if (PenData* pen = AsPen(a.pen)) call.pen = pen->log;
    if (BrushData* brush = AsBrush(a.brush)) call.brush = brush->log;
    if (FontData* font = AsFont(a.font)) call.font = font->log;
    call.textColour = a.textColour;
    call.bkColour = a.bkColour;
    call.bkMode = a.bkMode;
    call.textAlign = a.textAlign;
    call.clipped = a.hasClip;
    if (a.hasClip) {
        // QRect's right and bottom are the last pixels inside, while a RECT's lie one past them,
        // hence the + 1. A box starting at 10 and 20 wide has right() 29 and is recorded as 30. An
        // empty clip is recorded as all zeros but still marked as clipped.
        const QRect box = a.clip.boundingRect();
        call.clipBox = a.clip.isEmpty()
                           ? RECT{0, 0, 0, 0}
                           : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    }
    m_calls.push_back(std::move(call));
    return m_calls.back();
}

BOOL CRecordingDC::LineTo(int x, int y) {
    // Read before the base class draws, because LineTo moves the current position to the end
    // point.
    const CPoint from = GetCurrentPosition();
    Record("LineTo", {from.x, from.y, x, y});
    return CDC::LineTo(x, y);
}

// Points are flattened into x, y pairs: (1,2) and (3,4) become 1, 2, 3, 4. Null points or a count
// of zero record a call without arguments.
BOOL CRecordingDC::Polyline(const POINT* points, int count) {
    std::vector<int> args;
    for (int i = 0; points && i < count; ++i)
        args.insert(args.end(), {points[i].x, points[i].y});
    Record("Polyline", std::move(args));
    return CDC::Polyline(points, count);
}

BOOL CRecordingDC::Polygon(const POINT* points, int count) {
    std::vector<int> args;
    for (int i = 0; points && i < count; ++i)
        args.insert(args.end(), {points[i].x, points[i].y});
    Record("Polygon", std::move(args));
    return CDC::Polygon(points, count);
}

BOOL CRecordingDC::Rectangle(int left, int top, int right, int bottom) {
    Record("Rectangle", {left, top, right, bottom});
    return CDC::Rectangle(left, top, right, bottom);
}

BOOL CRecordingDC::RoundRect(int left, int top, int right, int bottom, int width, int height) {
    Record("RoundRect", {left, top, right, bottom, width, height});
    return CDC::RoundRect(left, top, right, bottom, width, height);
}

BOOL CRecordingDC::Ellipse(int left, int top, int right, int bottom) {
    Record("Ellipse", {left, top, right, bottom});
    return CDC::Ellipse(left, top, right, bottom);
}

BOOL CRecordingDC::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                       int yEnd) {
    Record("Arc", {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
    return CDC::Arc(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

BOOL CRecordingDC::Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                       int yEnd) {
    Record("Pie", {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
    return CDC::Pie(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

// The colour is recorded as passed in. Without an image there is no pixel to report, so the result
// is the requested colour cut to its low 24 bits.
COLORREF CRecordingDC::SetPixel(int x, int y, COLORREF colour) {
    Record("SetPixel", {x, y}).colour = colour;
    const COLORREF result = CDC::SetPixel(x, y, colour);
    return Image() ? result : colour & 0xFFFFFF;
}

void CRecordingDC::FillRect(LPCRECT rect, CBrush* brush) {
    DrawCall& call = Record("FillRect", RectArgs(rect));
    // The brush passed in replaces the selected one that Record stored. With a null brush the
    // selected one stays in the entry.
    if (brush) brush->GetObject(sizeof(LOGBRUSH), &call.brush);
    CDC::FillRect(rect, brush);
}

void CRecordingDC::FillSolidRect(LPCRECT rect, COLORREF colour) {
    Record("FillSolidRect", RectArgs(rect)).colour = colour;
    CDC::FillSolidRect(rect, colour);
}

void CRecordingDC::FrameRect(LPCRECT rect, CBrush* brush) {
    DrawCall& call = Record("FrameRect", RectArgs(rect));
    if (brush) brush->GetObject(sizeof(LOGBRUSH), &call.brush);
    CDC::FrameRect(rect, brush);
}

void CRecordingDC::InvertRect(LPCRECT rect) {
    Record("InvertRect", RectArgs(rect));
    CDC::InvertRect(rect);
}

// Two colours have to fit in one entry: the top left goes into colour and the bottom right into
// code, which other calls use for a raster operation or format.
void CRecordingDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    DrawCall& call = Record("Draw3dRect", RectArgs(rect));
    call.colour = topLeft;
    call.code = bottomRight;
    CDC::Draw3dRect(rect, topLeft, bottomRight);
}

void CRecordingDC::DrawFocusRect(LPCRECT rect) {
    Record("DrawFocusRect", RectArgs(rect));
    CDC::DrawFocusRect(rect);
}

BOOL CRecordingDC::DrawIcon(int x, int y, HICON icon) {
    Record("DrawIcon", {x, y});
    return CDC::DrawIcon(x, y, icon);
}

BOOL CRecordingDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    Record("PatBlt", {x, y, width, height}).code = rop;
    return CDC::PatBlt(x, y, width, height, rop);
}

// Without an image nothing is copied and the call reports success, so drawing code carries on as
// if it had worked. The source context is not part of the entry; only its coordinates are.
BOOL CRecordingDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                          DWORD rop) {
    Record("BitBlt", {x, y, width, height, xSrc, ySrc}).code = rop;
    return Image() ? CDC::BitBlt(x, y, width, height, src, xSrc, ySrc, rop) : TRUE;
}

BOOL CRecordingDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                              int srcWidth, int srcHeight, DWORD rop) {
    Record("StretchBlt", {x, y, width, height, xSrc, ySrc, srcWidth, srcHeight}).code = rop;
    return Image() ? CDC::StretchBlt(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop)
                   : TRUE;
}

BOOL CRecordingDC::TextOut(int x, int y, LPCSTR text, int count) {
    const int size = TextByteCount(text, count);
    Record("TextOut", {x, y}).text.assign(text ? text : "", static_cast<size_t>(size));
    return CDC::TextOut(x, y, text, count);
}

// The arguments are x and y, followed by the four edges only when a rectangle is given, so there
// are two or six. The spacing array is passed on but not recorded.
BOOL CRecordingDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                              const int* dx) {
    std::vector<int> args{x, y};
    const std::vector<int> box = RectArgs(rect);
    args.insert(args.end(), box.begin(), box.end());
    DrawCall& call = Record("ExtTextOut", std::move(args));
    call.code = options;
    call.text.assign(text ? text : "", text ? count : 0);
    return CDC::ExtTextOut(x, y, options, rect, text, count, dx);
}

// Measures with the fixed font sizes, so the height returned does not depend on installed fonts or
// on whether there is an image. The rectangle is recorded as it came in, before DT_CALCRECT
// changes it.
int CRecordingDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
    const int size = TextByteCount(text, count);
    DrawCall& call = Record("DrawText", RectArgs(rect));
    call.code = format;
    call.text.assign(text ? text : "", static_cast<size_t>(size));
    if (!rect) return 0;
    // Fixed layout: one line per line break (one line when single-line).
    LOGFONT font = call.font;
    const int lineHeight = FixedHeight(font);
    int lines = 1, widest = 0, current = 0;
    // At height 16 each byte is 8 wide, so "ab\nabcd" gives 2 lines, a widest line of 4 * 8 = 32
    // and a height of 32. With DT_SINGLELINE a line feed counts as an ordinary byte; a carriage
    // return takes no width in either case.
    for (int i = 0; i < size; ++i) {
        if (text[i] == '\n' && !(format & DT_SINGLELINE)) {
            ++lines;
            current = 0;
            continue;
        }
        if (text[i] == '\r') continue;
        current += FixedCharWidth(font);
        widest = std::max(widest, current);
    }
    // Only measures: left and top stay, right and bottom move to fit the text, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + lines * lineHeight;
        return lines * lineHeight;
    }
    // The base class's result is ignored so that callers get the same height with and without an
    // image.
    if (Image()) CDC::DrawText(text, count, rect, format);
    return lines * lineHeight;
}

// Uses the same sizes as DrawText but treats the text as one line, so line breaks count towards
// the width. Five bytes at height 16 measure 40 by 16. Measuring leaves no entry in the record.
CSize CRecordingDC::GetTextExtent(LPCSTR text, int count) const {
    LOGFONT font{};
    if (FontData* data = AsFont(State().cur.font)) font = data->log;
    return CSize(TextByteCount(text, count) * FixedCharWidth(font), FixedHeight(font));
}

// Built from the same fixed sizes as the text measuring, so layouts that mix the two agree.
// Without a selected font the zeroed LOGFONT leads to height 16.
BOOL CRecordingDC::GetTextMetrics(LPTEXTMETRIC metrics) const {
    if (!metrics) return FALSE;
    LOGFONT font{};
    if (FontData* data = AsFont(State().cur.font)) font = data->log;
    const int h = FixedHeight(font);
    *metrics = TEXTMETRIC{};
    metrics->tmHeight = h;
    // Ascent and descent add up to the height exactly, because the rounding falls on both: height
    // 16 gives 13 and 3.
    metrics->tmAscent = h - h / 5;
    metrics->tmDescent = h / 5;
    metrics->tmAveCharWidth = FixedCharWidth(font);
    metrics->tmMaxCharWidth = FixedCharWidth(font);
    metrics->tmWeight = font.lfWeight;
    metrics->tmItalic = font.lfItalic;
    metrics->tmUnderlined = font.lfUnderline;
    metrics->tmCharSet = font.lfCharSet;
    metrics->tmPitchAndFamily = font.lfPitchAndFamily;
    return TRUE;
}

} // namespace kq
