/*
 * Fills one column of a demo window with sample gadgets under a root gadget, shifted sideways by a
 * caller-given left edge. The icon bitmaps are drawn and registered first, because the tool bar
 * buttons name them by id. After that each section follows one pattern: make a container, create
 * its children with that container as parent, then call ArrangeTree on the container once the
 * children exist. Gadgets whose events matter to the demo are handed to the caller's listen
 * function, which is called without a null check and so must be valid.
 */
#include "PanelGadgets.h"

#include "platform/GdiImage.h"

#include <QImage>

#include <cstdlib>

namespace {

constexpr UINT kToolStrip = 30011;
constexpr UINT kToolMask = 30012;

// Two cells per tool icon: a square outline (normal) and a filled square
// (checked), with a mask around them.
void RegisterToolStrip() {
    // Must agree with the 14, 14 image size passed to the icon buttons below; the strip is two
    // such cells side by side.
    const int cell = 14;
    QImage strip(2 * cell, cell, QImage::Format_RGB32), mask(2 * cell, cell, QImage::Format_RGB32);
    strip.fill(0);
    // The mask starts white and is set to 0 exactly where the strip gets a coloured pixel, so the
    // two images must be drawn in step.
    mask.fill(0xFFFFFF);
    for (int i = 0; i < 2; ++i)
        for (int y = 2; y < cell - 2; ++y)
            for (int x = 2; x < cell - 2; ++x) {
                // With a cell of 14 the square covers pixels 2 to 11, so its border lies on 2 and
                // on 14 - 3 = 11.
                bool edge = x == 2 || y == 2 || x == cell - 3 || y == cell - 3;
                // Skipping the inside of the first cell leaves its mask white there too, so the
                // outline's middle is treated like the area around it.
                if (i == 0 && !edge) continue;
                strip.setPixel(i * cell + x, y, i ? 0xFFE040 : 0xE0E0E0);
                mask.setPixel(i * cell + x, y, 0);
            }
    kq::RegisterBitmapResource(kToolStrip, strip);
    kq::RegisterBitmapResource(kToolMask, mask);
}

// A panel that keeps its spreader on its right edge.
class SpreadPanel : public CGGroup {
public:
    using CGGroup::CGGroup;
    // Stays null until the builder has made the spreader; layout passes before that leave the
    // panel's children alone.
    CGPrimitive* spreader = nullptr;
    void ArrangeChildren() override {
        // Recomputed from the current size on each layout, so the spreader follows the edge when
        // the width changes: at 170 wide it sits at x 165. No other child is moved here, so the
        // labels keep their own positions.
        if (spreader) spreader->SetPositionAndSize(GetWidth() - 5, 0, 5, GetHeight());
    }
};

// Cells of "<column>-<row>".
class DemoColumn : public CGSheetArray {
public:
    DemoColumn(CGCore* parent, int id, int width, const char* title)
        : CGSheetArray(parent, id, GS_ACTIVE, 0, width, 1, 13, title) {}
    void GetRowValueText(int row, CString& text) override {
        // The letter comes from the gadget id, so ids must start at 400 and stay within 26 of it:
        // id 401, row 0 gives "B-1".
        text.Format("%c-%d", 'A' + GetId() - 400, row + 1);
    }
    void GetRowText(int row, CString& text) override { GetRowValueText(row, text); }
    void Draw(CDC* dc) override {
        // This empty range makes the loop run zero times if GetVisibleRows leaves the values
        // untouched.
        int first = 0, last = -1;
        GetVisibleRows(first, last);
        for (int row = first; row <= last; ++row)
            DrawRow(dc, row);
    }
    void DrawRow(CDC* dc, int row) override {
        CRect r;
        GetRowRect(row, r);
        int selected = IsRowSelected(row);
        // The background is filled before the text is drawn, since the fill covers the whole row
        // rectangle.
        dc->FillSolidRect(&r, GetSheetCellBackground(selected, GS_ACTIVE));
        CString text;
        GetRowValueText(row, text);
        DrawTextInRect(dc, r.left + 3, r.top, r.right, r.bottom, GA_LEFT,
                       GetSheetCellTextColour(selected, GS_ACTIVE), CGFont::GetFontHandle(m_font),
                       text);
    }
};

CGLabel* Heading(CGRoot* root, int id, int x, int y, const char* text) {
    return new CGLabel(root, id, GS_ACTIVE, x, y, 300, 20, 0, 0, GA_LEFT, 0x02FFFFFF, 14, GF_BOLD,
                       text);
}

} // namespace

void BuildPanelGadgets(CGRoot* root, int left, void (*listen)(CGPrimitive*)) {
    RegisterToolStrip();

    Heading(root, 300, left, 8, "Tool bar");
    auto* bar = new CGToolbar(root, 301, GS_ACTIVE, left, 32, 420, 34, 2, 12, GTB_HORIZONTAL);
    auto* tools = new CGToolbarScreen(bar, 302, GS_ACTIVE, 1);
    tools->SetSpacing(1, 0, 0, 0, 0);
    (new CGToolbarHScrollBar(bar, 303, 0, 0, 0, 0, 0, 24))->CreateParts(1);
    // The box is 186 wide for three buttons of 61, which take 183 and leave 3 for the gaps.
    auto* modes = new CGRadioBox(tools, 310, GS_ACTIVE, 0, 0, 186, 30, 0, 1, 0x025E5E5E, 1, 1, 0);
    modes->SetSpacing(1, 0, 0, 0, 0);
    const char* captions[] = {"Auto", "Horiz", "Vert"};
    for (int i = 0; i < 3; ++i)
        new CGRadioIconButton(modes, 311 + i, GS_ACTIVE, 0, 0, 61, 30, 0x02FFFFFF, 13, captions[i],
                              0x12, 14, 14, kToolStrip, kToolMask);
    // Listening is set on the box, not on its three buttons, so the choice is reported through one
    // gadget.
    listen(modes);
    new CGSeparator(tools, 315, GS_ACTIVE, 0, 2, 2, 26, 1);
    listen(new CGTogIconButton(tools, 316, GS_ACTIVE, 0, 0, 70, 30, 1, 0x02FFFFFF, 13, "Grid", 0x12,
                               14, 14, kToolStrip, kToolMask));
    listen(new CGTogIconButton(tools, 317, GS_ACTIVE, 0, 0, 76, 30, 0, 0x02FFFFFF, 13, "Marks",
                               0x12, 14, 14, kToolStrip, kToolMask));
    new CGSeparator(tools, 318, GS_ACTIVE, 0, 2, 2, 26, 1);
    listen(new CGCheckButton(tools, 319, GS_ACTIVE, 0, 6, 18, 18, 1, 0x0200C0FF));
    // Same check button as the one before, but created with GS_VISIBLE in place of GS_ACTIVE to
    // show the other state.
    listen(new CGCheckButton(tools, 320, GS_VISIBLE, 0, 6, 18, 18, 1, 0x0200C0FF));
    listen(new CGTogLabelButton(tools, 321, GS_ACTIVE, 0, 0, 70, 30, 0, 13, "Cursor"));
    listen(new CGTogLabelButton(tools, 322, GS_ACTIVE, 0, 0, 70, 30, 0, 13, "Zoom"));
    bar->ArrangeTree();

    Heading(root, 330, left, 72, "Pull-right panel, spreader and scales");
    auto* row = new CGRowColumn(root, 331, GS_ACTIVE, left, 96, 600, 150, 1, 1, 0x02404040, 1, 0);
    auto* panel = new SpreadPanel(row, 332, GS_ACTIVE, 0, 0, 170, 150, 1, 1, 0x02303A4A);
    new CGLabel(panel, 333, GS_ACTIVE, 6, 6, 150, 20, 0, 0, GA_LEFT, 0x02FFFFFF, 13, 0, "Channels");
    for (int i = 0; i < 4; ++i) {
        CString text;
        text.Format("CH%02d", i + 1);
        // Labels are 20 high at a pitch of 22, so the four start at 30, 52, 74 and 96 and end at
        // 116, inside the panel's 150.
        new CGLabel(panel, 334 + i, GS_ACTIVE, 6, 30 + 22 * i, 120, 20, 1, 0x02202830, GA_LEFT,
                    0x0280FFFF, 13, 0, text);
    }
    auto* spreader = new CGRightSpreader(panel, 340, GS_ACTIVE, 165, 0, 5, 150, 1, 100, 300);
    spreader->SetHelpText("Drag to resize the channel panel");
    // Has to be set before row->ArrangeTree(), or the panel's layout would skip the spreader.
    panel->spreader = spreader;
    listen(spreader);
    // Takes the panel as its last argument, so the panel must be created first.
    auto* pull = new CGPullRightButton(row, 341, GS_ACTIVE, 0, 0, 14, 150, panel);
    listen(pull);
    auto* graph = new CGGroup(row, 342, GS_ACTIVE, 0, 0, 200, 150, 1, 1, 0x025E5E5E);
    listen(new CGScale(graph, 343, GS_ACTIVE, 8, 8, 20, 134, 1, 0, 255, 1, 128));
    listen(new CGScale(graph, 344, GS_ACTIVE, 34, 8, 20, 134, 1, 0, 255, 1, 96));
    listen(new CGScale(graph, 345, GS_ACTIVE, 62, 8, 130, 20, 0, 0, 1, 0, 0.25));
    new CGSeparator(graph, 346, GS_ACTIVE, 62, 40, 130, 2, 1);
    row->ArrangeTree();

    Heading(root, 350, left, 254, "Flat sheet and tab pages");
    auto* sheet = new CGSheet(root, 351, GS_ACTIVE, left, 278, 300, 150, 1, 14, 30, 18);
    // The data columns are children of this screen, while the row numbers and scroll bars belong
    // to the sheet itself.
    auto* sheetScreen = new CGSheetScreen(sheet, 352, GS_ACTIVE);
    new CGKqSColumn(sheet, 353, GS_ACTIVE, 20, 0x02E1E6E8);
    new CGSLine(sheet, 354, GS_ACTIVE, 0, 36, 1, 13, "No.", GA_RIGHT, 1, "%d");
    (new CGKqVScrollBar(sheet, 355, 0, 0, 0, 0, 0, 18))->CreateParts(1);
    (new CGKqHScrollBar(sheet, 356, 0, 0, 0, 0, 0, 18))->CreateParts(1);
    for (int i = 0; i < 3; ++i) {
        // The ids 400 to 402 give the cell letters A to C; the titles reuse the tool bar captions.
        auto* column = new DemoColumn(sheetScreen, 400 + i, 64, captions[i]);
        column->SetTitleButton(1);
    }
    sheet->ArrangeTree();

    auto* tabs =
        new CGPageController(root, 360, GS_ACTIVE, left + 310, 278, 290, 150, 0, 1, 0x0239C6FF, 0);
    const char* pages[] = {"Graph", "List", "Sheet"};
    for (int i = 0; i < 3; ++i) {
        auto* page = new CGSmartTabPage(tabs, 361 + i, GS_ACTIVE, 0, 13, pages[i]);
        page->SetTabColours(0x0239C6FF, 0x02F4FAFC, 0x02E1E6E8, 0x02999999);
        CString text;
        text.Format("%s settings", pages[i]);
        new CGLabel(page, 365 + i, GS_ACTIVE, 0, 0, 0, 0, 0, 0, GA_CENTRE, 0x02404040, 14, 0, text);
    }
    tabs->ArrangeTree();
    listen(tabs);

    Heading(root, 370, left, 436, "Scan-group panels");
    auto* fifo = new CGFifoController(root, 371, GS_ACTIVE, left, 460, 600, 100, 1, 0x02303030, 0);
    for (int i = 0; i < 5; ++i) {
        CString text;
        text.Format("FIFO %d", i + 1);
        // Each step adds 0x18, 0x10 and 0x08 to the three colour bytes. The fifth panel reaches
        // 0x908080, so no byte carries into the next; more panels or larger steps need that
        // checked again.
        new CGLabel(fifo, 372 + i, GS_ACTIVE, 0, 0, 10, 10, 1,
                    0x02000000 | (0x304060 + 0x181008 * i), GA_CENTRE, 0x02FFFFFF, 14, 0, text);
    }
    fifo->ArrangeTree();
}
