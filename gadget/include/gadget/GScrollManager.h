// Scrolled areas: a screen (CGScroll) that shows part of a larger content
// shifted by its scroll position, and the manager (CGScrollManager) that
// lays out the screen and up to two scroll bars, keeps the bars in step
// with the screen, settles which bars are needed, scrolls with the wheel
// and splits the content into print pages.
#pragma once

#include "gadget/GGroup.h"

class CGScrollBar;

class CGScroll : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    // Registers as the screen of a scroll-manager parent, which places it.
    CGScroll(CGCore* parent, int id, DWORD state);

    // Store the value as given (a bar keeps it within its range) and draw
    // the screen's subtree into the back buffer.
    virtual void SetScrollX(int x);
    virtual void SetScrollY(int y);
    // The content becomes as large as the view.
    virtual void FitContentToView();

    void Draw(CDC* dc) override;
    void GetChildOffset(CPoint& offset) override;
    // Code 1 resets the scroll, content and print values to 0.
    void OnNotify(int code, void* data) override;
    void GetPrintChildOffset(CPoint& offset) override;

    // Clamped to 0 .. content - view in each direction.
    void SetScrollPos(int x, int y);
    void SetContentSize(int width, int height);
    void SetPrintScrollPos(int x, int y);
    void SetPrintContentSize(int width, int height);
    void ContentToView(int x, int y, CPoint& out) const;
    void ViewToContent(int x, int y, CPoint& out) const;
    void ContentToPaper(int x, int y, CPoint& out) const;

    int m_scrollX = 0, m_scrollY = 0;
    int m_contentWidth = 0, m_contentHeight = 0;
    int m_printScrollX = 0, m_printScrollY = 0;
    int m_printContentWidth = 0, m_printContentHeight = 0;
};

class CGScrollManager : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    CGScrollManager(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                    int margin, int barWidth, int backgroundFlag, COLORREF backgroundColour);

    // The screen's scroll, then the area shown on the window.
    virtual void SetScrollX(int x);
    virtual void SetScrollY(int y);
    // Bars' ranges and positions from the screen (which is clamped first).
    virtual void SyncBars();
    // Another name of SyncBars; subclasses change the update by overriding
    // SyncBars.
    void UpdateScrollBars() { SyncBars(); }
    BOOL CanScrollBy(int flags, int delta, int x, int y) override;
    virtual void SetPrintPage(int page);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    // Arranges until the bars' states settle: at most six passes, after
    // which both bars are hidden.
    void ArrangeTree() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    int RequestScroll(int flags, int delta, int x, int y) override;
    int GetPageCount(CDC* dc) override { return m_pagesAcross * m_pagesDown; }

    // Clamps through the screen and each bar; no redraw.
    void ScrollTo(int x, int y);
    // Without a screen the outputs are left as they are.
    void GetScrollPos(int& x, int& y);
    void GetContentSize(int& width, int& height);
    void GetViewSize(int& width, int& height);

    CGScroll* m_screen = nullptr;
    CGScrollBar* m_vBar = nullptr;
    CGScrollBar* m_hBar = nullptr;
    int m_margin;
    int m_barWidth;
    int m_pagesAcross = 0, m_pagesDown = 0;
    int m_pageStepX = 0, m_pageStepY = 0;
    int m_printOriginX = 0, m_printOriginY = 0;
    // How many arrange passes the last ArrangeTree took.
    int m_lastPasses = 0;
};
