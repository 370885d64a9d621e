// The pressable button: a raised and a pressed face drawn with the
// program-wide button colours, the press cycle under the parent's capture,
// and a click event on a release inside.
#pragma once

#include "gadget/GPrimitive.h"

// The twelve colours every button draws with; edge pairs are [0] outer,
// [1] inner.
struct GButtonScheme {
    COLORREF caption;
    COLORREF face;
    COLORREF light[2];
    COLORREF shadow[2];
    COLORREF pressedCaption;
    COLORREF pressedFace;
    COLORREF pressedLight[2];
    COLORREF pressedShadow[2];
};

const GButtonScheme& GetButtonScheme();
// Replaces the whole scheme; buttons drawn afterwards use it.
void SetButtonColours(COLORREF caption, COLORREF face, COLORREF lightOuter, COLORREF lightInner,
                      COLORREF shadowOuter, COLORREF shadowInner, COLORREF pressedCaption,
                      COLORREF pressedFace, COLORREF pressedLightOuter, COLORREF pressedLightInner,
                      COLORREF pressedShadowOuter, COLORREF pressedShadowInner);

// Whether the pointer is inside the one button that holds the left-button
// capture (1 from its press on); shared by every pressable kind.
int GetPressedPointerFlag();
void SetPressedPointerFlag(int flag);

class CGButton : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
             int frameStyle);

    void Draw(CDC* dc) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnClick() override;

    virtual void DrawRaisedFace(CDC* dc);
    virtual void DrawPressedFace(CDC* dc);
    virtual void DrawDisabledRaisedFace(CDC* dc) {}
    virtual void DrawDisabledPressedFace(CDC* dc) {}

    int GetFrameStyle() const { return m_frameStyle; }
    // Whether this button is its parent's left-captured child with the
    // cursor over it.
    BOOL IsPressedUnderPointer();

protected:
    // A face into the back buffer, then copied to the window.
    void ShowFace(bool pressed);
    // A face straight onto the window, leaving the back buffer as it is.
    void DrawFaceOnWindow(bool pressed);

    int m_frameStyle;
};
