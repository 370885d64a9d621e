// The device context: drawing with the selected pen, brush and font into a
// QImage (window surfaces, memory contexts with a selected bitmap) or into
// any paint device (printer pages). Drawing is aliased and in device pixels.
// Lines leave out their end point; fills leave out the right and bottom
// edge; a selected clip region replaces the previous clip. Text arrives in
// code-page bytes and byte counts.
//
// The drawing operations are virtual so that a recording context
// (kq::CRecordingDC) can log them.
#pragma once

#include "platform/CString.h"
#include "platform/GdiObjects.h"

#include <memory>

class QImage;
class QPainter;
class QPaintDevice;

namespace kq {
struct DcState;
struct DcTarget;
} // namespace kq

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    BOOL m_bPrinting = FALSE;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // The context of a handle; null for a handle that is not a live context.
    static CDC* FromHandle(HDC dc);
    BOOL IsPrinting() const { return m_bPrinting; }

    // Binding. A context draws into the image it is attached to (the image
    // stays the caller's), into the bitmap selected into a memory context,
    // or into a paint device it keeps a painter open on (printer pages).
    // Attaching keeps the selections and attributes.
    BOOL AttachImage(QImage* image);
    QImage* DetachImage();
    QImage* Image() const;
    BOOL AttachDevice(QPaintDevice* device, int logPixelsX, int logPixelsY);
    void DetachDevice();
    // The painter kept open on an attached device (null otherwise).
    QPainter* DevicePainter() const;

    // A memory context that takes its device from dc (or the screen); it
    // draws into the bitmap selected into it.
    virtual BOOL CreateCompatibleDC(CDC* dc);
    virtual BOOL DeleteDC();

    virtual int GetDeviceCaps(int index) const;

    // Selection; each returns the previously selected object.
    virtual CPen* SelectObject(CPen* pen);
    virtual CBrush* SelectObject(CBrush* brush);
    virtual CFont* SelectObject(CFont* font);
    virtual CBitmap* SelectObject(CBitmap* bitmap);
    virtual CGdiObject* SelectObject(CGdiObject* object);
    // A region selects a copy of it as the clip (SelectClipRgn).
    virtual int SelectObject(CRgn* rgn);
    virtual HGDIOBJ SelectObject(HGDIOBJ object);
    virtual CGdiObject* SelectStockObject(int which);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes.
    virtual COLORREF SetTextColor(COLORREF colour);
    virtual COLORREF SetBkColor(COLORREF colour);
    virtual int SetBkMode(int mode);
    virtual UINT SetTextAlign(UINT flags);
    virtual int SetROP2(int mode);
    virtual int SetPolyFillMode(int mode);
    virtual CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT pt) { return SetBrushOrg(pt.x, pt.y); }
    COLORREF GetTextColor() const;
    COLORREF GetBkColor() const;
    int GetBkMode() const;
    UINT GetTextAlign() const;
    int GetROP2() const;
    int GetPolyFillMode() const;
    CPoint GetBrushOrg() const;

    // Saved states: SaveDC answers the level, RestoreDC(-1) the latest.
    virtual int SaveDC();
    virtual BOOL RestoreDC(int savedDC);

    // Clipping, in device coordinates. A null region removes the clip.
    virtual int SelectClipRgn(CRgn* rgn);
    virtual int SelectClipRgn(CRgn* rgn, int mode);
    virtual int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect) {
        return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    virtual int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rect) {
        return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    virtual int GetClipBox(LPRECT rect) const;
    virtual BOOL PtVisible(int x, int y) const;
    virtual BOOL RectVisible(LPCRECT rect) const;

    // Lines and shapes.
    virtual CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    virtual BOOL LineTo(int x, int y);
    BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
    CPoint GetCurrentPosition() const;
    virtual BOOL Polyline(const POINT* points, int count);
    virtual BOOL Polygon(const POINT* points, int count);
    virtual BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect) {
        return Rectangle(rect->left, rect->top, rect->right, rect->bottom);
    }
    virtual BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    virtual BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
    // Counter-clockwise from the ray through start to the ray through end.
    virtual BOOL Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                     int yEnd);
    virtual BOOL Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                     int yEnd);
    virtual COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF SetPixel(POINT pt, COLORREF colour) { return SetPixel(pt.x, pt.y, colour); }
    BOOL SetPixelV(int x, int y, COLORREF colour) { return SetPixel(x, y, colour) != CLR_INVALID; }
    virtual COLORREF GetPixel(int x, int y) const;

    // Fills (right and bottom edge excluded).
    virtual void FillRect(LPCRECT rect, CBrush* brush);
    virtual void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    virtual void FrameRect(LPCRECT rect, CBrush* brush);
    virtual void InvertRect(LPCRECT rect);
    virtual void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // The dotted frame drawn by XOR: drawing it twice restores the pixels.
    virtual void DrawFocusRect(LPCRECT rect);
    virtual BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT pt, HICON icon) { return DrawIcon(pt.x, pt.y, icon); }

    // Block transfers with ternary raster operations (SRCCOPY, SRCAND,
    // SRCINVERT, SRCPAINT, PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, ...).
    virtual BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    virtual BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                        DWORD rop);
    virtual BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                            int srcWidth, int srcHeight, DWORD rop);

    // Text. A count of -1 takes the text up to its NUL.
    virtual BOOL TextOut(int x, int y, LPCSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text) {
        return TextOut(x, y, text.GetString(), text.GetLength());
    }
    virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                            const int* dx);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const int* dx) {
        return ExtTextOut(x, y, options, rect, text.GetString(), text.GetLength(), dx);
    }
    // Answers the height of the text drawn (or measured with DT_CALCRECT).
    virtual int DrawText(LPCSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format) {
        return DrawText(text.GetString(), text.GetLength(), rect, format);
    }
    virtual CSize GetTextExtent(LPCSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const {
        return GetTextExtent(text.GetString(), text.GetLength());
    }
    CSize GetOutputTextExtent(LPCSTR text, int count) const { return GetTextExtent(text, count); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    virtual BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;
    BOOL GetOutputTextMetrics(LPTEXTMETRIC metrics) const { return GetTextMetrics(metrics); }

    // The 50 % checker brush of the text and background colours.
    static CBrush* GetHalftoneBrush();

protected:
    kq::DcState& State() const { return *m_state; }
    // Whether a clip region is selected.
    bool HasClip() const;

private:
    friend struct kq::DcTarget;
    std::unique_ptr<kq::DcState> m_state;
};

// Handle-based forms for code that works with HDCs.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int SelectClipRgn(HDC dc, HRGN rgn);
int GetDeviceCaps(HDC dc, int index);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
UINT SetTextAlign(HDC dc, UINT flags);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, LPCRECT rect, HBRUSH brush);
BOOL DrawFocusRect(HDC dc, LPCRECT rect);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
