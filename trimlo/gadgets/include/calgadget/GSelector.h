// A stack of pages of which one is shown: the child at the selected
// position. With the fit flag set every page fills the selector; without it
// the selector takes the size of the page it shows.
#pragma once

#include "gadget/GGroup.h"

class CGSelector : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    CGSelector(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               int fitFlag);

    void Draw(CDC* dc) override {}
    void ArrangeChildren() override;
    void SetIntValue(int page) override { Select(page); }
    int GetIntValue(int& value) override {
        value = m_currentPage;
        return 0;
    }
    // Hides every page, then shows and arranges the one at that position
    // (none when there is no such child).
    virtual void Select(int page);

    int m_currentPage = 0;
    int m_fitFlag;
};
