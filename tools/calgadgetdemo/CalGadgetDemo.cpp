// calgadgetdemo: one window whose client area is a dialog-aware gadget root
// showing the calibrator's gadgets: a multi-line label, a picture, combo
// boxes, an integer entry with up and down buttons, a page selector, a
// poly-line arrow, a progress bar and a sheet column of icon cells. The
// "Status box" and "Progress box" buttons show the in-window boxes; a click
// on a shown box hides it.
//   calgadgetdemo              runs until the window is closed
//   calgadgetdemo --box        starts with the progress box shown
//   calgadgetdemo --png FILE   writes what the window shows to FILE and ends
#include "Gadget.h"
#include "DemoRootWindow.h"

#include "calgadget/GComboBox.h"
#include "calgadget/GDialog.h"
#include "calgadget/GDialogRoot.h"
#include "calgadget/GIcon.h"
#include "calgadget/GIntValue.h"
#include "calgadget/GLabelEx.h"
#include "calgadget/GPolyLineArrow.h"
#include "calgadget/GProgressBar.h"
#include "calgadget/GSValIconButtons.h"
#include "calgadget/GSelector.h"
#include "calgadget/GUpDownButton.h"

#include "platform/Loop.h"
#include "platform/Messages.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kIconStrip = 30001;
constexpr UINT kPicture = 30002;
constexpr COLORREF kBackground = 0x025E5E5E;
constexpr COLORREF kWhite = 0x02FFFFFF;

// The callbacks below are plain functions, so they reach the gadgets through these pointers. main
// sets g_root and Build sets the others, all before the first messages are pumped.
CGDialogRoot* g_root = nullptr;
CGMessageBox* g_status = nullptr;
CGProgressBox* g_progress = nullptr;
CGIntValue* g_number = nullptr;
CGSelector* g_selector = nullptr;

// Needs g_root set before the first click arrives, because the handler asks it for the open box.
class DemoWindow : public CDemoRootWindow {
protected:
    // While a box is shown a click anywhere hides it.
    void OnLButtonDown(UINT f, CPoint p) override {
        if (CGDialog* open = g_root->GetOpenDialog()) {
            // Returning here uses up the click: pressing "Status box" while a box is open only
            // closes that box, and the button beneath never sees it.
            open->Show(FALSE);
            return;
        }
        CDemoRootWindow::OnLButtonDown(f, p);
    }
};

void Report(CGPrimitive* g, int event, void*) {
    std::fprintf(stderr, "gadget %d: event %d\n", g->GetId(), event);
}

// Shared by both step buttons: data points at the signed step, so an entry reading 30000 becomes
// 30001 with up and 29999 with down. The sum goes to SetIntValue with no range check here.
void Step(CGPrimitive* g, int, void* data) {
    int value = 0;
    g_number->GetIntValue(value);
    g_number->SetIntValue(value + *static_cast<int*>(data));
    g_number->Refresh();
}

// data points at an int: 0 picks the status box, anything else the progress box. The cast gives
// both arms of the conditional the common type CGDialog*.
void ShowBox(CGPrimitive*, int, void* data) {
    CGDialog* box = *static_cast<int*>(data) ? static_cast<CGDialog*>(g_progress) : g_status;
    box->CenterInParent();
    box->Show(TRUE);
}

void ChoosePage(CGPrimitive* g, int, void*) {
    int page = 0;
    // A result of 0 means the value was read; on any other result the selector keeps its page. The
    // combo's value is used directly as the page index.
    if (g->GetIntValue(page) == 0) g_selector->Select(page);
    g_root->Refresh();
}

void Caption(CGPrimitive* root, int x, int y, const char* text) {
    new CGLabel(root, 0, GS_ACTIVE, x, y, 260, 18, 0, 0, GA_LEFT, kWhite, 14, GF_BOLD, text);
}

void Build(CGDialogRoot* root) {
    Caption(root, 16, 8, "Multi-line label");
    new CGLabelEx(root, 10, GS_ACTIVE, 16, 28, 200, 100, 1, 0x02303030, GA_LEFT, kWhite, 14, 0,
                  "A label of many lines:\n\nit breaks at line feeds and wherever a word runs "
                  "past the edge of its box.",
                  1, 0x02C0C0C0, 18);

    Caption(root, 240, 8, "Picture");
    new CGIcon(root, 11, GS_ACTIVE, 240, 28, 48, 32, 1, kPicture, 0);

    Caption(root, 320, 8, "Combo boxes");
    const COLORREF colours[4] = {kWhite, 0x02000000, 0x02000000, 0x02C0C0C0};
    const char* const modes[] = {"DC voltage", "AC voltage", "Thermocouple", "Resistance",
                                 "Current"};
    const int values[] = {10, 20, 30, 40, 50};
    auto* combo = new CGComboBox(root, 12, GS_ACTIVE, 320, 28, 150, 22, 120, colours, 1, 14, 0,
                                 nullptr, nullptr);
    combo->SetItems(5, modes, values);
    // 30 is an entry of values, not an index (those run 0 to 4); it stands at index 2, beside
    // "Thermocouple".
    combo->SetIntValue(30);
    combo->AddCallback(GEV_CHANGED, Report, 0, nullptr);
    auto* extended = new CGComboBoxEx(root, 13, GS_ACTIVE, 320, 58, 150, 22, 120, colours, 1, 14, 0,
                                      nullptr, nullptr, 1);
    // With no value table the items are addressed by index: item 2, "Thermocouple", gets state 0,
    // and the selection starts at item 1, "AC voltage".
    extended->SetItems(5, modes, nullptr);
    extended->SetItemState(2, 0);
    extended->SetSelection(1);
    extended->AddCallback(GEV_CHANGED, Report, 0, nullptr);

    Caption(root, 500, 8, "Integer entry");
    g_number = new CGIntValue(root, 14, GS_ACTIVE, 500, 28, 80, 22, 2, 0x02000000, kWhite, GA_RIGHT,
                              14, 5, 28000, 32000, 30000);
    // Static because Step reads them through the pointers given to AddCallback, long after Build
    // has returned. The two buttons, each 11 high at y 28 and 39, together span the entry's height
    // of 22.
    static int up = 1, down = -1;
    (new CGUpButton(root, 15, GS_ACTIVE, 584, 28, 22, 11))
        ->AddCallback(GEV_CLICKED, Step, sizeof up, &up);
    (new CGDownButton(root, 16, GS_ACTIVE, 584, 39, 22, 11))
        ->AddCallback(GEV_CLICKED, Step, sizeof down, &down);

    Caption(root, 640, 8, "Page selector");
    // The pages are the selector's child labels, created with zero size and laid out by
    // ArrangeTree before one is selected. The colour term raises only the red byte: 0x40, 0x60,
    // 0x80.
    g_selector = new CGSelector(root, 17, GS_ACTIVE, 640, 58, 200, 60, 1);
    const char* pages[] = {"First page", "Second page", "Third page"};
    for (int i = 0; i < 3; ++i)
        new CGLabel(g_selector, i, 0, 0, 0, 0, 0, 1, 0x02806040 + 0x20 * i, GA_CENTRE, kWhite, 14,
                    0, pages[i]);
    g_selector->ArrangeTree();
    g_selector->Select(1);
    auto* chooser = new CGComboBox(root, 18, GS_ACTIVE, 640, 28, 120, 22, 80, colours, 1, 14, 0,
                                   nullptr, nullptr);
    chooser->SetItems(3, pages, nullptr);
    // Matches Select(1) above, so list and page start in step. The callback is attached
    // afterwards, so this first choice does not go through ChoosePage.
    chooser->SetSelection(1);
    chooser->AddCallback(GEV_CHANGED, ChoosePage, 0, nullptr);

    Caption(root, 240, 140, "Poly-line arrow");
    // The count passed with each array must equal its number of points. This path runs right 140,
    // down 50, then back left 80.
    POINT points[] = {{240, 170}, {380, 170}, {380, 220}, {300, 220}};
    new CGPolyLineArrow(root, 19, GS_ACTIVE, 4, points);
    POINT right[] = {{420, 170}, {420, 220}, {560, 220}};
    new CGPolyLineArrow(root, 20, GS_ACTIVE, 3, right);

    Caption(root, 16, 140, "Progress bar");
    new CGProgressBar(root, 21, GS_ACTIVE, 16, 162, 200, 14, 62);

    Caption(root, 16, 240, "Icon column");
    // The column and line are children of the sheet itself, while the icon column is a child of
    // the screen.
    auto* sheet = new CGSheet(root, 22, GS_ACTIVE, 16, 260, 200, 180, 2, 16, 6, 20);
    auto* screen = new CGSheetScreen(sheet, 23, GS_ACTIVE);
    new CGSColumn(sheet, 24, GS_ACTIVE, 20);
    new CGSLine(sheet, 25, GS_ACTIVE, 0, 40, 1, 14, "No.", GA_RIGHT, 1, "%d");
    auto* icons =
        new CGSValIconButtons(screen, 26, GS_ACTIVE, 1, 60, 1, 14, 0, 60, 10, 10, kIconStrip, 0);
    // The row count is set before any row is filled; row % 2 then gives rows 0 to 5 the values 0,
    // 1, 0, 1, 0, 1.
    sheet->SetRowCount(6);
    for (int row = 0; row < 6; ++row)
        icons->SetRowInt(row, row % 2);
    // Row 3 gets GS_VISIBLE without GS_ACTIVE, so the column shows a row in a different state
    // beside the ordinary ones.
    icons->SetRowState(3, GS_VISIBLE);
    icons->SetSelectedRow(4);
    icons->AddCallback(GEV_CLICKED, Report, 0, nullptr);
    sheet->ArrangeTree();

    Caption(root, 640, 140, "In-window boxes");
    // Static for the same reason as the steps above: ShowBox reads them at click time to tell
    // which box is meant.
    static int status = 0, progress = 1;
    (new CGPushButton(root, 27, GS_ACTIVE, 640, 162, 110, 24, 14, "Status box"))
        ->AddCallback(GEV_CLICKED, ShowBox, sizeof status, &status);
    (new CGPushButton(root, 28, GS_ACTIVE, 760, 162, 110, 24, 14, "Progress box"))
        ->AddCallback(GEV_CLICKED, ShowBox, sizeof progress, &progress);

    // Both boxes start with state 0 at position 0, 0; they are centred and shown later, by ShowBox
    // or by the --box option.
    g_status = new CGMessageBox(root, 30, 0, 0, 0, 320, 100, 1, 1, 0x02D4D0C8);
    g_status->CreateContents();
    g_status->SetText("Connecting to the unit...\nPlease wait.");
    g_progress = new CGProgressBox(root, 31, 0, 0, 0, 340, 100, 1, 1, 0x02D4D0C8);
    g_progress->CreateContents();
    g_progress->SetText("Writing the calibration values...");
    g_progress->SetIntValue(60);
}

} // namespace

// Order matters: the GUI starts before any window exists, and the root needs both the master and
// the created window. Unknown arguments are ignored, as is --png without a file name after it.
int main(int argc, char** argv) {
    bool box = false;
    const char* png = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--box") == 0)
            box = true;
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
    }
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();

    DemoWindow window;
    if (!window.CreateEx(0, nullptr, "Calibrator gadget demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                         40, 900, 460, 0, 0)) {
        std::fprintf(stderr, "calgadgetdemo: the window could not be made\n");
        return 1;
    }
    g_root = new CGDialogRoot(&master, 1, GS_ACTIVE, 1, kBackground, &window, TRUE);
    window.m_root = g_root;
    Build(g_root);
    // Invalidate marks the client area for repainting and UpdateWindow paints it at once; the pump
    // then handles what is still queued.
    window.Invalidate(FALSE);
    window.UpdateWindow();
    kq::PumpMessages();
    if (box) {
        g_progress->CenterInParent();
        g_progress->Show(TRUE);
    }
    int code = 0;
    if (png) {
        // Pumps once more so that a box just shown by --box is painted before the grab. The exit
        // code is 0 if the image was saved, otherwise 1.
        kq::PumpMessages();
        code = window.GetWidget()->grab().toImage().save(png) ? 0 : 1;
    } else {
        code = kq::RunMessageLoop();
    }
    // The window outlives the root, so its pointer is cleared before the delete. The root goes
    // while window and master, both handed to its constructor, still exist; as locals they are
    // destroyed only when main returns.
    window.m_root = nullptr;
    delete g_root;
    return code;
}
