// A tabbed area: a strip of tabs along the top edge, one per visible page,
// and the selected page below it. The strip scrolls with two arrows when
// the tabs do not fit. In shared-content mode one content gadget moves to
// whichever page is selected.
#pragma once

#include "gadget/GGroup.h"

#include <vector>

class CGTabPage;
class CGScrollLeftButton;
class CGScrollRightButton;

class CGPageController : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    // A tab width limit above 0 gives every tab the same width, the widest
    // caption's need up to the limit.
    CGPageController(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int tabWidthLimit, int backgroundFlag, COLORREF backgroundColour,
                     int sharedContent);

    // The two strip arrows; made once, before the pages.
    void CreateTabScrollButtons(int frameStyle);
    // The index-th page counting hidden ones; a negative index the selected.
    CGTabPage* GetPage(int index);
    CGTabPage* GetFirstShownTab();

    void Draw(CDC* dc) override;
    void DrawTree(CDC* dc) override;
    void ArrangeChildren() override;
    CGPrimitive* ChildAtPointInState(int x, int y, DWORD mask) override;
    // Selects without events.
    void SetIntValue(int index) override;
    int GetIntValue(int& value) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnNotify(int code, void* data) override;
    void ArrangePrintChildren(int scale) override;

    // Scrolls the strip until the selected tab shows, then back as far as
    // the last tab stays in view.
    void BringSelectedIntoView();
    // The page whose tab is under a point in the controller's own
    // coordinates, or null.
    CGTabPage* TabAt(int x, int y);
    // A tab click: events 7 and 1 around the selection, then a redraw.
    void SelectByTab(CGTabPage* page);
    // One arrow step of the strip, -1 or +1; redraws after a change.
    void ScrollTabs(int step, CGPrimitive* arrow);
    // Pixels of the strip scrolled out to the left.
    int GetFirstShownOffset();

    std::vector<CGTabPage*> GetPages() const;
    std::vector<CGTabPage*> GetVisiblePages() const;

    int m_sharedContent;
    int m_selected = 0;
    int m_firstShown = 0;
    int m_tabAreaWidth = 0;
    int m_stripHeight = 0;
    int m_tabWidthLimit;
    CGScrollLeftButton* m_leftArrow = nullptr;
    CGScrollRightButton* m_rightArrow = nullptr;

private:
    void Press(UINT flags, int x, int y, bool doubleClick);
    // Whether a page's tab ends inside the tab area with the strip scrolled
    // to the first shown position.
    bool Fits(const std::vector<CGTabPage*>& visible, CGTabPage* page, int firstShown) const;
};
