// Buttons under real mouse input through a root: the press cycle and its
// faces on the window and in the back buffer, clicks and changes, double
// clicks, inactive buttons, icon strip cells and caption colours.
#include "StandardFixture.h"

#include "platform/GdiImage.h"
#include "platform/GdiRecording.h"

#include <QImage>

using namespace gtest_gadget;

namespace {

// The two faces differ in colour so that a single pixel tells which one was drawn. Pixels are
// compared without the 0x02 high byte that the scheme colours carry.
constexpr COLORREF kFace = 0xC0C0C0;
constexpr COLORREF kPressedFace = 0x0000FF;
// The index is the cell number, so a pixel's colour names the cell that was drawn.
constexpr COLORREF kCell[4] = {0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
constexpr UINT kStripId = 9100; // + cell count
constexpr UINT kMaskId = 9200;

// Face draws counted, whatever the kind.
template <typename B> struct Counted : B {
    using B::B;
    // The counts include the draws made by painting, so tests compare against a value taken
    // beforehand instead of against zero.
    int raised = 0;
    int pressed = 0;
    // The real face is still drawn after counting, because the same tests read pixels.
    void DrawRaisedFace(CDC* dc) override {
        ++raised;
        B::DrawRaisedFace(dc);
    }
    void DrawPressedFace(CDC* dc) override {
        ++pressed;
        B::DrawPressedFace(dc);
    }
};

// A strip of n 8 x 8 cells in the colours above (one black cell for n = 0).
void RegisterStrip(int n) {
    // An image of width 0 would be empty, so n = 0 still gets one cell, which stays black.
    QImage strip(8 * std::max(n, 1), 8, QImage::Format_RGB32);
    strip.fill(0);
    // n must not exceed 4, the number of colours in kCell.
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // A COLORREF holds red in its low byte and a QRgb holds blue there, so the
                // channels are taken apart and put together again. 0xFF0000 is blue here.
                COLORREF c = kCell[i];
                strip.setPixel(8 * i + x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
    // The id carries the cell count: a strip of two cells is registered as 9102.
    kq::RegisterBitmapResource(kStripId + static_cast<UINT>(n), strip);
}

enum class Kind { Plain, Toggle, Icon };

// Runs the same mouse sequences over three button kinds. Make fills just one of the three counting
// pointers, and the draw counters read the first one that is not null. A test that deletes its
// button must therefore clear the pointers before making the next kind, or a counter would read a
// destroyed object.
class ButtonTest : public StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        // Only the pressed face differs from the scheme that TearDown puts back: red instead of
        // the grey shared with the raised face, which would make the two indistinguishable by
        // pixel.
        SetButtonColours(0x02000000, 0x02000000 | kFace, 0x02CACACA, 0x02FFFFFF, 0x02000000,
                         0x029C9C9C, 0x02000000, 0x02000000 | kPressedFace, 0x02000000, 0x029C9C9C,
                         0x02000000, 0x029C9C9C);
        RegisterStrip(2);
    }
    void TearDown() override {
        // The program's initial scheme again.
        SetButtonColours(0x02000000, 0x02C0C0C0, 0x02CACACA, 0x02FFFFFF, 0x02000000, 0x029C9C9C,
                         0x02000000, 0x02C0C0C0, 0x02000000, 0x029C9C9C, 0x02000000, 0x029C9C9C);
        StandardFixture::TearDown();
    }

    // A 60 x 30 button at (20, 20) with id 5, listened to; the face draws
    // are counted through the returned pointers.
    CGButton* Make(Kind kind) {
        CGButton* b = nullptr;
        switch (kind) {
        case Kind::Plain:
            b = plain = new Counted<CGButton>(root, 5, GS_ACTIVE, 20, 20, 60, 30, 1);
            break;
        case Kind::Toggle:
            b = toggle = new Counted<CGToggleButton>(root, 5, GS_ACTIVE, 20, 20, 60, 30, 0);
            break;
        case Kind::Icon:
            // The low four bits of 0x12 are 2, matching the two-cell strip registered in SetUp.
            b = icon = new Counted<CGIconButton>(root, 5, GS_ACTIVE, 20, 20, 60, 30, 1, 0x12, 8, 8,
                                                 kStripId + 2, 0);
            break;
        }
        ListenTo(b);
        // Painting here puts the first face on the screen, so the returned button is ready for
        // pixel checks.
        Paint();
        return b;
    }
    // Needs a button from Make: with all three pointers null the last branch would dereference
    // null.
    int PressedDraws() const {
        return plain ? plain->pressed : toggle ? toggle->pressed : icon->pressed;
    }
    int RaisedDraws() const {
        return plain ? plain->raised : toggle ? toggle->raised : icon->raised;
    }
    // The colour a pressed or raised face shows at the button's centre.
    static COLORREF FaceColour(Kind kind, bool pressed) {
        // An icon button shows its state by the strip cell, not by the scheme's face colour.
        if (kind == Kind::Icon) return pressed ? kCell[1] : kCell[0];
        return pressed ? kPressedFace : kFace;
    }

    // The button spans x 20 to 80 and y 20 to 50, so this is its centre; the other point lies well
    // clear of it.
    const CPoint inside{50, 35};
    const CPoint outside{150, 100};
    Counted<CGButton>* plain = nullptr;
    Counted<CGToggleButton>* toggle = nullptr;
    Counted<CGIconButton>* icon = nullptr;
};

const char* Name(Kind k) {
    return k == Kind::Plain ? "button" : k == Kind::Toggle ? "toggle" : "icon";
}

// Builds the expected event list: two toggle changes give "5/1", "5/1".
std::vector<std::string> Times(int n, const char* event) {
    return std::vector<std::string>(static_cast<size_t>(n), event);
}

} // namespace

// Events read as gadget id, slash, event code. A toggle reports a change, 5/1, where the other
// kinds report a click, 5/2. It is also the only kind that keeps the pressed face after an inside
// release, because it is then checked.
TEST_F(ButtonTest, ReleaseInsideClicksOnceAndOutsideNot) {
    struct Case {
        Kind kind;
        bool releaseInside;
        std::vector<std::string> events;
        bool pressedAfter; // the face left on the window
    } cases[] = {
        {Kind::Plain, true, {"5/2"}, false}, {Kind::Plain, false, {}, false},
        {Kind::Icon, true, {"5/2"}, false},  {Kind::Icon, false, {}, false},
        {Kind::Toggle, true, {"5/1"}, true}, {Kind::Toggle, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.kind)) + (c.releaseInside ? " inside" : " outside"));
        CGButton* b = Make(c.kind);
        FiredEvents().clear();
        Press(host, inside);
        // Checked while the button is still held: the press alone must bring the face to both the
        // window and the back buffer.
        EXPECT_EQ(WindowPixel(inside.x, inside.y), FaceColour(c.kind, true)) << "pressed face";
        EXPECT_EQ(BackPixel(inside.x, inside.y), FaceColour(c.kind, true));
        Release(host, c.releaseInside ? inside : outside);
        EXPECT_EQ(FiredEvents(), c.events);
        EXPECT_EQ(WindowPixel(inside.x, inside.y), FaceColour(c.kind, c.pressedAfter));
        EXPECT_EQ(BackPixel(inside.x, inside.y), FaceColour(c.kind, c.pressedAfter));
        // Starts at a value that no toggle state has, so a getter that wrote nothing would fail
        // the comparison.
        int checked = -1;
        if (c.kind == Kind::Toggle) {
            b->GetIntValue(checked);
            EXPECT_EQ(checked, c.releaseInside ? 1 : 0);
        }
        delete b;
        plain = nullptr, toggle = nullptr, icon = nullptr;
    }
}

TEST_F(ButtonTest, DraggingOutAndInChangesTheFaceOncePerChange) {
    for (Kind kind : {Kind::Plain, Kind::Icon, Kind::Toggle}) {
        SCOPED_TRACE(Name(kind));
        CGButton* b = Make(kind);
        Press(host, inside);
        // Taken after the press, so that the first paint and the press itself do not count.
        int pressed = PressedDraws(), raised = RaisedDraws();

        Move(host, outside, Qt::LeftButton);
        // The second move stays outside. It must draw nothing, since the pointer flag already says
        // outside.
        Move(host, outside + CPoint(5, 0), Qt::LeftButton);
        EXPECT_EQ(RaisedDraws(), raised + 1) << "one change for two moves outside";
        EXPECT_EQ(PressedDraws(), pressed);
        EXPECT_EQ(GetPressedPointerFlag(), 0);
        EXPECT_EQ(WindowPixel(inside.x, inside.y), FaceColour(kind, false));
        // Plain and icon buttons draw drag feedback on the window only; a
        // toggle button keeps its faces in the back buffer.
        EXPECT_EQ(BackPixel(inside.x, inside.y), FaceColour(kind, kind != Kind::Toggle));

        Move(host, inside, Qt::LeftButton);
        // The same check on the way back: only the first of the two moves crosses the edge.
        Move(host, inside + CPoint(1, 1), Qt::LeftButton);
        EXPECT_EQ(PressedDraws(), pressed + 1) << "one change for two moves inside";
        EXPECT_EQ(GetPressedPointerFlag(), 1);
        EXPECT_EQ(WindowPixel(inside.x, inside.y), FaceColour(kind, true));

        FiredEvents().clear();
        // Leaving and coming back does not cancel the press, so this release still counts as one
        // click.
        Release(host, inside);
        EXPECT_EQ(FiredEvents(), Times(1, kind == Kind::Toggle ? "5/1" : "5/2"));
        delete b;
        plain = nullptr, toggle = nullptr, icon = nullptr;
    }
}

// The second press of a double click must act as a full press. A toggle goes from 0 to 1 and back
// to 0, which the event count alone would not show.
TEST_F(ButtonTest, DoubleClickIsTwoClicks) {
    for (Kind kind : {Kind::Plain, Kind::Icon, Kind::Toggle}) {
        SCOPED_TRACE(Name(kind));
        CGButton* b = Make(kind);
        FiredEvents().clear();
        DoubleClick(host, inside);
        EXPECT_EQ(FiredEvents(), Times(2, kind == Kind::Toggle ? "5/1" : "5/2"));
        int checked = -1;
        b->GetIntValue(checked);
        if (kind == Kind::Toggle) {
            EXPECT_EQ(checked, 0) << "flipped twice";
        }
        delete b;
        plain = nullptr, toggle = nullptr, icon = nullptr;
    }
}

TEST_F(ButtonTest, InactiveButtonIgnoresPressesAndReleases) {
    for (Kind kind : {Kind::Plain, Kind::Icon, Kind::Toggle}) {
        SCOPED_TRACE(Name(kind));
        CGButton* b = Make(kind);
        // The button stays visible but loses the active state, so it can still be hit by the
        // mouse.
        b->SetState(GS_VISIBLE);
        int pressed = PressedDraws();
        FiredEvents().clear();
        Press(host, inside);
        Release(host, inside);
        // Straight calls, as a parent that captured it while active would.
        b->OnLButtonDown(0, inside.x, inside.y);
        b->OnLButtonUp(0, inside.x, inside.y);
        // No event and no pressed face: the direct calls must be refused by the button's own state
        // check, since they bypass the root's dispatch.
        EXPECT_EQ(PressedDraws(), pressed);
        EXPECT_TRUE(FiredEvents().empty());

        // Disabled while held: the release does nothing.
        b->SetState(GS_ACTIVE);
        // The list was just found empty and is not cleared again, so an event from either this
        // press or the release would show up below.
        Press(host, inside);
        b->SetState(GS_VISIBLE);
        Release(host, inside);
        EXPECT_TRUE(FiredEvents().empty());
        delete b;
        plain = nullptr, toggle = nullptr, icon = nullptr;
    }
}

// Uses the plain kind because a toggle's Draw picks its face from the checked value, whatever the
// cursor does.
TEST_F(ButtonTest, DrawShowsThePressedFaceOnlyWhileCapturedUnderTheCursor) {
    Make(Kind::Plain);
    CursorAt(inside);
    plain->Redraw();
    EXPECT_EQ(BackPixel(inside.x, inside.y), kFace) << "not captured";
    Press(host, inside);
    plain->Redraw();
    EXPECT_EQ(BackPixel(inside.x, inside.y), kPressedFace);
    CursorAt(outside);
    plain->Redraw();
    EXPECT_EQ(BackPixel(inside.x, inside.y), kFace) << "captured, cursor elsewhere";
    // Ends the press, so the button does not stay captured when the test finishes.
    Release(host, outside);
}

// Each row lists the cell expected for the normal, pressed, hot and disabled face. With one cell
// all faces share cell 0; with two, the disabled face shares cell 1 with pressed and hot; with
// four it has cell 2 to itself.
TEST_F(ButtonTest, IconStripCellsForEveryFace) {
    struct Case {
        int mode;
        int normal, pressed, hot, disabled;
    } cases[] = {
        {0x11, 0, 0, 0, 0},
        {0x12, 0, 1, 1, 1},
        {0x14, 0, 1, 1, 2},
        {0x10, 0, 0, 0, 0}, // no cells: cell 0, never a negative one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The low four bits give the cell count: mode 0x14 yields 4 and so uses the strip with id
        // 9104.
        int n = c.mode & 0x0F;
        RegisterStrip(n);
        // Frameless, so that the pointer lights it up.
        auto* b = new CGIconButton(root, 6, GS_ACTIVE, 20, 20, 60, 30, 0, c.mode, 8, 8,
                                   kStripId + static_cast<UINT>(n), 0);
        Paint();
        CDC* back = root->GetBackContext();
        auto shows = [&](int cell) {
            // The strip for n = 0 is a single black cell, which matches none of the colours in
            // kCell.
            COLORREF expected = n == 0 ? 0x000000 : kCell[cell];
            return BackPixel(inside.x, inside.y) == expected;
        };
        // Drawn straight into the back buffer, so the checks up to the hover step read only that
        // buffer.
        b->DrawRaisedFace(back);
        EXPECT_TRUE(shows(c.normal)) << "normal";
        b->DrawPressedFace(back);
        EXPECT_TRUE(shows(c.pressed)) << "pressed";
        root->AcquireDC(); // as while the root dispatches
        b->OnMouseEnter(inside.x, inside.y);
        root->ReleaseDC();
        EXPECT_TRUE(shows(c.hot)) << "hot";
        // Unlike the direct draws above, entering with the pointer must also reach the window.
        EXPECT_EQ(WindowPixel(inside.x, inside.y), BackPixel(inside.x, inside.y));
        b->OnMouseLeave(outside.x, outside.y);
        EXPECT_TRUE(shows(c.normal)) << "after leaving";
        EXPECT_EQ(BackPixel(20, 20), 0x404040u) << "leaving erases the frame";
        // Without the active state the raised face switches to the disabled cell; there is no
        // separate call for it.
        b->SetState(GS_VISIBLE);
        b->DrawRaisedFace(back);
        EXPECT_TRUE(shows(c.disabled)) << "disabled";
        delete b;
    }
}

TEST_F(ButtonTest, MaskedCellShowsTheParentBackgroundThroughTheMask) {
    // Column 4 of cell 0 is transparent: white in the mask, black in the image.
    QImage mask(16, 8, QImage::Format_RGB32), strip(16, 8, QImage::Format_RGB32);
    // Black in the mask keeps the image and white lets the background through, so only column 4 is
    // see-through.
    mask.fill(0x000000);
    strip.fill(0x00FF00);
    for (int y = 0; y < 8; ++y) {
        mask.setPixel(4, y, 0xFFFFFF);
        strip.setPixel(4, y, 0x000000);
    }
    // The mask takes the base id and the image the next one; the constructor below gets them in
    // the order image, mask.
    kq::RegisterBitmapResource(kMaskId, mask);
    kq::RegisterBitmapResource(kMaskId + 1, strip);
    auto* b =
        new CGIconButton(root, 6, GS_ACTIVE, 20, 20, 60, 30, 1, 0x12, 8, 8, kMaskId + 1, kMaskId);
    Paint();
    // The cell lies at (46, 31) in the root: column 4 is x = 50.
    EXPECT_EQ(BackPixel(50, 33), 0x404040u) << "the root's background";
    // The 8 x 8 cell is centred in the 60 x 30 button: 20 + (60 - 8) / 2 = 46 and 20 + (30 - 8) /
    // 2 = 31. Column 3, at x 49, is opaque and keeps the image's green.
    EXPECT_EQ(BackPixel(49, 33), kCell[0]);
    // The getter returns the colour with its 0x02 high byte, which the pixel read above does not
    // have.
    EXPECT_EQ(b->GetBackgroundColour(), 0x02404040u);
}

TEST_F(ButtonTest, CaptionColoursAndEngravedInactiveCaption) {
    // Raised and pressed captions get colours used nowhere else, so a match proves that the push
    // button took them from the scheme. The toggle label's expected colours are the fixed ones in
    // its own drawing code.
    SetButtonColours(0x02112233, 0x02C0C0C0, 0x02CACACA, 0x02FFFFFF, 0x02000000, 0x029C9C9C,
                     0x02445566, 0x02C0C0C0, 0x02000000, 0x029C9C9C, 0x02000000, 0x029C9C9C);
    auto* push = new CGPushButton(root, 7, GS_ACTIVE, 0, 0, 80, 24, 14, "Go");
    auto* tog = new CGTogLabelButton(root, 8, GS_ACTIVE, 0, 30, 80, 24, 0, 14, "Mode");
    struct Case {
        CGButton* button;
        bool pressed;
        DWORD state;
        std::vector<COLORREF> textColours;
    } cases[] = {
        {push, false, GS_ACTIVE, {0x02112233}}, {push, true, GS_ACTIVE, {0x02445566}},
        {push, false, GS_VISIBLE, {0, 0}}, // engraved: two copies (colours checked below)
        {tog, false, GS_ACTIVE, {0x02000000}},  {tog, true, GS_ACTIVE, {0x020000FF}},
    };
    for (const Case& c : cases) {
        c.button->SetState(c.state);
        // A new recorder for each case keeps the text calls of earlier cases out of the count.
        kq::CRecordingDC rec;
        if (c.pressed)
            c.button->DrawPressedFace(&rec);
        else
            c.button->DrawRaisedFace(&rec);
        auto texts = rec.CallsOf("TextOut");
        // Stops the test on a wrong count, because the checks below index into the list. For the
        // engraved case only the length of its colour list matters.
        ASSERT_EQ(texts.size(), c.textColours.size());
        if (c.state == GS_ACTIVE) {
            // The high byte is masked off, so only red, green and blue are compared.
            for (size_t i = 0; i < texts.size(); ++i)
                EXPECT_EQ(texts[i].textColour & 0xFFFFFF, c.textColours[i] & 0xFFFFFF);
        } else {
            EXPECT_EQ(texts[0].args[0], texts[1].args[0] + 1) << "light copy one pixel right";
        }
    }
    // A null caption must become an empty one, as it does in the toggle label's SetText.
    push->SetText(nullptr);
    CString caption;
    push->GetText(caption);
    EXPECT_EQ(caption, "");
}
