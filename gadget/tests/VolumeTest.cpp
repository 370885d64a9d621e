// Integer fields and their arrows: value operations and text parsing, the
// range, the held arrow stepping on the press and on the repeat timer up to
// the limit, the arrows' layout, drawing by state and printing.
#include "StandardFixture.h"

#include "platform/GdiRecording.h"
#include "platform/Loop.h"

#include <climits>

using namespace gtest_gadget;

namespace {

// Drives an integer field and its two arrow children, both by direct calls and by mouse and timer
// input sent to the host window. A press on an arrow steps the field at once and starts the repeat
// timer; further ticks step it again until the release stops the timer. A step that changes the
// value is recorded as an event of the field, which is why the fixture starts listening before a
// test acts. The field lies at (20, 20) in the root, so arrow rectangles, which are relative to
// the field, must be shifted before they serve as mouse positions.
class VolumeTest : public StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        volume = new CGDigitalVolume(root, 3, GS_ACTIVE, 20, 20, 80, 22);
        ListenTo(volume);
        Paint();
    }
    int Value() {
        int v = 0;
        volume->GetIntValue(v);
        return v;
    }
    CPoint UpCentre() {
        CRect r;
        volume->GetUpArrow()->GetRectInRoot(r);
        return r.CenterPoint();
    }
    CGDigitalVolume* volume = nullptr;
};

} // namespace

// Leading blanks and one sign are accepted and parsing stops at the first character that is not a
// digit; text without digits gives 0. Too many digits stop at the limit of the sign instead of
// wrapping.
TEST(IntDigital, TextParsingSaturatesAtTheLimits) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"  42", 42},
        {"-17xyz", -17},
        {"+8", 8},
        {"abc", 0},
        {"", 0},
        {"2147483647", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIntText(c.text), c.value) << c.text;
}

TEST_F(VolumeTest, ValueOperationsAndTheRange) {
    auto* field = new CGIntDigital(root, 4, GS_ACTIVE, 0, 0, 60, 20, 5, 14);
    // The value is 2^32 + 7. A plain field keeps the low half, 7, whereas the volume clamps the
    // same value to its range.
    field->SetInt64Value(0x100000007LL);
    long long v64 = 0;
    field->GetInt64Value(v64);
    EXPECT_EQ(v64, 7) << "the low 32 bits";
    field->SetIntValue(-3);
    field->GetInt64Value(v64);
    EXPECT_EQ(v64, -3) << "sign-extended";
    field->SetValueText("123");
    CString text;
    field->GetValueText(text);
    EXPECT_EQ(text, "123");

    // No range has been set yet, so these values meet the default limits of 0 and 100.
    volume->SetIntValue(150);
    EXPECT_EQ(Value(), 100);
    volume->SetIntValue(-5);
    EXPECT_EQ(Value(), 0);
    volume->SetIntValue(5);
    // The range is applied when a value is stored, not when the limits change: 5 stays below the
    // new minimum until the arrow stores 5 + 1 = 6, which is raised to 10.
    volume->SetIntRange(10, 20);
    EXPECT_EQ(Value(), 5) << "a new range leaves the value";
    volume->GetUpArrow()->OnClick();
    EXPECT_EQ(Value(), 10) << "6 clamped to the minimum";
}

// The arrows step the 64-bit value; at the ends of the int range a step
// stays at the limit instead of wrapping to the other sign.
TEST_F(VolumeTest, StepsAtTheEndsOfTheIntRangeStayThere) {
    volume->SetIntRange(INT_MIN, INT_MAX);
    volume->SetIntValue(INT_MAX);
    // The sum 2147483647 + 1 fits in 64 bits and is then clamped; in 32 bits it would overflow
    // before the clamp could see it.
    volume->GetUpArrow()->OnClick();
    EXPECT_EQ(Value(), INT_MAX);
    volume->SetIntValue(INT_MIN);
    volume->GetDownArrow()->OnClick();
    EXPECT_EQ(Value(), INT_MIN);
    volume->SetInt64Value(0x100000007LL);
    EXPECT_EQ(Value(), INT_MAX) << "a value beyond the range is held at its end";
}

TEST_F(VolumeTest, ArrowsSitAtTheRightEdge) {
    // c = 22 div 2 - 1 = 10.
    EXPECT_EQ(volume->GetUpArrow()->GetRect(), CRect(69, 1, 79, 11));
    // Both arrows are 10 pixels square and end at x = 79, one pixel inside the width of 80. The
    // lower one starts where the upper ends, 1 + 10 = 11, and stops at 21, one pixel inside the
    // height of 22.
    EXPECT_EQ(volume->GetDownArrow()->GetRect(), CRect(69, 11, 79, 21));
}

TEST_F(VolumeTest, HeldUpArrowStepsOnThePressAndEachTickUpToTheLimit) {
    // Starting at 98 leaves room for two steps: the press gives 99, the first tick 100, and the
    // next tick has nothing left to change.
    volume->SetIntValue(98);
    FiredEvents().clear();
    Press(host, UpCentre());
    EXPECT_EQ(Value(), 99) << "a step on the press";
    EXPECT_TRUE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
    ASSERT_TRUE(Tick(host, GRT_REPEAT));
    EXPECT_EQ(Value(), 100);
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"3/1", "3/1"}));

    // At the limit: no change, no event and no redraw of the field.
    volume->SetState(GS_ACTIVE); // leaves the back buffer alone
    CDC* back = root->GetBackContext();
    CRect r;
    volume->GetRectInRoot(r);
    // A green patch is painted into the back buffer inside the field; any redraw of the field
    // would cover it, so its survival after the tick proves that none happened.
    back->FillSolidRect(CRect(r.left + 2, r.top + 2, r.left + 6, r.top + 6), 0x00FF00);
    ASSERT_TRUE(Tick(host, GRT_REPEAT));
    EXPECT_EQ(Value(), 100);
    EXPECT_EQ(FiredEvents().size(), 2u);
    EXPECT_EQ(BackPixel(r.left + 3, r.top + 3), 0x00FF00u) << "not redrawn";

    Release(host, UpCentre());
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
    EXPECT_EQ(FiredEvents().size(), 2u) << "no click on release";
}

TEST_F(VolumeTest, DraggingOutKeepsSteppingUntilTheRelease) {
    volume->SetIntValue(10);
    // The arrow's centre in the field is (74, 16); adding the field's origin gives (94, 36) in the
    // window.
    CPoint down = volume->GetDownArrow()->GetRect().CenterPoint() + CPoint(20, 20);
    Press(host, down);
    EXPECT_EQ(Value(), 9);
    Move(host, CPoint(200, 120), Qt::LeftButton);
    // Leaving the arrow clears the pressed flag but not the timer, so the two ticks below still
    // step from 9 to 7.
    EXPECT_EQ(GetPressedPointerFlag(), 0);
    ASSERT_TRUE(Tick(host, GRT_REPEAT));
    ASSERT_TRUE(Tick(host, GRT_REPEAT));
    EXPECT_EQ(Value(), 7);
    Release(host, CPoint(200, 120));
    // Tick returns false when the timer is not set, which shows that a release outside the arrow
    // stops it too.
    EXPECT_FALSE(Tick(host, GRT_REPEAT));
    EXPECT_EQ(Value(), 7);
}

TEST_F(VolumeTest, DrawingByState) {
    volume->SetIntValue(42);
    // A field that is visible but not active draws its text in grey, and the password state draws
    // no text at all.
    struct Case {
        DWORD state;
        size_t texts;
        COLORREF colour;
    } cases[] = {
        {GS_ACTIVE, 1, 0xFFFFFF},
        {GS_VISIBLE, 1, 0xC0C0C0},
        {GS_ACTIVE | GS_PASSWORD, 0, 0},
    };
    for (const Case& c : cases) {
        volume->SetState(c.state);
        kq::CRecordingDC rec;
        volume->Draw(&rec);
        auto texts = rec.CallsOf("TextOut");
        ASSERT_EQ(texts.size(), c.texts);
        if (c.texts) {
            EXPECT_EQ(texts[0].text, "42");
            // The mask drops the high byte of the colour, so the comparison covers red, green and
            // blue alone.
            EXPECT_EQ(texts[0].textColour & 0xFFFFFF, c.colour);
        } else {
            EXPECT_FALSE(rec.Calls().empty()) << "the frame is still drawn";
        }
    }
}

TEST_F(VolumeTest, PrintsAtTheScaleInBothFlavours) {
    for (auto flavour : {kq::BuildFlavour::English, kq::BuildFlavour::Japanese}) {
        kq::SetBuildFlavour(flavour);
        SetPrintScale(5);
        auto* field = new CGIntDigital(root, 4, GS_ACTIVE, 0, 0, 60, 20, -12, 14);
        field->SetPrintRect(100, 100, 300, 100);
        kq::CRecordingDC rec;
        field->DrawPrint(&rec, nullptr);
        auto texts = rec.CallsOf("TextOut");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "-12");
        // At scale 5 the size of 14 prints as 14 * 5 = 70 in the Japanese flavour, and as 60 in
        // the English one.
        EXPECT_EQ(texts[0].font.lfHeight, flavour == kq::BuildFlavour::English ? 60 : 70);
        EXPECT_EQ(texts[0].textColour & 0xFFFFFF, 0u);
        // The print rectangle starts at 100 and is 300 wide, so its right edge is 400, and 400 -
        // 10 = 390.
        EXPECT_EQ(texts[0].args[0], 390) << "right-aligned 2 x 5 pixels inside";
        EXPECT_FALSE(rec.CallsOf("LineTo").empty()) << "the four edges";
        delete field;
        // The print scale is shared state outside the field, so it is put back before anything
        // else uses it.
        SetPrintScale(1);
    }
}
