/*
 * Draws a label that looks like a raised button on the screen and like a plain box on paper, with
 * its text centred in both.
 */
#include "gadget/GButtonLabel.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

GADGET_IMPLEMENT_CLASS(CGButtonLabel, CGLabel);

CGButtonLabel::CGButtonLabel(CGCore* parent, int id, DWORD state, int x, int y, int width,
                             int height, int fontHeight, const char* text)
    : CGLabel(parent, id, state, x, y, width, height, 0, 0x02000000, GA_CENTRE, 0x02FFFFFF,
              fontHeight, 0, text) {}

// The colours are fixed here and in DrawPrint, so colours set on the base label do not show.
void CGButtonLabel::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, 0x02C0C0C0, 0x02CACACA, 0x025E5E5E);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, 0x02000000,
                   CGFont::GetFontHandle(m_font), m_text);
}

// Uses the print rectangle and print font, which are separate from those of the screen, and draws
// no filled face.
void CGButtonLabel::DrawPrint(CDC* dc, CPrintInfo*) {
    CRect r;
    GetPrintRectInRoot(r);
    DrawEdges(dc, r.left, r.top, r.right, r.bottom, 15, 0x02000000);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, 0x02000000,
                   CGFont::GetFontHandle(m_printFont), m_text);
}
