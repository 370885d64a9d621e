// Choice buttons under mouse input through a root: radio groups and their
// selection by child index, the events of radio clicks, the cells of icon
// strips, and check boxes with their dithered inactive faces.
#include "StandardFixture.h"

#include "platform/GdiImage.h"
#include "platform/GdiRecording.h"

#include <QImage>

#include <set>

using namespace gtest_gadget;

namespace {

// COLORREF keeps red in its low byte, so these read as green, blue, yellow and magenta. They
// differ from each other and from the 0x404040 expected where no cell is drawn, so one pixel tells
// which cell was used. The four entries also limit RegisterStrip to n = 4.
constexpr COLORREF kCell[4] = {0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
// Adding the cell count gives strips of different lengths ids of their own, such as 9302 for two
// cells, so they can be registered side by side.
constexpr UINT kStripId = 9300; // + cell count

// A strip of n 8 x 8 cells in the colours above (one black cell for n = 0).
void RegisterStrip(int n) {
    // The width never drops below one cell, because a QImage of width 0 is a null image with
    // nothing to register.
    QImage strip(8 * std::max(n, 1), 8, QImage::Format_RGB32);
    strip.fill(0);
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                COLORREF c = kCell[i];
                // A QRgb has red and blue the other way round from a COLORREF, so the channels are
                // taken apart and put together again: 0xFF0000 becomes qRgb(0, 0, 255), blue in
                // both.
                strip.setPixel(8 * i + x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
    kq::RegisterBitmapResource(kStripId + static_cast<UINT>(n), strip);
}

// The result starts at -1 so that a value never written can't pass for an unchecked 0. For a radio
// box -1 is also a real value, meaning no selection.
int Checked(CGPrimitive* g) {
    int v = -1;
    g->GetIntValue(v);
    return v;
}

// A box at (10, 10) holding a radio, a plain gadget, and two radios, 30
// pixels apart; the box selects index 2 at construction.
class RadioTest : public StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        // The box gets its index while it still has no children. The buttons made below must
        // therefore take their checks from the box when they join it.
        box = new CGRadioBox(root, 2, GS_ACTIVE, 10, 10, 200, 30, 0, 1, 0x02404040, 0, 0, 2);
        for (int i = 0; i < 4; ++i) {
            // The probe takes up child index 1 without being a radio button, which makes the box's
            // index differ from a count of radio buttons.
            if (i == 1)
                children[i] = new Probe(box, 10 + i, GS_ACTIVE, 30 * i, 0, 20, 20);
            else
                children[i] = new CGRadioButton(box, 10 + i, GS_ACTIVE, 30 * i, 0, 20, 20, 1);
        }
        ListenTo(box);
        for (CGPrimitive* c : children)
            ListenTo(c);
        Paint();
        // Events fired while the gadgets were built or painted are dropped, so the tests see just
        // those of their own actions.
        FiredEvents().clear();
    }
    // The probe at index 1 is left out, so the three results belong to child indices 0, 2 and 3.
    std::vector<int> Checks() {
        return {Checked(children[0]), Checked(children[2]), Checked(children[3])};
    }
    void Click(int i) {
        // The box's origin, the child's offset and half its 20 pixel width add up to the child's
        // centre: for i = 3 that is 10 + 90 + 10 = 110.
        CPoint p(10 + 30 * i + 10, 20);
        Press(host, p);
        Release(host, p);
    }

    CGRadioBox* box = nullptr;
    CGPrimitive* children[4] = {};
};

} // namespace

TEST_F(RadioTest, ButtonsCheckThemselvesFromTheBoxByChildIndex) {
    // Index 2 is the third child, the second radio button.
    EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0}));
    struct Case {
        int index;
        // Expected checks in the order of Checks(). Index 1 names the probe, and -1 and 4 name no
        // child, so those three leave every radio button unchecked.
        std::vector<int> checks;
    } cases[] = {{3, {0, 0, 1}}, {-1, {0, 0, 0}}, {4, {0, 0, 0}}, {0, {1, 0, 0}}, {1, {0, 0, 0}}};
    for (const Case& c : cases) {
        box->SetIntValue(c.index);
        EXPECT_EQ(Checks(), c.checks) << c.index;
        // The box gives back the index just as it was set, even -1, the out-of-range 4 and the
        // probe's 1; it neither clamps nor rejects them.
        EXPECT_EQ(Checked(box), c.index);
    }
    EXPECT_TRUE(FiredEvents().empty()) << "setting the value fires nothing";
}

TEST_F(RadioTest, ClickSelectsThroughTheBoxWithOneEventOnAChange) {
    Click(2);
    EXPECT_TRUE(FiredEvents().empty()) << "the selected button";
    EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0}));

    Click(3);
    // The one event carries the box's id 2. The clicked button has id 13 and is listened to as
    // well, yet adds no event of its own.
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"2/1"});
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Checked(box), 3);
    // The box's picture on the window shows the new selection.
    for (int i : {0, 2, 3})
        EXPECT_EQ(WindowPixel(10 + 30 * i + 10, 20), BackPixel(10 + 30 * i + 10, 20)) << i;
}

TEST_F(RadioTest, RadioOutsideABoxChangesNothing) {
    // The parent is the root itself, so there is no radio box above the button to hold a
    // selection.
    auto* lone = new CGRadioButton(root, 7, GS_ACTIVE, 10, 100, 20, 20, 1);
    ListenTo(lone);
    root->Redraw();
    Paint();
    // A deep copy is needed, since the clicks below paint on the same surface that it is compared
    // with.
    QImage before = Surface(host).copy();
    Press(host, CPoint(20, 110));
    Release(host, CPoint(20, 110));
    EXPECT_EQ(Checked(lone), 0);
    EXPECT_TRUE(FiredEvents().empty());
    EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(WindowPixel(20, 110), BackPixel(20, 110)) << "its unchanged face again";
    // The whole 20 x 20 face is compared, not just its centre. ASSERT stops at the first differing
    // pixel, where EXPECT could report up to 400.
    for (int x = 10; x < 30; ++x)
        for (int y = 100; y < 120; ++y)
            ASSERT_EQ(Surface(host).pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

namespace {

class IconButtonTest : public StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        // The tests find these strips again as kStripId plus the count, so a new count in a test's
        // table has to be added here too.
        for (int n : {0, 1, 2, 4})
            RegisterStrip(n);
        Paint();
    }
};

} // namespace

TEST_F(IconButtonTest, FacesShowTheStripsCellsUpToItsLast) {
    struct Case {
        int cells;
        // Faces past the last cell repeat it: with two cells, faces 1, 2 and 3 all show cell 1. A
        // count of 0 shows no cell, although a bitmap is registered under that id.
        int expected[4]; // cell per face; -1 none
    } cases[] = {{1, {0, 0, 0, 0}}, {2, {0, 1, 1, 1}}, {4, {0, 1, 2, 3}}, {0, {-1, -1, -1, -1}}};
    CDC* back = root->GetBackContext();
    ASSERT_TRUE(back);
    for (const Case& c : cases) {
        UINT strip = kStripId + static_cast<UINT>(c.cells);
        auto* radio = new CGRadioIconButton(root, 3, GS_ACTIVE, 10, 10, 30, 30, 0x02000000, 12,
                                            nullptr, 0x10 | c.cells, 8, 8, strip, 0);
        auto* toggle = new CGTogIconButton(root, 4, GS_ACTIVE, 50, 10, 30, 30, 0, 0x02000000, 12,
                                           nullptr, 0x10 | c.cells, 8, 8, strip, 0);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << c.cells << " cells, face " << k);
            // The strip for 0 cells is black, so 0x404040 here shows that its bitmap was not drawn
            // at all; a drawn cell would give 0.
            COLORREF want = c.expected[k] < 0 ? 0x404040 : kCell[c.expected[k]];
            // The order of the faces must match the columns of expected: raised, pressed, disabled
            // raised, disabled pressed.
            void (CGButton::*face)(CDC*) = k == 0   ? &CGButton::DrawRaisedFace
                                           : k == 1 ? &CGButton::DrawPressedFace
                                           : k == 2 ? &CGButton::DrawDisabledRaisedFace
                                                    : &CGButton::DrawDisabledPressedFace;
            // The faces are drawn directly rather than through a paint, so a clip region left in
            // the back context could cut them off.
            back->SelectClipRgn(nullptr);
            (radio->*face)(back);
            (toggle->*face)(back);
            // Without a caption the radio's cell is centred in the button,
            // the toggle's in the 30 x 30 icon square: both at the centre.
            EXPECT_EQ(BackPixel(25, 25), want);
            EXPECT_EQ(BackPixel(65, 25), want);
        }
        // The next case puts new buttons with the same ids at the same places, so this pair has to
        // go first.
        delete radio;
        delete toggle;
    }
}

TEST_F(IconButtonTest, CellWithoutAMaskIsCopiedAndACaptionMovesItLeft) {
    auto* radio = new CGRadioIconButton(root, 3, GS_ACTIVE, 10, 10, 100, 20, 0x02000000, 12, "Auto",
                                        0x12, 8, 8, kStripId + 2, 0);
    // The recording context keeps the calls and their arguments, so positions and the raster
    // operation can be checked without reading pixels.
    kq::CRecordingDC dc;
    radio->DrawRaisedFace(&dc);
    auto blits = dc.CallsOf("BitBlt");
    // ASSERT is used because the lines below index the first blit.
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].code, static_cast<DWORD>(SRCCOPY));
    // The 20 x 20 icon square at the left: the cell at (16, 16).
    EXPECT_EQ(blits[0].args[0], 10 + 6);
    EXPECT_EQ(blits[0].args[1], 10 + 6);
    auto texts = dc.CallsOf("TextOut");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "Auto");
    EXPECT_EQ(texts.back().args[0], 10 + 20 + 2) << "caption right of the icon square";

    // Inactive, the caption is engraved: two texts.
    radio->SetState(GS_VISIBLE);
    // Without this the caption text of the raised face would be counted along with the two of the
    // engraved one.
    dc.Clear();
    radio->DrawDisabledRaisedFace(&dc);
    EXPECT_EQ(dc.CallsOf("TextOut").size(), 2u);
}

TEST_F(IconButtonTest, RadioIconPressedFaceHasASunkenFrameOnlyWithAFrameStyle) {
    auto* radio = new CGRadioIconButton(root, 3, GS_ACTIVE, 10, 10, 30, 30, 0x02000000, 12, nullptr,
                                        0x12, 8, 8, kStripId + 2, 0);
    kq::CRecordingDC dc;
    radio->DrawPressedFace(&dc);
    EXPECT_TRUE(dc.CallsOf("LineTo").empty()) << "frame style 0 from the constructor";
}

TEST_F(StandardFixture, CheckBoxClickFlipsAndInactiveFacesDither) {
    auto* check = new CGCheckButton(root, 5, GS_ACTIVE, 10, 10, 20, 20, 0, 0x020000FF);
    ListenTo(check);
    Paint();
    // The unchecked, active face has this colour at its centre; the dither below mixes the same
    // colour in when the box is unchecked.
    EXPECT_EQ(WindowPixel(20, 20), 0x5E5E5Eu);
    Press(host, CPoint(20, 20));
    Release(host, CPoint(20, 20));
    EXPECT_EQ(Checked(check), 1);
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"5/1"});
    EXPECT_EQ(WindowPixel(20, 20), 0x0000FFu) << "the check colour";

    for (int checked : {0, 1}) {
        check->SetIntValue(checked);
        // Setting the state to GS_VISIBLE alone takes GS_ACTIVE away, which is what brings up the
        // dithered face.
        check->SetState(GS_VISIBLE);
        check->Redraw();
        COLORREF first = checked ? 0x0000FF : 0x5E5E5E;
        // The four pixels of a 2 x 2 block must form a checkerboard: equal along the diagonals,
        // different side by side.
        COLORREF a = BackPixel(20, 20), b = BackPixel(21, 20);
        EXPECT_NE(a, b) << "neighbours differ";
        EXPECT_EQ(BackPixel(20, 21), b);
        EXPECT_EQ(BackPixel(21, 21), a);
        // Comparing as a set leaves open which of the two colours falls on (20, 20).
        std::set<COLORREF> seen{a, b};
        EXPECT_EQ(seen, (std::set<COLORREF>{first, 0xC0C0C0})) << checked;
    }
}
