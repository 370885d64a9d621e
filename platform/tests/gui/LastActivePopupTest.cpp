// GetLastActivePopup: the owned window that stands for a disabled owner.
#include "GuiFixture.h"

using kqtest::GuiFixture;

namespace {

class LastActivePopupTest : public GuiFixture {
protected:
    // A top-level window owned by owner (shown when visible).
    void MakeOwned(CWnd& wnd, CWnd* owner, bool visible) {
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Popup",
                                 WS_POPUP | WS_CAPTION | (visible ? WS_VISIBLE : 0), 60, 60, 120,
                                 80, owner->m_hWnd, 0));
        Pump();
    }
};

TEST_F(LastActivePopupTest, NoPopupGivesTheWindowAndAnUnknownTokenNothing) {
    EXPECT_EQ(GetLastActivePopup(Host().m_hWnd), Host().m_hWnd);
    EXPECT_EQ(GetLastActivePopup(0), static_cast<HWND>(0));
    CWnd hidden;
    MakeOwned(hidden, &Host(), false);
    EXPECT_EQ(GetLastActivePopup(Host().m_hWnd), Host().m_hWnd) << "a hidden popup is not one";
}

TEST_F(LastActivePopupTest, TheNewestShownPopupDownItsOwnPopupsStandsForTheOwner) {
    CWnd first, second, inner;
    MakeOwned(first, &Host(), true);
    MakeOwned(second, &Host(), true);
    EXPECT_EQ(GetLastActivePopup(Host().m_hWnd), second.m_hWnd);
    MakeOwned(inner, &first, true);
    // The active window wins when the owner owns it; otherwise the newest.
    inner.SetActiveWindow();
    Pump();
    const HWND active = ::GetActiveWindow();
    EXPECT_EQ(GetLastActivePopup(Host().m_hWnd),
              active == inner.m_hWnd ? inner.m_hWnd : second.m_hWnd);
    second.DestroyWindow();
    EXPECT_EQ(GetLastActivePopup(Host().m_hWnd), inner.m_hWnd) << "first, then its own popup";
}

} // namespace
