// gadgetdemo: one window whose client area is a gadget root showing the
// standard gadgets: push, toggle and icon buttons, plain, plate, span and
// time labels, a text field (opened for editing at start), an integer
// field with arrows, a scrolled area with both bars, tab pages, a sheet
// (SheetDemo.cpp) and the panel gadgets (tool bar, pull-right panel, scales,
// flat sheet and tabs, scan-group grid). Clicks and changes are counted in
// the bottom label and written to standard error.
//   gadgetdemo                 runs until the window is closed
//   gadgetdemo --no-edit       does not open the text field's editor
//   gadgetdemo --png FILE      writes what the window shows to FILE and ends
//                              (with the sheet's editor open, unless --no-edit)
//   gadgetdemo --cells         shows the sheet cells page (CellsDemo.cpp) instead
#include "DemoRootWindow.h"
#include "Gadget.h"
#include "SheetDemo.h"
#include "CellsDemo.h"
#include "PanelGadgets.h"

#include "platform/GdiImage.h"
#include "platform/Loop.h"
#include "platform/Messages.h"
#include "platform/WindowDC.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

// Image ids for RegisterStrip. They must stay clear of 30101 and 30102, which the cells page
// registers for its faces.
constexpr UINT kSmallStrip = 30001;
constexpr UINT kSmallMask = 30002;
constexpr UINT kLargeStrip = 30003;
constexpr UINT kLargeMask = 30004;
constexpr UINT_PTR kEditTimer = 10;

class DemoWindow : public CDemoRootWindow {
public:
    // Build sets both pointers. On the cells page they stay null, which is why main turns editing
    // off there.
    CGPrimitive* field = nullptr;
    CGSheet* sheet = nullptr;

protected:
    void OnTimer(UINT_PTR id) override {
        if (id == kEditTimer) {
            // A window timer repeats until it is killed, so stopping it first makes this happen
            // once.
            KillTimer(kEditTimer);
            field->BeginEdit();
            return;
        }
        // Other timers may belong to the gadgets and are passed on.
        CDemoRootWindow::OnTimer(id);
    }
};

// Report writes to this label without a test, so it has to exist before the first event arrives.
CGLabel* g_status = nullptr;
int g_count = 0;

// Counts the event in the status label and reports it.
void Report(CGPrimitive* g, int event, void*) {
    CString what;
    int value = 0;
    // A result of 0 means the gadget has an integer value; others are reported without one.
    if (g->GetIntValue(value) == 0)
        what.Format("gadget %d event %d value %d", g->GetId(), event, value);
    else
        what.Format("gadget %d event %d", g->GetId(), event);
    std::fprintf(stderr, "gadgetdemo: %s\n", what.GetString());
    CString text;
    // Counts before printing, so the first event reads "1 events".
    text.Format("%d events, last: %s", ++g_count, what.GetString());
    g_status->SetText(text);
    g_status->Refresh();
}

// Sends clicks and changes to the same place; the event number in the text tells them apart.
void Listen(CGPrimitive* g) {
    g->AddCallback(GEV_CLICKED, Report, 0, nullptr);
    g->AddCallback(GEV_CHANGED, Report, 0, nullptr);
}

// A strip of cells, each a filled diamond in its colour on black, and its
// mask (white around the diamonds).
void RegisterStrip(UINT stripId, UINT maskId, int cell, std::initializer_list<QRgb> colours) {
    // The number of colours sets the number of cells, so a strip of four 16-pixel cells is 64 by
    // 16.
    int n = static_cast<int>(colours.size());
    QImage strip(cell * n, cell, QImage::Format_RGB32), mask(cell * n, cell, QImage::Format_RGB32);
    strip.fill(0);
    mask.fill(0xFFFFFF);
    int i = 0;
    for (QRgb c : colours) {
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                // Distances are doubled so that the centre between two pixels is a whole number.
                // In an 8-pixel cell row 0 keeps just pixels 3 and 4, where 1 + 7 reaches the
                // limit of 8, while row 3 is filled across.
                int dx = 2 * x - (cell - 1), dy = 2 * y - (cell - 1);
                if (std::abs(dx) + std::abs(dy) > cell) continue;
                strip.setPixel(i * cell + x, y, c);
                mask.setPixel(i * cell + x, y, 0);
            }
        ++i;
    }
    kq::RegisterBitmapResource(stripId, strip);
    kq::RegisterBitmapResource(maskId, mask);
}

// Lays the page out section by section at fixed places and stores in the window the field and the
// sheet that main opens for editing.
void Build(CGRoot* root, DemoWindow& window) {
    SetButtonColours(0x02000000, 0x02E7E7EF, 0x029C9A9C, 0x02F7F7F7, 0x029C9A9C, 0x02D6D7DE,
                     0x020000FF, 0x02E7E7EF, 0x029C9A9C, 0x02D6D7DE, 0x029C9A9C, 0x02F7F7F7);
    // The strips are registered before the icon buttons that name their ids are made. The cell
    // sizes, 8 and 16, are repeated in those buttons' arguments and have to match.
    RegisterStrip(kSmallStrip, kSmallMask, 8, {0x2060E0, 0xE04040});
    RegisterStrip(kLargeStrip, kLargeMask, 16, {0x40C040, 0xF0D020, 0x808080, 0x404040});

    new CGLabel(root, 1, GS_ACTIVE, 16, 8, 300, 20, 0, 0, GA_LEFT, 0x02FFFFFF, 14, GF_BOLD,
                "Buttons");
    Listen(new CGPushButton(root, 10, GS_ACTIVE, 16, 32, 90, 28, 14, "Push me"));
    // Made without GS_ACTIVE, so it is shown but disabled, and without Listen. Icon button 16 is
    // the same case.
    new CGPushButton(root, 11, GS_VISIBLE, 114, 32, 90, 28, 14, "Disabled");
    Listen(new CGToggleButton(root, 12, GS_ACTIVE, 212, 32, 28, 28, 0));
    Listen(new CGTogLabelButton(root, 13, GS_ACTIVE, 248, 32, 80, 28, 1, 14, "Mode"));
    Listen(new CGIconButton(root, 14, GS_ACTIVE, 336, 32, 28, 28, 1, 0x12, 8, 8, kSmallStrip,
                            kSmallMask));
    Listen(new CGIconButton(root, 15, GS_ACTIVE, 372, 32, 28, 28, 0, 0x14, 16, 16, kLargeStrip,
                            kLargeMask));
    new CGIconButton(root, 16, GS_VISIBLE, 408, 32, 28, 28, 0, 0x14, 16, 16, kLargeStrip,
                     kLargeMask);

    new CGLabel(root, 2, GS_ACTIVE, 16, 72, 300, 20, 0, 0, GA_LEFT, 0x02FFFFFF, 14, GF_BOLD,
                "Labels");
    new CGLabel(root, 20, GS_ACTIVE, 16, 96, 140, 24, 1, 0x02303A4A, GA_LEFT, 0x0280FFFF, 14, 0,
                "Plain label");
    new CGLabel(root, 21, GS_ACTIVE, 164, 96, 120, 24, 0, 0, GA_CENTRE, 0x0280FF80, 0, GF_ITALIC,
                "Fitted");
    new CGLabel(root, 22, GS_VISIBLE, 292, 96, 140, 24, 1, 0x02C0C0C0, GA_RIGHT, 0x02000000, 14, 0,
                "Inactive label");
    new CGButtonLabel(root, 23, GS_ACTIVE, 16, 128, 140, 24, 14, "Plate label");
    auto* span = new CGSpanLabel(root, 24, GS_ACTIVE, 164, 128, 120, 24, 2);
    // A negative span, to show the sign: 3725 seconds is 1 hour, 2 minutes and 5 seconds.
    span->SetSpan(CTimeSpan(-3725), 0.25);
    auto* time = new CGTimeLabel(root, 25, GS_ACTIVE, 292, 124, 140, 40, 3);
    time->SetTime(CTime(2005, 3, 7, 8, 9, 10), 0.5);

    new CGLabel(root, 3, GS_ACTIVE, 16, 172, 300, 20, 0, 0, GA_LEFT, 0x02FFFFFF, 14, GF_BOLD,
                "Text field and integer field");
    window.field = new CGText(root, 30, GS_ACTIVE, 16, 196, 200, 26, 2, 0x02000000, 0x02FFFFFF,
                              GA_LEFT, 14, "Edit me", 32);
    new CGText(root, 31, GS_ACTIVE | GS_PASSWORD, 224, 196, 120, 26, 2, 0x02000000, 0x02FFFFFF,
               GA_LEFT, 14, "secret", 32);
    auto* volume = new CGDigitalVolume(root, 32, GS_ACTIVE, 16, 236, 90, 24);
    // Set before Listen, so the starting value is not counted as an event and cannot reach Report
    // while the status label is still missing.
    volume->SetIntValue(42);
    Listen(volume);
    new CGIntDigital(root, 33, GS_ACTIVE, 114, 236, 90, 24, 1234, 14);

    new CGLabel(root, 4, GS_ACTIVE, 460, 8, 220, 20, 0, 0, GA_LEFT, 0x02FFFFFF, 14, GF_BOLD,
                "Scrolled area");
    auto* area = new CGScrollManager(root, 50, GS_ACTIVE, 460, 32, 220, 270, 2, 16, 1, 0x02404040);
    auto* screen = new CGScroll(area, 51, GS_ACTIVE);
    (new CGVScrollBar(area, 52, 0, 0, 0, 0, 0, 16))->CreateParts(1);
    (new CGHScrollBar(area, 53, 0, 0, 0, 0, 0, 16))->CreateParts(1);
    // Larger than the 220 by 270 area, so there is something to scroll both ways. The last line
    // ends at 8 + 34 * 11 + 26 = 408, inside the height of 420.
    screen->SetContentSize(360, 420);
    for (int i = 0; i < 12; ++i) {
        CString line;
        line.Format("Content line %d of a wider and taller content", i + 1);
        // The lines are children of the scrolled screen, not of the area around it, so their
        // places count within the content.
        new CGLabel(screen, 60 + i, GS_ACTIVE, 8, 8 + 34 * i, 344, 26, 1,
                    i % 2 ? 0x02505A6A : 0x02303A4A, GA_LEFT, 0x02FFFFFF, 14, 0, line);
    }

    new CGLabel(root, 5, GS_ACTIVE, 16, 312, 300, 20, 0, 0, GA_LEFT, 0x02FFFFFF, 14, GF_BOLD,
                "Tab pages");
    auto* pages = new CGPageController(root, 70, GS_ACTIVE, 16, 336, 320, 130, 0, 1, 0x025E5E5E, 0);
    pages->CreateTabScrollButtons(1);
    const char* captions[] = {"General", "Inputs", "A caption too long for its tab",
                              "Outputs", "Alarms", "Trends",
                              "Reports"};
    for (int i = 0; i < 7; ++i) {
        auto* page = new CGTabPage(pages, 71 + i, GS_ACTIVE, i == 2 ? 90 : 0, 14, captions[i]);
        CString text;
        text.Format("Contents of the page \"%s\"", captions[i]);
        new CGLabel(page, 80 + i, GS_ACTIVE, 0, 0, 0, 0, 0, 0, GA_CENTRE, 0x02000000, 14, 0, text);
    }
    // The first page is chosen before Listen, for the same reason as the volume's value above.
    pages->SetIntValue(0);
    Listen(pages);

    new CGLabel(root, 6, GS_ACTIVE, 352, 312, 300, 20, 0, 0, GA_LEFT, 0x02FFFFFF, 14, GF_BOLD,
                "Sheet");
    window.sheet = BuildSheetDemo(root, 352, 336, 330, 130, Report);

    g_status = new CGLabel(root, 40, GS_ACTIVE, 16, 280, 420, 22, 1, 0x02202020, GA_LEFT,
                           0x02FFFFFF, 14, 0, "No events yet");

    // Listen is handed over so that the panel gadgets can report in the same way.
    BuildPanelGadgets(root, 700, Listen);
}

} // namespace

int main(int argc, char** argv) {
    // Turned off by --no-edit and also by --cells, whose page has neither the text field nor this
    // sheet. No option turns it on again.
    bool edit = true;
    bool cells = false;
    const char* png = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-edit") == 0)
            edit = false;
        else if (std::strcmp(argv[i], "--cells") == 0)
            cells = true, edit = false;
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
    }
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();

    DemoWindow window;
    if (!window.CreateEx(0, nullptr, "Gadget demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                         cells ? kCellsDemoWidth : 1320, cells ? kCellsDemoHeight : 580, 0, 0)) {
        std::fprintf(stderr, "gadgetdemo: the window could not be made\n");
        return 1;
    }
    auto* root = new CGRoot(&master, 1, GS_ACTIVE, 1, 0x025E5E5E, &window, TRUE);
    if (cells) {
        BuildCellsDemo(root, Report);
        g_status = new CGLabel(root, 40, GS_ACTIVE, 16, 404, 600, 22, 1, 0x02202020, GA_LEFT,
                               0x02FFFFFF, 14, 0, "No events yet");
    } else
        Build(root, window);
    // Paint and input go to the gadgets only from here on, when the tree is complete.
    window.m_root = root;
    window.Invalidate(FALSE);
    int code = 0;
    if (png) {
        // No message loop runs for a picture, so messages are pumped by hand: once for the first
        // paint, and again after the sheet's editor opens so that it is in the picture.
        window.UpdateWindow();
        kq::PumpMessages();
        if (edit) BeginSheetDemoEdit(window.sheet);
        kq::PumpMessages();
        // No format is named, so Qt takes it from the file's suffix; a name without a known one
        // fails and gives exit code 1.
        code = window.GetWidget()->grab().toImage().save(png) ? 0 : 1;
    } else {
        // The timer message is delivered by the message loop, so the text field's editor opens
        // about 300 ms after the start, with the window already running.
        if (edit) window.SetTimer(kEditTimer, 300);
        code = kq::RunMessageLoop();
    }
    delete root;
    return code;
}
