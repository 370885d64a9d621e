// Dragging a value axis with real mouse input: onto a gadget that takes it,
// and onto nothing, where the image glides back and is erased.
#include "StandardFixture.h"

#include "GLeftComboYAxis.h"

#include "platform/Time.h"

using namespace gtest_gadget;

namespace {

// Takes value axes dropped on it.
class AxisTarget : public Probe {
public:
    using Probe::Probe;
    BOOL CanAcceptDrop(CGPrimitive* source) override {
        return source && source->IsKindOf(GRECORD(CGYAxis));
    }
    void AcceptDrop(CGPrimitive* source) override {
        accepted = source;
        Note("accept");
    }
    void DropFinished() override { Note("finished"); }
    CGPrimitive* accepted = nullptr;
};

class AxisDragTest : public StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        axis = new CGLeftComboYAxis(root, 7, GS_ACTIVE, 60, 10, 5, 101, 0x02FFFFFF);
        axis->SetDoubleRange(-100, 100);
        axis->UpdateLabelFormat();
        target = new AxisTarget(root, 8, GS_ACTIVE, 170, 10, 60, 100, &log);
        Paint();
        log.clear();
    }
    CGLeftComboYAxis* axis = nullptr;
    AxisTarget* target = nullptr;
    Log log;
};

TEST_F(AxisDragTest, DropOnATargetHandsItTheAxis) {
    Press(host, CPoint(62, 50));
    Move(host, CPoint(120, 50), Qt::LeftButton);
    Pump();
    // The image's band line (x = 64 on the axis) follows the pointer.
    EXPECT_EQ(WindowPixel(64 + 58, 60), 0xFFFFFFu);
    EXPECT_NE(BackPixel(64 + 58, 60), 0xFFFFFFu);
    Move(host, CPoint(190, 50), Qt::LeftButton);
    Release(host, CPoint(190, 50));
    Pump();
    EXPECT_EQ(target->accepted, axis);
    EXPECT_EQ(log, (Log{"8:accept", "8:finished"}));
    EXPECT_EQ(WindowPixel(64 + 128, 60), BackPixel(64 + 128, 60));
}

TEST_F(AxisDragTest, DropOnNothingGlidesBackAndErasesTheImage) {
    Press(host, CPoint(62, 50));
    Move(host, CPoint(140, 70), Qt::LeftButton);
    Pump();
    EXPECT_EQ(WindowPixel(64 + 78, 80), 0xFFFFFFu);
    DWORD start = GetTickCount();
    Release(host, CPoint(140, 70));
    DWORD elapsed = GetTickCount() - start;
    Pump();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(target->accepted, nullptr);
    // Sixteen steps of 15 ms at most.
    EXPECT_LE(elapsed, 16u * 15u + 2000u);
    EXPECT_GE(elapsed, 16u * 15u - 20u);
    for (int x : {64 + 78, 64 + 40, 64 + 10})
        EXPECT_EQ(WindowPixel(x, 80), BackPixel(x, 80)) << x;
}

} // namespace
