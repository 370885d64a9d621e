/*
 * Paints a tab page as a flat card whose body and tab are joined by one outline. Draw fills the
 * body, traces the outline and the light lines inside it, and ends with DrawTab, which can also
 * paint the tab alone. Strip height and page order come from the page controller.
 */
#include "gadget/GSmartTabPage.h"

#include "gadget/GHelpers.h"
#include "gadget/GPageController.h"

#include <initializer_list>

GADGET_IMPLEMENT_CLASS(CGSmartTabPage, CGTabPage);

CGSmartTabPage::CGSmartTabPage(CGCore* parent, int id, DWORD state, int tabWidth, int fontHeight,
                               const char* caption)
    : CGTabPage(parent, id, state, tabWidth, fontHeight, caption) {}

void CGSmartTabPage::SetTabColours(COLORREF background, COLORREF selected, COLORREF unselected,
                                   COLORREF line) {
    SetBackgroundColour(background);
    m_selectedColour = selected;
    m_unselectedColour = unselected;
    m_lineColour = line;
}

// Without a controller this is 0, so the body covers the whole page.
int CGSmartTabPage::GetControllerTabHeight() {
    CGPageController* c = GetController();
    return c ? c->m_stripHeight : 0;
}

void CGSmartTabPage::Draw(CDC* dc) {
    CRect r, t;
    GetRectInRoot(r);
    GetTabRect(t);
    int tb = r.top + GetControllerTabHeight();
    CRect body(r.left, tb, r.right, r.bottom);
    dc->FillSolidRect(&body, m_selectedColour);

    // The outline, open under the tab; a page without a tab strip has no
    // tab to join and is closed all round.
    if (t.Height() <= 0) t.SetRect(r.right, tb, r.right, tb);
    // With a page from 0 to 200 and a tab from 20 to 80, the run starts at 79 and goes round to
    // the left corner; the next run covers 0 to 20, and the gap is the opening. The minimum keeps
    // a tab scrolled past the right side from pulling the line outside.
    int start = t.right - 1 < r.right - 1 ? t.right - 1 : r.right - 1;
    DrawLineRun(dc,
                {{start, tb},
                 {r.right - 1, tb},
                 {r.right - 1, r.bottom - 1},
                 {r.left, r.bottom - 1},
                 {r.left, tb}},
                m_lineColour);
    if (t.left >= r.left) DrawLineRun(dc, {{r.left, tb}, {t.left, tb}}, m_lineColour);

    COLORREF light, shadow;
    Get3DColours(m_selectedColour, light, shadow);
    // A tab that is partly scrolled off gets no opening in the light line, which runs straight
    // across.
    if (t.left < r.left || t.right > r.right) {
        DrawLineRun(dc, {{r.left + 1, r.bottom - 1}, {r.left + 1, tb + 1}, {r.right - 1, tb + 1}},
                    light);
    } else {
        bool first = false;
        if (CGPageController* c = GetController())
            for (CGTabPage* p : c->GetVisiblePages())
                if (p->GetState() == GS_ACTIVE) {
                    // DrawTab gives a tab at the page's left edge an outline down its own left
                    // side, so the light line of the first active page moves one pixel right to
                    // stay clear of it.
                    first = p == this;
                    break;
                }
        int tabLeft = first ? t.left + 1 : t.left;
        DrawLineRun(dc, {{r.left + 1, tb + 1}, {tabLeft, tb + 1}, {tabLeft, tb - 1}}, light);
        DrawLineRun(dc, {{t.right - 1, tb + 1}, {r.right - 1, tb + 1}}, light);
        DrawLineRun(dc, {{r.left + 1, tb + 1}, {r.left + 1, r.bottom - 1}}, light);
    }
    // The colours are ignored by this class's DrawTab, which picks its own.
    DrawTab(dc, 0, 0, 0);
}

void CGSmartTabPage::DrawTab(CDC* dc, COLORREF, COLORREF, COLORREF) {
    CRect r, t;
    GetRectInRoot(r);
    GetTabRect(t);
    if (t.IsRectEmpty()) return;
    COLORREF colour = IsCurrentPage() ? m_selectedColour : m_unselectedColour;
    COLORREF light, shadow;
    Get3DColours(colour, light, shadow);
    bool atLeft = t.left == r.left;
    // One pixel is left free for the outline at the top, and on the left where there is one. The
    // fill also serves as the dark edge, so just the light edges show.
    DrawFilled3DFrame(dc, t.left + (atLeft ? 1 : 0), t.top + 1, t.right, t.bottom, 1, colour, light,
                      colour);
    // Other tabs draw no left side: their top line reaches back to t.left - 1, where an adjoining
    // tab has its right side.
    if (atLeft)
        DrawLineRun(dc,
                    {{t.right - 1, t.bottom},
                     {t.right - 1, t.top},
                     {t.left, t.top},
                     {t.left, t.bottom + 2}},
                    m_lineColour);
    else
        DrawLineRun(dc, {{t.right - 1, t.bottom}, {t.right - 1, t.top}, {t.left - 1, t.top}},
                    m_lineColour);
    DrawTabCaption(dc, GetEffectiveState(), t.left + 3, t.top + 2, t.right - 3, t.bottom, colour,
                   m_textColour, m_font, m_caption);
}
