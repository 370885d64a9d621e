// In-window dialogs: placement, registration with the root while shown, the
// repaint under a hidden box, and the message and progress boxes' layout.
#include "CalFixture.h"
#include "CalGadgetsTestIds.h"

#include "calgadget/GDialog.h"
#include "calgadget/GLabelEx.h"
#include "calgadget/GProgressBar.h"

using namespace caltest;

namespace {

const COLORREF kBoxColour = 0x02C0C0C0;

class DialogTest : public CalFixture {
protected:
    // The box is created with state 0 and so stays hidden until Show(TRUE).
    CGMessageBox* Box(int w, int h) {
        auto* box = new CGMessageBox(root, 40, 0, 0, 0, w, h, 1, 1, kBoxColour);
        box->CreateContents();
        box->CenterInParent();
        return box;
    }
};

// The cast is unchecked: the node must exist and be a CGPrimitive.
CRect RectOf(CGCore* node) {
    return static_cast<CGPrimitive*>(node)->GetRect();
}

} // namespace

TEST_F(DialogTest, CentresInTheRootWithIntegerDivision) {
    CGMessageBox* box = Box(320, 100);
    // (617 - 320) / 2 = 148 with the half dropped, and (420 - 100) / 2 = 160; adding the size
    // gives 468 and 260.
    EXPECT_EQ(box->GetRect(), CRect(148, 160, 468, 260));
    // A parent that is no drawn gadget leaves the dialog where it is.
    CGDialog loose(nullptr, 1, 0, 5, 6, 20, 20, 1, 1, kBoxColour);
    loose.CenterInParent();
    EXPECT_EQ(loose.GetRect().TopLeft(), CPoint(5, 6));
}

TEST_F(DialogTest, ShowRegistersAndHideRepaintsTheRootUnderTheBox) {
    Paint();
    CGMessageBox* box = Box(320, 100);
    box->SetTextFromResource(IDS_TEST_BOX_TEXT);
    CPoint inside(148 + 10, 160 + 90); // in the box, below its text
    // The mask removes the colour's high byte 0x02, which is a flag for GDI and no part of the
    // pixel read back.
    EXPECT_EQ(WindowPixel(inside.x, inside.y), kRootColour & 0xFFFFFF);

    box->Show(TRUE);
    EXPECT_EQ(dialogRoot->GetOpenDialog(), box);
    EXPECT_EQ(box->GetState(), static_cast<DWORD>(GS_ACTIVE));
    // There is no Paint between Show and this check, so Show itself has to bring the box to the
    // window.
    EXPECT_EQ(WindowPixel(inside.x, inside.y), kBoxColour & 0xFFFFFF) << "shown at once";
    EXPECT_EQ(WindowPixel(148, 160), 0u) << "black outer frame";

    box->Show(FALSE);
    EXPECT_EQ(dialogRoot->GetOpenDialog(), nullptr);
    EXPECT_EQ(box->GetState(), 0u);
    EXPECT_EQ(WindowPixel(inside.x, inside.y), kRootColour & 0xFFFFFF);
    // The corner is checked as well, so the repaint must cover the frame and not just the inside.
    EXPECT_EQ(WindowPixel(148, 160), kRootColour & 0xFFFFFF);
}

TEST_F(DialogTest, ASecondBoxReplacesTheFirstAndKeepsItsPlaceWhenTheFirstHides) {
    CGMessageBox* first = Box(320, 100);
    auto* second = new CGProgressBox(root, 41, 0, 0, 0, 340, 100, 1, 1, kBoxColour);
    second->CreateContents();
    first->Show(TRUE);
    second->Show(TRUE);
    EXPECT_EQ(dialogRoot->GetOpenDialog(), second);
    // The first box is no longer the registered one, so hiding it must not clear the second one's
    // entry.
    first->Show(FALSE);
    EXPECT_EQ(dialogRoot->GetOpenDialog(), second);
    // Deleted while still shown: without deregistering, the root would keep a pointer to a dead
    // box.
    delete second;
    EXPECT_EQ(dialogRoot->GetOpenDialog(), nullptr) << "a deleted box is never left open";
}

TEST_F(DialogTest, BoxesTakeTheirChildrenSizes) {
    CGMessageBox* status = Box(320, 100);
    // Child rectangles are relative to the box, which itself sits at (148, 160). The label keeps
    // 20 pixels free at the left, top and right: 320 - 20 = 300.
    EXPECT_EQ(RectOf(status->FindChildOfKind(GRECORD(CGLabelEx))), CRect(20, 20, 300, 70));

    auto* progress = new CGProgressBox(root, 41, 0, 0, 0, 340, 100, 1, 1, kBoxColour);
    progress->CreateContents();
    EXPECT_EQ(RectOf(progress->FindChildOfKind(GRECORD(CGLabelEx))), CRect(20, 20, 320, 65));
    auto* bar = static_cast<CGProgressBar*>(progress->FindChildOfKind(GRECORD(CGProgressBar)));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRect(), CRect(20, 70, 320, 80));
    EXPECT_EQ(bar->m_percent, 0);

    // A resized box lays its children out again.
    progress->SetSize(400, 120);
    progress->ArrangeTree();
    // The bar keeps its distances to the box: the right edge is 400 - 20 = 380, and it runs from
    // 120 - 30 = 90 to 120 - 20 = 100.
    EXPECT_EQ(bar->GetRect(), CRect(20, 90, 380, 100));

    // The box passes the value on to its bar, whose clamp turns 150 into 100 and -5 into 0.
    for (auto [in, out] : {std::pair{40, 40}, {150, 100}, {-5, 0}}) {
        progress->SetIntValue(in);
        EXPECT_EQ(bar->m_percent, out) << in;
    }
    progress->SetText("Writing");
    CString text;
    static_cast<CGPrimitive*>(progress->FindChildOfKind(GRECORD(CGLabelEx)))->GetText(text);
    EXPECT_EQ(text, "Writing");
}
