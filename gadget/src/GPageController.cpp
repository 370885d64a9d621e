/*
 * Runs a tabbed container: the page children lie on top of one another, one of them is selected,
 * and a strip of tabs chooses which. ArrangeChildren works out tab widths, offsets and the usable
 * strip width; drawing, hit testing and arrow scrolling read those results, so it has to run
 * before them. m_selected counts all pages while m_firstShown counts visible pages only, and the
 * two must not be mixed. A press on a tab goes through SelectByTab to SetIntValue; a click on an
 * arrow comes back through its callback to ScrollTabs.
 */
#include "gadget/GPageController.h"

#include "gadget/GHelpers.h"
#include "gadget/GScrollButton.h"
#include "gadget/GTabPage.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGPageController, CGGroup);

namespace {
// Both arrows share this callback. The class of the clicked arrow gives the direction, and the
// arrow is passed on so that ScrollTabs can paint it pressed again.
void OnTabArrow(CGPrimitive* arrow, int, void*) {
    CGCore* parent = arrow->GetParent();
    if (!parent || !parent->IsKindOf(GRECORD(CGPageController))) return;
    static_cast<CGPageController*>(parent)->ScrollTabs(
        arrow->IsKindOf(GRECORD(CGScrollLeftButton)) ? -1 : 1, arrow);
}

// A page that is not in the list gives the list's size, one past the last index;
// BringSelectedIntoView counts on that.
int IndexIn(const std::vector<CGTabPage*>& pages, const CGTabPage* page) {
    auto at = std::find(pages.begin(), pages.end(), page);
    return static_cast<int>(at - pages.begin());
}
} // namespace

CGPageController::CGPageController(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                   int height, int tabWidthLimit, int backgroundFlag,
                                   COLORREF backgroundColour, int sharedContent)
    : CGGroup(parent, id, state, x, y, width, height, 0, backgroundFlag, backgroundColour),
      m_sharedContent(sharedContent), m_tabWidthLimit(tabWidthLimit) {}

void CGPageController::CreateTabScrollButtons(int frameStyle) {
    if (m_leftArrow || m_rightArrow) return;
    // The arrows start with no size, so they cannot be hit until ArrangeChildren places them.
    m_leftArrow = new CGScrollLeftButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle, 150);
    m_leftArrow->AddCallback(GEV_CLICKED, OnTabArrow, 0, nullptr);
    m_rightArrow = new CGScrollRightButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle, 150);
    m_rightArrow->AddCallback(GEV_CLICKED, OnTabArrow, 0, nullptr);
}

std::vector<CGTabPage*> CGPageController::GetPages() const {
    std::vector<CGTabPage*> pages;
    CGCore* first = GetFirstChild();
    if (!first) return pages;
    CGCore* c = first;
    // The children form a ring, so the walk ends on coming back to the first child, not on a null
    // pointer.
    do {
        if (c->IsKindOf(GRECORD(CGTabPage))) pages.push_back(static_cast<CGTabPage*>(c));
        c = c->GetNext();
    } while (c != first);
    return pages;
}

std::vector<CGTabPage*> CGPageController::GetVisiblePages() const {
    std::vector<CGTabPage*> pages = GetPages();
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [](CGTabPage* p) { return !(p->GetState() & GS_VISIBLE); }),
                pages.end());
    return pages;
}

CGTabPage* CGPageController::GetPage(int index) {
    // A negative index means the selected page. No state is asked for, so hidden pages count
    // towards the index.
    if (index < 0) index = m_selected;
    return static_cast<CGTabPage*>(FindNthChildOfKind(GRECORD(CGTabPage), index));
}

CGTabPage* CGPageController::GetFirstShownTab() {
    std::vector<CGTabPage*> visible = GetVisiblePages();
    if (m_firstShown < 0 || m_firstShown >= static_cast<int>(visible.size())) return nullptr;
    return visible[static_cast<size_t>(m_firstShown)];
}

int CGPageController::GetFirstShownOffset() {
    CGTabPage* first = GetFirstShownTab();
    return first ? first->m_tabOffset : 0;
}

int CGPageController::GetIntValue(int& value) {
    value = m_selected;
    return 0;
}

// ---- Layout ----------------------------------------------------------------------------------

void CGPageController::ArrangeChildren() {
    if (!GetFirstChild()) return;
    std::vector<CGTabPage*> pages = GetPages();
    std::vector<CGTabPage*> visible = GetVisiblePages();
    // With a limit set, all tabs share one width: the widest need among the visible pages, cut to
    // the limit. Needs of 60 and 130 with a limit of 100 give 100 for each.
    if (m_tabWidthLimit > 0) {
        int needed = 0;
        for (CGTabPage* p : visible)
            needed = std::max(needed, p->GetNeededTabWidth());
        for (CGTabPage* p : pages)
            p->m_tabWidth = std::min(m_tabWidthLimit, needed);
    }
    // A tab whose caption does not fit grows into the room the strip has
    // left, so that the caption reads whole; the caption rectangle is the
    // tab less 3 pixels on the left and 4 on the right.
    int room = GetWidth();
    for (CGTabPage* p : visible)
        room -= p->m_tabWidth;
    for (CGTabPage* p : visible) {
        if (room <= 0) break;
        // The 7 is the 3 and 4 pixel caption margins, with 2 pixels to spare. In a strip 300 wide
        // with two tabs of 100, a caption of 130 needs 139, so its tab grows by 39 and leaves 61
        // for the next.
        const int needed = TextWidthInFont(p->m_font, p->m_caption) + 7 + 2;
        const int grow = std::min(room, needed - p->m_tabWidth);
        if (grow <= 0) continue;
        p->m_tabWidth += grow;
        room -= grow;
    }
    int font = 0;
    for (CGTabPage* p : pages) {
        // Hidden pages are sized and measured as well, so hiding a page does not change the strip
        // height.
        p->SetPositionAndSize(0, 0, GetWidth(), GetHeight());
        font = std::max(font, p->m_fontHeight);
    }
    m_stripHeight = font + 8;
    int total = 0;
    for (CGTabPage* p : visible) {
        p->m_tabOffset = total;
        total += p->m_tabWidth;
    }
    m_tabAreaWidth = total;
    if (GetWidth() < total) {
        // The arrows are squares at the right end of the strip. A font height of 13 gives a side
        // of 16, so a controller 200 wide keeps 168 for tabs.
        int a = font + 3;
        if (m_rightArrow) {
            m_rightArrow->SetPositionAndSize(GetWidth() - a, 0, a, a);
            m_rightArrow->SetState(GS_ACTIVE);
        }
        if (m_leftArrow) {
            m_leftArrow->SetPositionAndSize(GetWidth() - 2 * a, 0, a, a);
            m_leftArrow->SetState(GS_ACTIVE);
        }
        m_tabAreaWidth = GetWidth() - 2 * a;
    } else {
        // Everything fits, so the strip goes back to its start and the arrows are switched off.
        m_firstShown = 0;
        if (m_rightArrow) m_rightArrow->SetState(0);
        if (m_leftArrow) m_leftArrow->SetState(0);
    }
    // This must come last, because Fits reads the tab offsets and m_tabAreaWidth set above.
    BringSelectedIntoView();
}

// Tests whether the right edge of a tab lies inside the tab area when the strip starts at
// firstShown. With tabs of 60 at offsets 0, 60 and 120 and an area of 130, the third ends at 180
// from tab 0 and does not fit, but at 120 from tab 1 and does.
bool CGPageController::Fits(const std::vector<CGTabPage*>& visible, CGTabPage* page,
                            int firstShown) const {
    int n = static_cast<int>(visible.size());
    int firstOffset = firstShown >= 0 && firstShown < n
                          ? visible[static_cast<size_t>(firstShown)]->m_tabOffset
                          : 0;
    return m_tabAreaWidth >= page->m_tabOffset + page->m_tabWidth - firstOffset;
}

void CGPageController::BringSelectedIntoView() {
    std::vector<CGTabPage*> pages = GetPages();
    if (pages.empty()) return;
    std::vector<CGTabPage*> visible = GetVisiblePages();
    int n = static_cast<int>(visible.size());
    if (n == 0) {
        m_firstShown = 0;
        return;
    }
    CGTabPage* p = GetPage(m_selected);
    if (!p) p = pages.front();
    // A hidden selected page stands past the last visible one.
    int r = IndexIn(visible, p);
    // A selected tab left of the strip's start becomes the first one shown.
    if (r < m_firstShown) {
        m_firstShown = r;
        return;
    }
    if (m_firstShown < 0) m_firstShown = 0;
    // Tabs are dropped from the left until the selected one fits. The loop stops at that tab even
    // if it is wider than the whole area.
    while (m_firstShown < r && m_firstShown < n && !Fits(visible, p, m_firstShown))
        ++m_firstShown;
    m_firstShown = std::min(m_firstShown, n - 1);
    CGTabPage* last = visible.back();
    // Steps back while the last tab still fits, so that no room stays empty on the right after the
    // strip widens or a page is hidden. The selected tab stays in view, since it ends no further
    // right than the last one.
    while (m_firstShown > 0) {
        --m_firstShown;
        if (!Fits(visible, last, m_firstShown)) {
            ++m_firstShown;
            break;
        }
    }
}

void CGPageController::ArrangePrintChildren(int scale) {
    // Pages overlap on paper as on screen, so each takes the whole print area instead of a scaled
    // size of its own.
    for (CGTabPage* p : GetPages())
        p->SetPrintSize(GetPrintWidth(), GetPrintHeight());
}

// ---- Drawing ---------------------------------------------------------------------------------

void CGPageController::DrawTree(CDC* dc) {
    if (!dc || !GetFirstChild() || !(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    ClipDCToRect(dc, visible);
    Draw(dc);
    // Of the pages only the selected one is drawn, because they share one rectangle. The arrows
    // come last so that they lie over tabs running beneath them.
    if (CGTabPage* page = GetPage(m_selected)) page->DrawTree(dc);
    if (m_leftArrow) m_leftArrow->DrawTree(dc);
    if (m_rightArrow) m_rightArrow->DrawTree(dc);
}

void CGPageController::Draw(CDC* dc) {
    CGGroup::Draw(dc);
    std::vector<CGTabPage*> visible = GetVisiblePages();
    // The loop does not stop at the right edge; the clip region and the arrows hide what runs
    // over. A negative start is raised to 0 before the cast, which would turn it into a huge
    // index.
    for (size_t i = static_cast<size_t>(std::max(m_firstShown, 0)); i < visible.size(); ++i) {
        COLORREF c = DarkenColour(visible[i]->GetBackgroundColour());
        COLORREF light, shadow;
        Get3DColours(c, light, shadow);
        visible[i]->DrawTab(dc, c, light, shadow);
    }
}

// ---- Mouse -------------------------------------------------------------------------------------

CGTabPage* CGPageController::TabAt(int x, int y) {
    // Tabs that run on under the arrows must not answer there, so points beyond the tab area are
    // refused first.
    if (x >= m_tabAreaWidth || y >= m_stripHeight) return nullptr;
    for (CGTabPage* p : GetPages())
        if (p->TabHolds(x, y)) return p;
    return nullptr;
}

CGPrimitive* CGPageController::ChildAtPointInState(int x, int y, DWORD mask) {
    CPoint o;
    GetChildOffset(o);
    x += o.x;
    y += o.y;
    // The order follows the drawing: arrows lie over tabs, and tabs over the page. The selected
    // page is the answer for any other point, without a test against the mask.
    if (m_leftArrow && m_leftArrow->HitTest(x, y, mask)) return m_leftArrow;
    if (m_rightArrow && m_rightArrow->HitTest(x, y, mask)) return m_rightArrow;
    if (CGTabPage* tab = TabAt(x, y)) return tab;
    return GetPage(m_selected);
}

void CGPageController::Press(UINT flags, int x, int y, bool doubleClick) {
    CPoint o;
    GetChildOffset(o);
    int cx = x + o.x, cy = y + o.y;
    CGPrimitive* target = nullptr;
    if (m_leftArrow && m_leftArrow->HitTest(cx, cy, GS_ACTIVE))
        target = m_leftArrow;
    else if (m_rightArrow && m_rightArrow->HitTest(cx, cy, GS_ACTIVE))
        target = m_rightArrow;
    else if (CGTabPage* tab = TabAt(cx, cy)) {
        // A click on a tab captures nothing, so the page just selected does not receive the drag
        // or button-up that follows.
        m_leftCaptured = nullptr;
        SelectByTab(tab);
        return;
    } else {
        m_leftCaptured = GetPage(m_selected);
        if (!m_leftCaptured || !m_leftCaptured->HasState(GS_ACTIVE)) return;
        target = m_leftCaptured;
    }
    // The capture is set before the call, so that a handler which removes the target can still
    // have it cleared through ForgetChild.
    m_leftCaptured = target;
    if (doubleClick)
        target->OnLButtonDblClk(flags, cx, cy);
    else
        target->OnLButtonDown(flags, cx, cy);
}

void CGPageController::OnLButtonDown(UINT flags, int x, int y) {
    Press(flags, x, y, false);
}

void CGPageController::OnLButtonDblClk(UINT flags, int x, int y) {
    Press(flags, x, y, true);
}

void CGPageController::SelectByTab(CGTabPage* page) {
    int index = page->GetIndexOfKind(GRECORD(CGTabPage));
    if (index == m_selected) return;
    // GEV_BEFORE_COMMIT fires while m_selected still holds the old page, and GEV_CHANGED after the
    // switch. SetIntValue fires neither itself, so a selection made by the program is silent.
    FireCallback(GEV_BEFORE_COMMIT);
    SetIntValue(index);
    FireCallback(GEV_CHANGED);
    Redraw();
    ShowOnScreen();
}

// Moves the strip by one tab and leaves the selection alone. Going right stops as soon as the last
// tab fits, going left at tab 0.
void CGPageController::ScrollTabs(int step, CGPrimitive* arrow) {
    std::vector<CGTabPage*> visible = GetVisiblePages();
    int n = static_cast<int>(visible.size());
    int first = m_firstShown;
    if (step < 0) {
        first = std::max(first - 1, 0);
    } else {
        if (n == 0 || Fits(visible, visible.back(), first)) return;
        first = std::min(first + 1, n - 1);
    }
    if (first == m_firstShown) return;
    m_firstShown = first;
    CDC* back = GetBackDC();
    if (!back) return;
    DrawTree(back);
    // The held arrow keeps its pressed face over the redrawn strip.
    if (arrow && arrow->IsKindOf(GRECORD(CGButton))) {
        auto* button = static_cast<CGButton*>(arrow);
        // Drawing the tree leaves the clip region on whatever was drawn last, so it has to be set
        // to the arrow again.
        button->ClipToVisible(back);
        button->DrawPressedFace(back);
    }
    ShowOnScreen();
}

// ---- Values and notifications ------------------------------------------------------------------

void CGPageController::SetIntValue(int index) {
    // In this mode the pages share one content gadget, the first child of the selected page, which
    // moves to the target. It must be looked up before m_selected changes.
    if (m_sharedContent) {
        if (index == m_selected) return;
        CGTabPage* target = GetPage(index);
        // An index that names no page keeps the selection, and the content
        // stays on the page that holds it.
        if (index < 0 || !target) return;
        CGTabPage* current = GetPage(m_selected);
        CGCore* content = current ? current->GetFirstChild() : nullptr;
        if (content) content->Unlink();
        m_selected = index;
        if (content) content->LinkLast(target);
        return;
    }
    m_selected = index;
    CGCore* first = GetFirstChild();
    if (first) {
        std::vector<CGPrimitive*> children;
        CGCore* c = first;
        do {
            if (c->IsKindOf(GRECORD(CGPrimitive))) children.push_back(static_cast<CGPrimitive*>(c));
            c = c->GetNext();
        } while (c != first);
        // This clears the children of each page, not the pages themselves, so the tabs keep their
        // state.
        for (CGPrimitive* child : children)
            child->SetChildrenState(0);
    }
    if (CGTabPage* page = GetPage(index)) {
        page->SetChildrenState(GS_ACTIVE);
        // ArrangeTree passes over gadgets that are not visible, so content that was switched off
        // may hold an old layout and is arranged now.
        page->ArrangeTree();
    }
}

void CGPageController::OnNotify(int code, void* data) {
    CGGroup::OnNotify(code, data);
    if (code == 4) ArrangeTree();
}
