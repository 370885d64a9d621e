// One page of a tabbed area: draws its tab and the raised card of its body
// as one outline and lays out its first child, the page's content, inside
// the card. A page controller parent places the tabs along its strip.
#pragma once

#include "gadget/GGroup.h"

class CGFont;
class CGPageController;

class CGTabPage : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    // A tab width of 0 or less sizes the tab from the caption.
    CGTabPage(CGCore* parent, int id, DWORD state, int tabWidth, int fontHeight,
              const char* caption);

    virtual void DrawTab(CDC* dc, COLORREF fill, COLORREF light, COLORREF shadow);
    virtual void DrawTabCaption(CDC* dc, DWORD state, int left, int top, int right, int bottom,
                                COLORREF fill, COLORREF textColour, CGFont* font,
                                const char* caption);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void ArrangeTree() override;
    CGFont* GetFont(int index) override { return m_font; }
    void SetText(const char* text) override { m_caption = text ? text : ""; }
    void GetText(CString& text) override { text = m_caption; }
    void OnMouseEnter(int x, int y) override;
    void ArrangePrintChildren(int scale) override;

    // The tab in root coordinates, as high as the controller's strip.
    void GetTabRect(CRect& rect);
    // 1 when this is the selected page of a page controller parent.
    int IsCurrentPage();
    int GetTabStripHeight();
    // The width the caption needs in a tab.
    int GetNeededTabWidth() const;
    // Whether a point in the coordinates of the page's rectangle lies on the
    // tab; only a page in state 3 exactly has a tab to hit.
    BOOL TabHolds(int x, int y);

    // The page-controller parent, or null.
    CGPageController* GetController() const;

    COLORREF m_textColour = 0x02000000;
    CGFont* m_font;
    int m_fontHeight;
    CString m_caption;
    int m_tabOffset = 0;
    int m_tabWidth;
};
