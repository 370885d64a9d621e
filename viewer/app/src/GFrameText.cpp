/*
 * Draws a text box as a filled frame in one frame colour with the text inset inside it, masked for
 * password fields and in the inactive colour unless GS_ACTIVE is in effect.
 */
#include "GFrameText.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

GADGET_IMPLEMENT_CLASS(CGFrameText, CGText);

CGFrameText::CGFrameText(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         int frameDepth, COLORREF textColour, COLORREF backgroundColour,
                         int alignment, int fontHeight, const char* text, int maxBytes,
                         COLORREF frameColour)
    : CGText(parent, id, state, x, y, width, height, frameDepth, textColour, backgroundColour,
             alignment, fontHeight, text, maxBytes),
      m_frameColour(frameColour) {}

void CGFrameText::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, m_frameDepth, m_backgroundColour,
                      m_frameColour, m_frameColour);
    // The mask goes into a copy, so m_text keeps the real text.
    CString shown = m_text;
    if (GetState() & GS_PASSWORD) MakePasswordMask(m_text, shown);
    // The gap follows the frame: a depth of 2 insets the text by 5 on each side.
    const int inset = m_frameDepth + 3;
    r.DeflateRect(inset, inset);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, m_alignment,
                   HasEffectiveState(GS_ACTIVE) ? m_textColour : m_inactiveTextColour,
                   CGFont::GetFontHandle(m_font), shown);
}
