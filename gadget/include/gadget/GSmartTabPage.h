// A tab page drawn in flat colours chosen by its owner: the body and the
// current page's tab in the selected colour, the other tabs in the
// unselected colour, outlines and captions in the line colour. The body's
// outline stays open under the current tab so that tab and body join.
#pragma once

#include "gadget/GTabPage.h"

class CGSmartTabPage : public CGTabPage {
    GADGET_DECLARE_CLASS()

public:
    CGSmartTabPage(CGCore* parent, int id, DWORD state, int tabWidth, int fontHeight,
                   const char* caption);

    // The page's background, then the three drawing colours.
    void SetTabColours(COLORREF background, COLORREF selected, COLORREF unselected, COLORREF line);
    // The tab strip's height of a page-controller parent, else 0.
    int GetControllerTabHeight();

    void Draw(CDC* dc) override;
    // Draws the tab in the selected or unselected colour by whether this is
    // the current page; the colours passed are not used.
    void DrawTab(CDC* dc, COLORREF fill, COLORREF light, COLORREF shadow) override;

    COLORREF m_selectedColour = 0x02F4FAFC;
    COLORREF m_unselectedColour = 0x02E1E6E8;
    COLORREF m_lineColour = 0x02999999;
};
