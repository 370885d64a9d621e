// Panel gadgets: the separator's etched line, the scale's value and pixel
// mapping with its input rules, and the spreaders' drag with the XOR
// outline on the window.
#include "StandardFixture.h"

using namespace gtest_gadget;

namespace {

class ScaleTest : public StandardFixture {
protected:
    // A group with a known background for the gadgets to take colours from.
    CGGroup* Panel(COLORREF colour) {
        return new CGGroup(root, 2, GS_ACTIVE, 0, 0, 240, 160, 0, 1, colour);
    }
};

} // namespace

TEST_F(ScaleTest, SeparatorIsEtchedInTheParentsColours) {
    CGGroup* panel = Panel(0x02808080);
    new CGSeparator(panel, 3, GS_ACTIVE, 10, 20, 100, 2, 1);
    Paint();
    COLORREF light, shadow;
    Get3DColours(0x02808080, light, shadow);
    EXPECT_EQ(BackPixel(50, 20), shadow & 0xFFFFFF);
    EXPECT_EQ(BackPixel(50, 21), light & 0xFFFFFF);
    EXPECT_EQ(BackPixel(50, 22), 0x808080u);

    // Under no drawn parent the colours are black's.
    CGSeparator lone(nullptr, 4, GS_ACTIVE, 0, 0, 10, 2, 1);
    EXPECT_EQ(lone.GetBackgroundColour(), 0x02000000u);
}
