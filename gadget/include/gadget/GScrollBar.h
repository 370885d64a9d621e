// Scroll bars: an integer range with a page, a line step and a position,
// drawn as a sunken trough with two arrows and a thumb laid out along it.
// A bar starts hidden and shows itself once its page is smaller than its
// range.
#pragma once

#include "gadget/GGroup.h"

class CGBar;
class CGScrollButton;

class CGScrollBar : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    CGScrollBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                int lineStep);

    // Answers 0; kept for the slot order of the bar's operations.
    virtual int ScrollPlaceholder() { return 0; }
    // The thumb's face: the background brightened.
    virtual COLORREF GetThumbColour();

    void Draw(CDC* dc) override;
    void SetSize(int width, int height) override;
    // Clamps to minimum .. maximum - page (the minimum when that is lower);
    // no redraw, no event.
    void SetIntValue(int value) override;
    int GetIntValue(int& value) override;
    // A double click is a second press.
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    // Event 1 here, then event 9 on a scroll-manager parent.
    void OnClick() override;

    // Visible and enabled only while 0 < page < maximum - minimum; the
    // position is applied again.
    void SetRange(int minimum, int maximum, int page);
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    int GetPage() const { return m_page; }
    int GetPosition() const { return m_position; }
    int GetLineStep() const { return m_lineStep; }
    CGBar* GetThumb() const { return m_thumb; }
    void SetThumb(CGBar* thumb) { m_thumb = thumb; }
    // The thumb drawn into the back buffer and shown; nothing without one.
    void RedrawThumb();

protected:
    CGBar* m_thumb = nullptr;
    int m_lineStep;
    int m_minimum = 0;
    int m_maximum = 499;
    int m_position = 0;
    int m_page = 200;
};

class CGHScrollBar : public CGScrollBar {
    GADGET_DECLARE_CLASS()

public:
    // Registers as the horizontal bar of a scroll-manager parent.
    CGHScrollBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int lineStep);

    // The manager's SetScrollX with the new position first.
    void OnClick() override;

    // Right arrow, left arrow and thumb; 0 when all three exist, else 1.
    virtual int CreateParts(int frameStyle);
    int CreateArrowsAndThumb(int frameStyle) { return CreateParts(frameStyle); }
    void ArrangeChildren() override;

    CGScrollButton* m_left = nullptr;
    CGScrollButton* m_right = nullptr;
};

class CGVScrollBar : public CGScrollBar {
    GADGET_DECLARE_CLASS()

public:
    // Registers as the vertical bar of a scroll-manager parent.
    CGVScrollBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int lineStep);

    // The manager's SetScrollY with the new position first.
    void OnClick() override;

    // Up arrow, down arrow and thumb; 0 when all three exist, else 1.
    virtual int CreateParts(int frameStyle);
    int CreateArrowsAndThumb(int frameStyle) { return CreateParts(frameStyle); }
    void ArrangeChildren() override;

    CGScrollButton* m_up = nullptr;
    CGScrollButton* m_down = nullptr;
};
