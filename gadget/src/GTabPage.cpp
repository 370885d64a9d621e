/*
 * A page with a tab in a strip along its top and its content below. Strip height, tab scrolling
 * and the selected page come from the page controller when the parent is one. Painting and hit
 * testing derive the tab's place from the same offset and width, so a change to one must be
 * matched in the other. Layout puts the first child into the body and then passes on to every
 * primitive child.
 */
#include "gadget/GTabPage.h"

#include "gadget/GHelpers.h"
#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGTabPage, CGGroup);

namespace {
int FontHeightOf(const CGFont* font) {
    // GDI font heights are negative when they give the character height, so the sign is dropped.
    return font ? std::abs(static_cast<int>(font->m_description.lfHeight)) : 0;
}

} // namespace

CGTabPage::CGTabPage(CGCore* parent, int id, DWORD state, int tabWidth, int fontHeight,
                     const char* caption)
    : CGGroup(parent, id, state, 0, 0, 0, 0, 0, 1, 0x02C0C0C0),
      m_font(GetFontBySize(fontHeight, 0, 0)), m_fontHeight(fontHeight),
      m_caption(caption ? caption : "") {
    // Without a given width, half the font height is allowed per character: font 14 and 8
    // characters give 62.
    m_tabWidth = tabWidth > 0 ? tabWidth : fontHeight * m_caption.GetLength() / 2 + 6;
}

CGPageController* CGTabPage::GetController() const {
    CGCore* parent = GetParent();
    return parent && parent->IsKindOf(GRECORD(CGPageController))
               ? static_cast<CGPageController*>(parent)
               : nullptr;
}

int CGTabPage::GetNeededTabWidth() const {
    // The halving rounds down before it is multiplied: font 15 and 8 characters give 7 * 8 + 7 =
    // 63. An empty caption still gets 16.
    return std::max(m_fontHeight / 2 * m_caption.GetLength() + 7, 16);
}

int CGTabPage::GetTabStripHeight() {
    if (CGPageController* c = GetController()) return c->m_stripHeight;
    // A page outside a controller sizes the strip by its font, so a height of 12 gives 20.
    return FontHeightOf(m_font) + 8;
}

void CGTabPage::GetTabRect(CRect& rect) {
    CRect r;
    GetRectInRoot(r);
    CGPageController* c = GetController();
    // Tabs scroll by subtracting the offset of the first one shown: a page at 10, a tab offset of
    // 180 and a first shown offset of 120 give 70. Without a controller the rectangle has no
    // height, and callers must set its bottom themselves.
    int left = r.left + m_tabOffset - (c ? c->GetFirstShownOffset() : 0);
    rect = CRect(left, r.top, left + m_tabWidth, r.top + (c ? c->m_stripHeight : 0));
}

int CGTabPage::IsCurrentPage() {
    CGPageController* c = GetController();
    // The page's index counts tab pages only, which is how m_selected has to be numbered too.
    return c && GetIndexOfKind(GRECORD(CGTabPage)) == c->m_selected ? 1 : 0;
}

BOOL CGTabPage::TabHolds(int x, int y) {
    if (m_state != GS_ACTIVE) return FALSE;
    CGPageController* c = GetController();
    // The scroll offset is added to the pointer here, where GetTabRect subtracts it from the tab.
    // Both side edges count as inside.
    int px = x - m_rect.left + (c ? c->GetFirstShownOffset() : 0);
    int py = y - m_rect.top;
    return py <= GetTabStripHeight() && px >= m_tabOffset && px <= m_tabOffset + m_tabWidth;
}

// ---- Drawing ---------------------------------------------------------------------------------

void CGTabPage::Draw(CDC* dc) {
    COLORREF fill = GetBackgroundColour();
    COLORREF light, shadow;
    Get3DColours(fill, light, shadow);
    int h = GetTabStripHeight();
    CRect r, t;
    GetRectInRoot(r);
    GetTabRect(t);
    t.bottom = t.top + h;
    DrawTab(dc, fill, light, shadow);
    // FillSolidRect leaves out the right and bottom edges, and the shadow lines are drawn exactly
    // there.
    CRect body(r.left, r.top + h, r.right - 1, r.bottom - 1);
    dc->FillSolidRect(&body, fill);
    // The top edge stays open under the own tab: tab and body are one card.
    DrawLineRun(dc, {{t.left, body.top}, {body.left, body.top}, {body.left, body.bottom}}, light);
    DrawLineRun(dc, {{body.left, body.bottom}, {body.right, body.bottom}, {body.right, body.top}},
                shadow);
    DrawLineRun(dc, {{body.right, body.top}, {t.right - 1, body.top}}, light);
}

void CGTabPage::DrawTab(CDC* dc, COLORREF fill, COLORREF light, COLORREF shadow) {
    CRect t;
    GetTabRect(t);
    // GetTabRect gives no height without a controller, so the bottom is taken from the strip
    // height, which has a fallback.
    t.bottom = t.top + GetTabStripHeight();
    // The upper corners are cut by three pixels; the runs below retrace this shape, light on the
    // left and top, dark on the right.
    POINT hexagon[6] = {{t.left, t.bottom},   {t.left, t.top + 3},      {t.left + 3, t.top},
                        {t.right - 4, t.top}, {t.right - 1, t.top + 3}, {t.right - 1, t.bottom}};
    DrawFilledPolygon(dc, 6, hexagon, fill, fill);
    DrawLineRun(
        dc, {{t.left, t.bottom}, {t.left, t.top + 3}, {t.left + 3, t.top}, {t.right - 4, t.top}},
        light);
    DrawLineRun(dc, {{t.right - 4, t.top}, {t.right - 1, t.top + 3}, {t.right - 1, t.bottom}},
                shadow);
    DrawLineRun(dc, {{t.right - 4, t.top + 1}, {t.right - 2, t.top + 3}, {t.right - 2, t.bottom}},
                AverageColour(fill, light));
    DrawTabCaption(dc, GetEffectiveState(), t.left + 3, t.top, t.right - 4, t.bottom, fill,
                   m_textColour, m_font, m_caption);
}

// Also draws the captions of CGSmartTabPage, which is why colours, font and state are all passed
// in.
void CGTabPage::DrawTabCaption(CDC* dc, DWORD state, int left, int top, int right, int bottom,
                               COLORREF fill, COLORREF textColour, CGFont* font,
                               const char* caption) {
    if (!dc || !caption || !*caption) return;
    CFont* handle = CGFont::GetFontHandle(font);
    CFont* old = handle ? dc->SelectObject(handle) : nullptr;
    CString text(caption);
    int width = right - left;
    bool enabled = (state & GS_ENABLED) != 0;
    // A caption wider than its tab is drawn whole in a smaller size when
    // one still reads easily; only below that it is cut and ends in dots.
    if (CFont* smaller = SelectSizeThatFits(dc, handle, text, width)) handle = smaller;
    // Measures with the font now selected in dc, so text that still does not fit has to be
    // shortened.
    if (dc->GetTextExtent(text).cx > width) {
        // Six pixels are kept free for the dots.
        int prefixWidth = FitTextToWidth(dc, width - 6, text);
        int f = FontHeightOf(font);
        // The dots sit at the foot of the centred text: for a strip from 0 to 22 and a font of 14
        // that is 4 + 14 = 18.
        int y = top + (bottom - top - f) / 2 + f;
        if (enabled) {
            DrawTextInRect(dc, left, top, right, bottom, GA_LEFT, textColour, handle, text);
            DrawThreeDots(dc, left + 2 + prefixWidth, y, textColour);
        } else {
            COLORREF light, shadow;
            Get3DColours(fill, light, shadow);
            DrawEngravedText(dc, left, top, right, bottom, GA_LEFT, fill, handle, text);
            // On a disabled tab the dots are engraved like the text: a light copy one pixel right
            // and down, then the dark one over it.
            DrawThreeDots(dc, left + 3 + prefixWidth, y + 1, light);
            DrawThreeDots(dc, left + 2 + prefixWidth, y, shadow);
        }
    } else if (enabled) {
        DrawTextInRect(dc, left, top, right, bottom, GA_CENTRE, textColour, handle, text);
    } else {
        DrawEngravedText(dc, left, top, right, bottom, GA_CENTRE, fill, handle, text);
    }
    // The caller's font goes back into dc, which other drawing continues to use.
    if (old) dc->SelectObject(old);
}

// ---- Layout, help and printing ------------------------------------------------------------

void CGTabPage::ArrangeChildren() {
    CGCore* first = GetFirstChild();
    if (!first || !first->IsKindOf(GRECORD(CGPrimitive))) return;
    int h = GetTabStripHeight();
    // Only the first child is placed, with a margin of 3 all round: a page of 200 by 150 with a
    // strip of 20 puts it at 3, 23 with a size of 194 by 124.
    static_cast<CGPrimitive*>(first)->SetPositionAndSize(3, h + 3, GetWidth() - 6,
                                                         GetHeight() - h - 6);
}

// Hidden pages keep their content laid out, ready to be shown.
void CGTabPage::ArrangeTree() {
    // The first child gets its new size before its own tree is arranged, since that layout depends
    // on it.
    ArrangeChildren();
    std::vector<CGPrimitive*> children;
    if (CGCore* first = GetFirstChild()) {
        CGCore* c = first;
        // The children form a ring, so the walk ends on returning to the first. They are gathered
        // beforehand, so arranging one cannot disturb the walk.
        do {
            if (c->IsKindOf(GRECORD(CGPrimitive))) children.push_back(static_cast<CGPrimitive*>(c));
            c = c->GetNext();
        } while (c != first);
    }
    for (CGPrimitive* c : children)
        c->ArrangeTree();
}

// A page's help shows over its tab only.
void CGTabPage::OnMouseEnter(int x, int y) {
    if (TabHolds(x, y)) CGPrimitive::OnMouseEnter(x, y);
}

void CGTabPage::ArrangePrintChildren(int scale) {
    CGCore* first = GetFirstChild();
    if (!first || !first->IsKindOf(GRECORD(CGPrimitive))) return;
    // On paper the first child takes the full print area, with no tab strip or margin; scale is
    // not applied here.
    static_cast<CGPrimitive*>(first)->SetPrintRect(0, 0, GetPrintWidth(), GetPrintHeight());
}
