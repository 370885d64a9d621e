// A scrolling list: CGList lays out a list screen, two scroll bars and a
// header row of column buttons that scrolls sideways with the rows;
// CGListScreen draws one fixed-height row per entry, selects rows by click,
// Shift-click and drag (scrolling on its own while the pointer is held
// beyond an edge) and prints its rows page by page.
#pragma once

#include "gadget/GScrollManager.h"

#include "Filacio.h"

class CGFont;
class CGRowColumn;

class CGList : public CGScrollManager {
    GADGET_DECLARE_CLASS()

public:
    CGList(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int margin,
           int barWidth, COLORREF backgroundColour);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void SetScrollX(int x) override;
    void ArrangePrintTree(int scale) override;
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

    // The row of column buttons; not owned.
    CGRowColumn* m_headerRow = nullptr;
};

class CGListScreen : public CGScroll {
    GADGET_DECLARE_CLASS()

public:
    static constexpr UINT_PTR kRepeatTimer = 1;
    static constexpr UINT kRepeatMs = 50;

    CGListScreen(CGCore* parent, int id, DWORD state, COLORREF background);

    // The span of time the list stands for (cursors A and B).
    virtual void SetTimeRange(int startS, int startMs, int endS, int endMs) = 0;
    virtual KQTime GetRangeStart() const = 0;
    virtual KQTime GetRangeEnd() const = 0;
    // Rows a to b inclusive, either order; a negative end clears.
    virtual void SetSelection(int a, int b);
    virtual void GetVisibleRows(int& first, int& last);
    virtual void GetRowRect(int row, CRect& rect);
    virtual void DrawBackground(CDC* dc, const CRect& rect);
    virtual void DrawRowContent(CDC* dc, const CRect& rect, int row, BOOL selected) {}
    virtual void DrawRow(CDC* dc, const CRect& rect, int row);
    virtual BOOL IsRowSelected(int row);
    virtual int GetRowWidth() = 0;
    virtual int GetRowHeight() = 0;
    virtual int GetRowCount() = 0;
    virtual void PrintRowContent(CDC* dc, const CRect& rect, int row, BOOL selected) {}
    virtual void PrintRow(CDC* dc, const CRect& rect, int row);
    virtual int GetPrintRowCount() = 0;

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnTimer(UINT_PTR timerId) override;
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    int GetPageCount(CDC* dc) override;

    // Start and end as given, each at most the row count; -1, -1 clears.
    void SetSelectionRaw(int a, int b);
    // The row under a point of the screen, within 0 .. count - 1.
    int RowAtPoint(int x, int y);
    int GetSelectionStart() const { return m_selectionStart; }
    int GetSelectionEnd() const { return m_selectionEnd; }

    CGFont* m_font;
    int m_dragAnchor = -1;
    int m_dragCurrent = -1;
    int m_selectionStart = -1;
    int m_selectionEnd = -1;
    int m_showMarkers = 1;
    CGFont* m_printFont = nullptr;
    int m_reserved = 0;
    int m_rowsPerPage = 0;

protected:
    CGList* List() const;
    // The stored pointer's row becomes the current row; the selection
    // follows and event 1 fires. True when the row changed.
    bool FollowPointer();
    void ShowSelection();
    int ScaledFontHeight(int scale) const;

    CPoint m_pointer{0, 0};
    bool m_timerRunning = false;
};

// Cuts text that is wider than width to its longest prefix (never splitting
// a double-byte character) followed by "..." that fits; empty when none
// fits. The font, when given, is selected for the measure.
void FitTextWithEllipsis(CDC* dc, int width, CString& text, CFont* font);
