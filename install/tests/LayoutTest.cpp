// The launcher window built from the configuration, seen through the
// rectangles of its gadgets and the pixels it shows.
#include "LauncherFixture.h"

#include "install/GBitmapFile.h"
#include "install/GMyButton.h"
#include "install/GMyIconButton.h"
#include "install/GPicGroup.h"

#include "gadget/GLabel.h"
#include "gadget/GRoot.h"
#include "gadget/GSeparator.h"

#include <QImage>

namespace {

using installtest::LauncherTest;

// The lines come without a final line break, which is added here; the blank line after them ends
// the window settings before the rest begins. Default=EN serves whatever language is set.
std::string Window(const std::string& lines, const std::string& rest = "") {
    return "[AREA]\nDefault=EN\n\n[WINDOW SETTING EN]\nTITLE=Setup Menu\nEXIT=Exit\n" + lines +
           (lines.empty() ? "" : "\n") + "\n" + rest;
}

std::string Buttons(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "[INSTALL FILE]\nCAPTION=Program " + std::to_string(i) + "\nPATH=p" +
                std::to_string(i) + "\n";
    return text;
}

// The window's outer container is also a CGRowColumn, so the standard column is told apart by its
// single column. The cast is unchecked: the list must hold nothing but CGRowColumn gadgets.
CGRowColumn* Column(const std::vector<CGPrimitive*>& all) {
    for (CGPrimitive* g : all)
        if (static_cast<CGRowColumn*>(g)->m_columns == 1) return static_cast<CGRowColumn*>(g);
    return nullptr;
}

TEST_F(LauncherTest, StandardArrangementStacksRowsInTheColumn) {
    WriteIni(Window("", Buttons(3)));
    Open();
    CGRowColumn* column = Column(Find(GRECORD(CGRowColumn)));
    ASSERT_NE(column, nullptr);
    // The menu area lies below the 96-pixel title band.
    EXPECT_EQ(RectInRoot(column), CRect(380, 96 + 40, 630, 96 + 350));
    // Three programs, the spacer and the exit button.
    ASSERT_EQ(column->GetChildCount(), 5);
    for (int row = 0; row < 5; ++row) {
        auto* cell = static_cast<CGPrimitive*>(column->GetChild(row));
        // The cells were created 240 by 40 at 0, 0; the column stretches them to its width of 250
        // and to 310 / 5 = 62 in height.
        EXPECT_EQ(cell->GetRect(), CRect(0, 62 * row, 250, 62 * row + 62)) << row;
        // The buttons keep their own size; the fourth row holds none.
        auto* button = static_cast<CGPrimitive*>(cell->GetFirstChild());
        // Row 3 is the spacer, a cell without a button. The exit button in row 4 has its own
        // height of 39, not the 40 of a program.
        EXPECT_EQ(button == nullptr, row == 3) << row;
        if (button) {
            EXPECT_EQ(button->GetRect(), CRect(0, 0, 240, row == 4 ? 39 : 40));
        }
    }
    CString exitText;
    static_cast<CGPrimitive*>(column->GetChild(4)->GetFirstChild())->GetText(exitText);
    EXPECT_EQ(exitText.str(), "Exit");
}

TEST_F(LauncherTest, FreeArrangementPlacesCellsWhereTheFileSays) {
    WriteBmp("icon.bmp", 39, 39, qRgb(0, 0, 255));
    WriteBmp("mask.bmp", 39, 39, qRgb(0, 0, 0));
    WriteIni(Window("BTNARRANGE=Free\nEXITBTN_X=10\nEXITBTN_Y=20\nEXITBTN_WIDTH=100\n"
                    "EXITBTN_HEIGHT=30\nTITLE FONT=60",
                    "[INSTALL FILE]\nCAPTION=Plain\nX=50\nY=60\nWIDTH=999\nHEIGHT=999\n"
                    "[INSTALL FILE]\nCAPTION=Icon\nICON=icon.bmp\nMASK=mask.bmp\nX=200\nY=70\n"
                    "WIDTH=180\nHEIGHT=50\n"));
    Open();
    const int top = 120; // the title band of TITLE FONT 60
    auto plain = Find(GRECORD(CGmyButton));
    ASSERT_EQ(plain.size(), 2u); // the program's and the exit button
    // The program asks for 999 by 999, but a plain button takes the exit button's 100 by 30: from
    // 50, 60 it reaches 150, 90 in the menu area.
    EXPECT_EQ(RectInRoot(plain[0]), CRect(50, top + 60, 150, top + 90));
    EXPECT_EQ(RectInRoot(plain[1]), CRect(10, top + 20, 110, top + 50));
    auto icons = Find(GRECORD(CGMyIconButton));
    ASSERT_EQ(icons.size(), 1u);
    // With icon and mask the cell has its own WIDTH and HEIGHT, 180 by 50 from 200, 70.
    EXPECT_EQ(RectInRoot(static_cast<CGPrimitive*>(icons[0]->GetParent())),
              CRect(200, top + 70, 380, top + 120));
    // The button keeps the size of its cell but starts at 5, 2 inside it, so it ends at 185, 52.
    EXPECT_EQ(icons[0]->GetRect(), CRect(5, 2, 185, 52));
    EXPECT_TRUE(static_cast<CGMyIconButton*>(icons[0])->GetIcon()->IsLoaded());
}

TEST_F(LauncherTest, TitleBandAndMenuAreaFollowTheTitleFont) {
    // The band is twice the font and the menu area is 440 less the font: 48 gives 96 and 392. The
    // last number is parsed as the largest int and limited to 100000, so the band is 200000, and
    // 440 - 100000 is held at 0.
    struct Case {
        const char* font;
        int band;
        int menuHeight;
    } cases[] = {{"48", 96, 392}, {"400", 800, 40}, {"99999999999", 200000, 0}};
    for (const Case& c : cases) {
        WriteIni(Window(std::string("TITLE FONT=") + c.font, Buttons(1)));
        Open();
        auto labels = Find(GRECORD(CGLabel));
        ASSERT_GE(labels.size(), 2u);
        // The first label found is the title. Its parent is the band, and the menu area is the
        // next child of the band's own parent.
        auto* band = static_cast<CGPrimitive*>(labels[0]->GetParent());
        EXPECT_EQ(band->GetHeight(), c.band) << c.font;
        auto* menuArea = static_cast<CGPrimitive*>(band->GetParent()->GetChild(1));
        EXPECT_EQ(menuArea->GetHeight(), c.menuHeight) << c.font;
        if (c.band == 96) {
            // The title starts at 48 / 2 = 24, and its shadow lies 2 pixels further right and
            // down.
            EXPECT_EQ(labels[0]->GetRect(), CRect(0, 24, 640, 72));
            EXPECT_EQ(labels[1]->GetRect(), CRect(2, 26, 642, 74));
        }
        Dialog().DestroyWindow();
    }
}

TEST_F(LauncherTest, WallpaperElseBackgroundColourShows) {
    WriteBmp("wall.bmp", 640, 480, qRgb(10, 200, 30));
    WriteBmp("text.bmp", 8, 8, qRgb(0, 0, 0));
    WriteFile("broken.bmp", "BM this is not a bitmap");
    // A header that claims a picture far too large to load.
    std::string huge("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18);
    huge += std::string("\x00\x00\x01\x00", 4) + std::string("\x00\x00\x01\x00", 4) +
            std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
    WriteFile("huge.bmp", huge);
    // A wallpaper named in the file decides the background even if it cannot be loaded: the broken
    // bitmap gives the picture group's own dark blue, not BACKCOLOR.
    struct Case {
        const char* lines;
        QRgb probe;
    } cases[] = {
        {"WALLBMP=wall.bmp\nBACKCOLOR=0,0,200", qRgb(10, 200, 30)},
        {"BACKCOLOR=0,0,200", qRgb(0, 0, 200)},
        {"WALLBMP=broken.bmp\nBACKCOLOR=0,0,200", qRgb(0, 0, 0x6B)},
        {"WALLBMP=huge.bmp", qRgb(0, 0, 0x6B)},
        {"WALLBMP=missing.bmp", qRgb(0, 0, 0x6B)},
    };
    for (const Case& c : cases) {
        WriteIni(Window(c.lines, Buttons(1)));
        Open();
        Dialog().Invalidate();
        // The point lies below the 96-pixel title band and left of the button column at 380, so
        // only the background is seen there.
        EXPECT_EQ(PixelAt(20, 300), c.probe & 0xFFFFFF) << c.lines;
        // A picture group must exist exactly when the case starts with WALLBMP, whether or not the
        // file loads.
        EXPECT_EQ(Find(GRECORD(CGPicGroup)).empty(), std::string(c.lines).find("WALL") != 0);
        Dialog().DestroyWindow();
    }
}

// Six headers for a count of 6 agree, so no message appears, but only the four table entries are
// drawn. A count of 2 with one header brings one message and still draws two headings, the second
// from an untouched entry.
TEST_F(LauncherTest, SectionHeadingsInTheirColourAndOnlyFromTheTable) {
    struct Case {
        const char* count;
        int headers;
        size_t drawn;
        size_t boxes;
    } cases[] = {{"1", 1, 1, 0}, {"6", 6, 4, 0}, {"2", 1, 2, 1}};
    for (const Case& c : cases) {
        std::string sections;
        for (int i = 1; i <= c.headers; ++i)
            sections += "[INSTALL SECTION" + std::to_string(i) +
                        "]\nCAPTION=HEADING\nX=" + std::to_string(20 * i) +
                        "\nY=" + std::to_string(30 * i) + "\n";
        // Reset first, so that the old recorder is gone before the new one is made; a plain
        // assignment would build the new one while the old still exists.
        m_boxes.reset();
        m_boxes = std::make_unique<kq::RecordingMessageBoxes>();
        WriteIni(Window(std::string("BTNARRANGE=Free\nCOLOR=255,0,0\nSECTION_NUM=") + c.count,
                        sections + "\n" + Buttons(1)));
        Open();
        ASSERT_FALSE(Dialog().IsEnded());
        EXPECT_EQ(m_boxes->Shown().size(), c.boxes) << c.count;
        auto lines = Find(GRECORD(CGSeparator));
        EXPECT_EQ(lines.size(), c.drawn) << c.count;
        auto labels = Find(GRECORD(CGLabel));
        // The title and its shadow come first in the tree, so the headings start at index 2.
        ASSERT_EQ(labels.size(), 2 + c.drawn);
        CGPrimitive* first = labels[2];
        CRect r = RectInRoot(first);
        // From x = 20 the heading reaches 620 and is 16 high. The line lies at 30 + 21 = 51 and is
        // 2 pixels thick.
        EXPECT_EQ(first->GetRect(), CRect(20, 30, 620, 46));
        EXPECT_EQ(lines[0]->GetRect(), CRect(20, 51, 620, 53));
        if (c.boxes) {
            // The entry without a header keeps its position 0, 0, which gives the full width of
            // 620.
            EXPECT_EQ(labels[3]->GetRect(), CRect(0, 0, 620, 16));
        }
        // The heading is drawn in COLOR: red pixels, no green ones.
        Dialog().Invalidate();
        // Called for its effect, not its result: it handles the pending paint before the surface
        // is copied.
        PixelAt(0, 0);
        const QImage screen = *Dialog().GetSurface();
        int red = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.left + 120; ++x) {
                QRgb p = screen.pixel(x, y);
                // The limits leave room for the blended edges of smoothed glyphs, so only clearly
                // red pixels count.
                if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++red;
            }
        EXPECT_GT(red, 10) << c.count;
        Dialog().DestroyWindow();
    }
}

} // namespace
