/*
 * Keeps a two-state button whose value the user changes by releasing the mouse inside it. While
 * the button is held, the face of the opposite state is shown as a preview, and a shared pointer
 * flag remembers whether the cursor is inside, so that a drag redraws only when this changes.
 * OnClick then flips the value and fires the callback without drawing, relying on the preview
 * already shown. The label variant draws its caption on both faces.
 */
#include "gadget/GToggleButton.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

GADGET_IMPLEMENT_CLASS(CGToggleButton, CGButton);
GADGET_IMPLEMENT_CLASS(CGTogLabelButton, CGToggleButton);

CGToggleButton::CGToggleButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                               int height, int checked)
    : CGToggleButton(parent, id, state, x, y, width, height, 1, checked) {}

CGToggleButton::CGToggleButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                               int height, int frameStyle, int checked)
    : CGButton(parent, id, state, x, y, width, height, frameStyle), m_checked(checked ? 1 : 0) {}

// Any nonzero value is stored as 1, which the comparison in OnMouseDrag relies on. Nothing is
// redrawn and no callback fires.
void CGToggleButton::SetCheck(int value) {
    m_checked = value ? 1 : 0;
}

int CGToggleButton::GetCheck(int& value) {
    value = m_checked;
    return 0;
}

// The face follows the stored value alone; the pointer flag plays no part here.
void CGToggleButton::Draw(CDC* dc) {
    if (HasEffectiveState(GS_ACTIVE)) {
        if (m_checked)
            DrawPressedFace(dc);
        else
            DrawRaisedFace(dc);
    } else if (m_checked) {
        DrawDisabledPressedFace(dc);
    } else {
        DrawDisabledRaisedFace(dc);
    }
}

void CGToggleButton::OnLButtonDown(UINT, int, int) {
    if (!HasState(GS_ACTIVE)) return;
    SetPressedPointerFlag(1);
    ShowFace(!m_checked);
}

// Inside the button the face of the opposite state shows, outside the
// current one.
void CGToggleButton::OnMouseDrag(UINT, int x, int y) {
    if (!HasState(GS_ACTIVE)) return;
    int inside = HitTest(x, y, GS_VISIBLE) ? 1 : 0;
    if (inside == GetPressedPointerFlag()) return;
    SetPressedPointerFlag(inside);
    // Both operands are 0 or 1. For a checked button, inside gives 1 != 1, the raised face, and
    // outside gives 0 != 1, the pressed one.
    ShowFace(inside != m_checked);
}

void CGToggleButton::OnLButtonUp(UINT, int x, int y) {
    if (!HasState(GS_ACTIVE)) return;
    if (HitTest(x, y, GS_VISIBLE)) {
        // The face of the new state is already on the screen.
        OnClick();
    } else if (GetPressedPointerFlag()) {
        // Released outside before any drag told us so: the opposite face
        // must not stay behind.
        ShowFace(m_checked != 0);
    }
}

void CGToggleButton::OnClick() {
    m_checked = !m_checked;
    FireCallback(GEV_CHANGED);
}

CGTogLabelButton::CGTogLabelButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                   int height, int checked, int fontHeight, const char* caption)
    : CGToggleButton(parent, id, state, x, y, width, height, 1, checked), m_fontHeight(fontHeight),
      m_font(GetFontBySize(fontHeight, 0, 0)), m_caption(caption ? caption : "") {}

void CGTogLabelButton::SetText(const char* text) {
    m_caption = text ? text : "";
}

void CGTogLabelButton::DrawRaisedFace(CDC* dc) {
    const GButtonScheme& s = GetButtonScheme();
    CRect r;
    GetRectInRoot(r);
    DrawButtonFrame(dc, r.left, r.top, r.right, r.bottom, 2, s.face, s.light, s.shadow);
    // The caption colour is fixed here and does not come from the scheme: black when raised, red
    // when pressed.
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, 0x02000000,
                   CGFont::GetFontHandle(m_font), m_caption);
}

void CGTogLabelButton::DrawPressedFace(CDC* dc) {
    const GButtonScheme& s = GetButtonScheme();
    CRect r;
    GetRectInRoot(r);
    DrawButtonFrame(dc, r.left, r.top, r.right, r.bottom, 2, s.pressedFace, s.pressedLight,
                    s.pressedShadow);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, 0x020000FF,
                   CGFont::GetFontHandle(m_font), m_caption);
}
