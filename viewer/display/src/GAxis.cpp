/*
 * Holds what the axes share: colour, caption, unit, a screen font and a print font, with clipping
 * bounds taken from the parent gadget. The screen font follows the font height, while the print
 * font is chosen anew at each print arrangement because it depends on the scale.
 */
#include "GAxis.h"

#include "gadget/GRootMaster.h"

#include <cstring>

GADGET_IMPLEMENT_CLASS(CGAxis, CGPrimitive);

CGAxis::CGAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               COLORREF colour, int fontHeight, const char* caption, const char* unit)
    : CGPrimitive(parent, id, state, x, y, width, height), m_colour(colour),
      m_fontHeight(fontHeight), m_caption(caption ? caption : ""), m_unit(unit ? unit : "") {
    m_font = GetFontBySize(fontHeight, 0, 0);
}

void CGAxis::GetVisibleRect(CRect& rect) {
    CGPrimitive* parent = PrimitiveParent(this);
    if (!parent) {
        CGPrimitive::GetVisibleRect(rect);
        return;
    }
    parent->GetVisibleRect(rect);
    // The axis keeps one pixel clear of the parent's visible area on each side; on paper it takes
    // that area whole.
    rect.DeflateRect(1, 1);
}

int CGAxis::SetFontHeight(int height) {
    m_fontHeight = height;
    m_font = GetFontBySize(height, 0, 0);
    return 1;
}

void CGAxis::GetPrintVisibleRect(CRect& rect) {
    CGPrimitive* parent = PrimitiveParent(this);
    if (!parent) {
        CGPrimitive::GetPrintVisibleRect(rect);
        return;
    }
    parent->GetPrintVisibleRect(rect);
}

void CGAxis::ArrangePrintChildren(int scale) {
    CGPrimitive::ArrangePrintChildren(scale);
    // Two units smaller than on screen before scaling: height 12 at scale 4 asks for 40.
    m_printFont = GetFontBySize(scale * (m_fontHeight - 2), 0, 0);
}

int AxisTextHeight(CDC* dc, CGFont* font) {
    // A null font measures with whatever font the context already holds.
    CFont* old = font ? dc->SelectObject(CGFont::GetFontHandle(font)) : nullptr;
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    if (old) dc->SelectObject(old);
    return tm.tmHeight;
}

int AxisTextWidth(CDC* dc, CGFont* font, const char* text) {
    CFont* old = font ? dc->SelectObject(CGFont::GetFontHandle(font)) : nullptr;
    CSize size = dc->GetTextExtent(text, static_cast<int>(strlen(text)));
    if (old) dc->SelectObject(old);
    return size.cx;
}
