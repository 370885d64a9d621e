/*
 * A captioned push button that paints its raised and pressed faces from the shared colour scheme,
 * using a font looked up by size at construction.
 */
#include "gadget/GPushButton.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

GADGET_IMPLEMENT_CLASS(CGPushButton, CGButton);

CGPushButton::CGPushButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           int fontHeight, const char* caption)
    : CGButton(parent, id, state, x, y, width, height, 2), m_font(GetFontBySize(fontHeight, 0, 0)),
      m_caption(caption ? caption : "") {}

// Stores the text without repainting, so the caller has to redraw the button to make it visible.
// Null counts as an empty caption.
void CGPushButton::SetText(const char* text) {
    m_caption = text ? text : "";
}

void CGPushButton::DrawRaisedFace(CDC* dc) {
    const GButtonScheme& s = GetButtonScheme();
    CRect r;
    GetRectInRoot(r);
    DrawButtonFrame(dc, r.left, r.top, r.right, r.bottom, 2, s.face, s.light, s.shadow);
    CFont* font = CGFont::GetFontHandle(m_font);
    // The effective state decides here, not the button's own flag alone. An inactive button gets
    // an engraved caption based on the face colour.
    if (HasEffectiveState(GS_ACTIVE))
        DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, s.caption, font, m_caption);
    else
        DrawEngravedText(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, s.face, font, m_caption);
}

// Uses the scheme's separate pressed colours for frame and caption. There is no engraved variant
// here, so the caption looks the same whatever the active state.
void CGPushButton::DrawPressedFace(CDC* dc) {
    const GButtonScheme& s = GetButtonScheme();
    CRect r;
    GetRectInRoot(r);
    DrawButtonFrame(dc, r.left, r.top, r.right, r.bottom, 2, s.pressedFace, s.pressedLight,
                    s.pressedShadow);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, s.pressedCaption,
                   CGFont::GetFontHandle(m_font), m_caption);
}
