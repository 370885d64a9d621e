// The thumb of a scroll bar: a gadget covering the track between the
// arrows, with the thumb drawn inside it. A press on the thumb drags it; a
// press before or after it pages, repeating while the button is held.
#pragma once

#include "gadget/GPrimitive.h"

class CGScrollBar;

// Where the held press on a thumb began: 0 none, 1 on the thumb
// (dragging), 2 after it (paging forward), 3 before it (paging back).
int GetThumbZone();
// Pixels from the thumb's start to the pointer when a drag began.
int GetThumbGrabOffset();

class CGBar : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int frameDepth);

    COLORREF GetForegroundColour() override;
    COLORREF GetBackgroundColour() override;
    void OnTimer(UINT_PTR timerId) override;

    // Written by Draw: -1 when no thumb is drawn.
    int GetThumbOffset() const { return m_thumbOffset; }
    int GetThumbLength() const { return m_thumbLength; }

protected:
    CGScrollBar* ParentBar() const;
    // The track's length and the thumb along it, for either direction.
    void DrawAlong(CDC* dc, bool vertical);
    void PressAt(int p);
    void DragTo(int p, int trackLength);
    void Release();
    void PageStep();

    int m_frameDepth;
    int m_thumbOffset = -1;
    int m_thumbLength = 0;
};

class CGHBar : public CGBar {
    GADGET_DECLARE_CLASS()

public:
    using CGBar::CGBar;
    void Draw(CDC* dc) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
};

class CGVBar : public CGBar {
    GADGET_DECLARE_CLASS()

public:
    using CGBar::CGBar;
    void Draw(CDC* dc) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
};
