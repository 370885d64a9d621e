/*
 * Draws a vertical axis with its line on the right edge and its caption to the left, choosing log
 * or linear labels and ticks by the axis setting.
 */
#include "GLeftComboYAxis.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

GADGET_IMPLEMENT_CLASS(CGLeftComboYAxis, CGComboYAxis);

CGLeftComboYAxis::CGLeftComboYAxis(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                   int height, COLORREF colour)
    : CGComboYAxis(parent, id, state, x, y, width, height, colour) {
    m_captionFont = GetFontBySize(m_fontHeight, 0, 900);
}

void CGLeftComboYAxis::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawBody(dc, r.left, r.top, r.right, r.bottom, m_colour);
}

int CGLeftComboYAxis::SetFontHeight(int height) {
    CGComboYAxis::SetFontHeight(height);
    // The caption has its own font, so it must be remade here or it would keep the old height.
    m_captionFont = GetFontBySize(height, 0, 900);
    return 1;
}

void CGLeftComboYAxis::DrawBody(CDC* dc, int left, int top, int right, int bottom,
                                COLORREF colour) {
    int height = bottom - top;
    if (IsLog()) {
        DrawLogLabels(dc, left, top, height, m_font, colour);
        DrawLogTicks(dc, left, right, top, height, m_font, colour);
    } else {
        DrawLinearLabels(dc, left, top, height, m_font, colour);
        // Linear labels are drawn regardless; the step lines need a usable range.
        if (HasDrawableRange())
            DrawStepLines(dc, left, right, top, bottom - 1, m_major, PS_SOLID, colour);
    }
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(right - 1, top);
    dc->LineTo(right - 1, bottom - 1);
    // The old pen goes back before the local one is destroyed.
    dc->SelectObject(old);
    DrawCaption(dc, left - m_labelWidth * m_fontHeight / 2 - 2, (top + bottom) / 2,
                GetHeight() + m_fontHeight, m_captionFont, colour);
}

void CGLeftComboYAxis::GetBodyBounds(int left, int top, int right, int bottom, CRect& rect) {
    CGComboYAxis::GetBodyBounds(left, top, right, bottom, rect);
    // Widens the bounds to cover the caption. With label width 6 and font height 14 that is 8 * 7
    // + 2 = 58, beyond the caption's offset of 44.
    rect.left -= (m_labelWidth + 2) * (m_fontHeight / 2) + 2;
    rect.right += 1;
}
