// The two cursors of a trend graph, A and B, each a sample index (-1 when
// not set). One gadget holds both, covers the plot screen's whole content,
// draws them as vertical lines with a circle on every visible waveform at
// the cursor's sample, and sets them with the mouse: a click puts both on
// the clicked sample, Ctrl or Shift moves only A or only B, and a drag
// moves the cursor, scrolling the graph while the pointer is beyond the
// plot. Every change fires GEV_CHANGED; a release fires nothing.
#pragma once

#include "GGraphScreen.h"

class CGGraphCursor : public CGPrimitive, public CGScreenCursor {
    GADGET_DECLARE_CLASS()

public:
    // Registers itself as the cursor of a plot-screen parent.
    CGGraphCursor(CGCore* screen, int id, DWORD state);
    ~CGGraphCursor() override;

    // B, then A.
    virtual void DrawCursors(CDC* dc);
    virtual void DrawCursorB(CDC* dc);
    virtual void DrawCursorA(CDC* dc);
    // Copies the 5-pixel plot strip around the index's x from the back
    // buffer to the window.
    virtual void RestoreStrip(CDC* windowDC, CDC* backDC, long long index);
    // Nothing when the index is outside the visible index range.
    virtual void DrawCursorAt(CDC* dc, long long index);
    virtual void PrintCursors(CDC* dc, CPrintInfo* info);

    // Stores both indexes; the window redraws.
    void SetCursors(long long a, long long b);
    void SetSampleCount(long long count) { m_sampleCount = count; }
    long long GetCursorA() const { return m_cursorA; }
    long long GetCursorB() const { return m_cursorB; }

    // CGScreenCursor.
    void GetCursorIndexes(long long& a, long long& b) override;
    long long GetCursorSampleCount() override { return m_sampleCount; }

    void Draw(CDC* dc) override;
    // Repaints the plot strips under the set cursors.
    void EraseBackground(CDC* dc) override;
    void BlitToWindow(CDC* windowDC, CDC* backDC) override;
    void GetVisibleRect(CRect& rect) override;
    void GetPrintVisibleRect(CRect& rect) override;
    void ArrangeChildren() override;
    // Every click on the plot reaches the cursors.
    BOOL HitTest(int x, int y, DWORD mask) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnTimer(UINT_PTR timerId) override;
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    COLORREF GetPrintForegroundColour() override;

protected:
    CGGraphScreen* Screen() const;
    CGGraph* Graph() const;
    CGXAxis* TimeAxis() const;
    // The time axis' index under a content x, limited to the samples.
    long long IndexUnder(int x);
    // The cursor's x in root; false when there is no time axis.
    bool CursorX(long long index, int& x);
    long long& Dragged();
    // Moves the dragged cursor on the window; true when it changed.
    bool MoveDragged(long long index);

    long long m_cursorA = -1;
    long long m_cursorB = -1;
    long long m_sampleCount = 0;
    // Where the dragged cursor was drawn into the back buffer at the press.
    long long m_pressIndex = -1;
};
