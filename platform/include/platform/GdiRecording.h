// A device context that logs every drawing call with the pen, brush, font,
// colours, alignment and clip in force, for tests of drawing rules. Text
// metrics are fixed so that layouts do not depend on installed fonts: a
// font of height h (|lfHeight|, 16 when 0) has cells h pixels high (ascent
// h - h / 5) and every byte is h / 2 pixels wide (at least 1).
// When an image is attached, the calls are drawn as well.
#pragma once

#include "platform/GdiDC.h"

#include <string>
#include <vector>

namespace kq {

struct DrawCall {
    std::string op;        // "LineTo", "TextOut", "FillSolidRect", ...
    std::vector<int> args; // coordinates and sizes in call order
    std::string text;      // the text bytes of text calls
    DWORD code = 0;        // raster operation, format or flags
    COLORREF colour = 0;   // the colour argument of calls that take one
    LOGPEN pen{};
    LOGBRUSH brush{};
    LOGFONT font{};
    COLORREF textColour = 0;
    COLORREF bkColour = 0;
    int bkMode = 0;
    UINT textAlign = 0;
    bool clipped = false; // a clip region is selected
    RECT clipBox{};       // its bounding box when clipped
};

class CRecordingDC : public CDC {
public:
    const std::vector<DrawCall>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }
    // The calls of one kind, in order.
    std::vector<DrawCall> CallsOf(const std::string& op) const;

    BOOL LineTo(int x, int y) override;
    BOOL Polyline(const POINT* points, int count) override;
    BOOL Polygon(const POINT* points, int count) override;
    BOOL Rectangle(int left, int top, int right, int bottom) override;
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height) override;
    BOOL Ellipse(int left, int top, int right, int bottom) override;
    BOOL Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd) override;
    BOOL Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd) override;
    COLORREF SetPixel(int x, int y, COLORREF colour) override;
    void FillRect(LPCRECT rect, CBrush* brush) override;
    void FillSolidRect(LPCRECT rect, COLORREF colour) override;
    void FrameRect(LPCRECT rect, CBrush* brush) override;
    void InvertRect(LPCRECT rect) override;
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) override;
    void DrawFocusRect(LPCRECT rect) override;
    BOOL DrawIcon(int x, int y, HICON icon) override;
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop) override;
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                DWORD rop) override;
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop) override;
    BOOL TextOut(int x, int y, LPCSTR text, int count) override;
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                    const int* dx) override;
    int DrawText(LPCSTR text, int count, LPRECT rect, UINT format) override;
    CSize GetTextExtent(LPCSTR text, int count) const override;
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const override;

    using CDC::Draw3dRect;
    using CDC::DrawIcon;
    using CDC::DrawText;
    using CDC::Ellipse;
    using CDC::ExtTextOut;
    using CDC::FillSolidRect;
    using CDC::GetTextExtent;
    using CDC::LineTo;
    using CDC::Rectangle;
    using CDC::SetPixel;
    using CDC::TextOut;

private:
    DrawCall& Record(const char* op, std::vector<int> args);
    std::vector<DrawCall> m_calls;
};

} // namespace kq
