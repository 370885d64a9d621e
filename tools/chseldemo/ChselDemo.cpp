// chseldemo [--dialog] [--channels n] [--file path]: writes a data file of
// n channels (1000 unless given) to path (a temporary name unless given),
// opens it and shows either the Select Channel dialog over its channels
// (printing the pick) or a window with a sheet of the display-settings
// cells whose channel column opens the dialog. Events are printed.
#include "ChannelSelectDialog.h"
#include "GCopyFlagButton.h"
#include "GFrameText.h"
#include "GKQDocument.h"
#include "GKqSCheckLine.h"
#include "GKqSColumns.h"
#include "GSChannels.h"
#include "ViewerResource.h"
#include "DemoRootWindow.h"

#include "FixtureWriter.h"
#include "KqFixture.h"

#include "gadget/GKqSColumn.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GLabel.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSheet.h"
#include "platform/Loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Colours are in COLORREF order, blue, green, red from the high byte down, under a leading 0x02.
// This one is red 0xE8, green 0xE6 and blue 0xE1.
constexpr COLORREF kHeader = 0x02E1E6E8;
constexpr COLORREF kWhite = 0x02FFFFFF;
// Sizes the sheet, the index list and the fill loop in Build, so they stay in step.
constexpr int kRows = 12;
// Both constants name the same instant, here in seconds and below in milliseconds; change them
// together.
constexpr int32_t kStartSeconds = 1767225600;
constexpr int64_t kStartPC = 1767225600000LL;

CGRoot* g_root = nullptr;

// n channels in one unit's four FIFOs, ten scans 100 ms apart.
kqfixture::File ManyChannels(int channels) {
    // Channels are dealt to the FIFOs in turn: channel 6 goes to FIFO 6 % 4 = 2 and is second
    // there, at scan position 1. The samples further down have to follow the same order.
    constexpr int kFifos = 4, kScans = 10;
    kqfixture::File f;
    f.creator = 6;
    f.startTime[0] = kStartSeconds;
    f.endTime[0] = kStartSeconds;
    // The end is the time of the last scan, not one interval after it: (10 - 1) * 100 = 900 ms
    // past the start second.
    f.endTime[1] = (kScans - 1) * 100;
    f.startPC = kStartPC;
    f.endPC = kStartPC + (kScans - 1) * 100;
    kqfixture::Unit unit;
    unit.fifos.resize(kFifos);
    std::vector<int> inFifo(kFifos, 0);
    for (int c = 0; c < channels; ++c) {
        kqfixture::Channel ch;
        ch.type = 0x0002;
        ch.number = c;
        ch.fifo = c % kFifos;
        // The counter of the channel's FIFO hands out the next free position, so channels 1, 5 and
        // 9 get positions 0, 1 and 2 of FIFO 1.
        ch.scanPosition = inFifo[ch.fifo]++;
        ch.tag = "TAG" + std::to_string(c);
        ch.comment = "Sensor " + std::to_string(c);
        f.channels.push_back(ch);
    }
    // Each FIFO gets its ten scans even when it has no channel. With two channels, the scans of
    // FIFOs 2 and 3 hold no samples.
    for (int fi = 0; fi < kFifos; ++fi) {
        kqfixture::Fifo& fifo = unit.fifos[fi];
        fifo.interval = 100;
        fifo.firstTime[0] = kStartSeconds;
        fifo.lastTime[0] = f.endTime[0];
        fifo.lastTime[1] = f.endTime[1];
        for (int s = 0; s < kScans; ++s) {
            kqfixture::Scan scan;
            scan.pcTime = kStartPC + s * 100;
            scan.seconds = kStartSeconds;
            // Ten scans reach 900 at most, so the seconds never need a carry; more scans at this
            // interval would.
            scan.milliseconds = s * 100;
            // Stepping by the number of FIFOs visits the channels in the order their scan
            // positions were given, so sample k belongs to position k. The value is scan plus
            // channel: scan 3 of channel 6 holds 9.
            for (int c = fi; c < channels; c += kFifos)
                scan.samples.push_back({0, s + c});
            fifo.scans.push_back(scan);
        }
    }
    f.units = {unit};
    return f;
}

// Prints 0 for a gadget that leaves value untouched. The flush makes the line appear at once even
// when the output goes to a pipe.
void Report(CGPrimitive* g, int event, void*) {
    int value = 0;
    g->GetIntValue(value);
    std::printf("gadget %d: event %d, value %d\n", g->GetId(), event, value);
    std::fflush(stdout);
}

// Lists each row that has a channel, not just the one that changed. The cast holds because Build
// registers this callback on the CGSChannels column alone; another kind of gadget must use Report.
void ReportChannel(CGPrimitive* g, int event, void*) {
    auto* column = static_cast<CGSChannels*>(g);
    CString text;
    for (int row = 0; row < column->GetRowCount(); ++row) {
        // Set anew for each row, so a row that yields no index counts as empty and does not repeat
        // the one before.
        int index = -1;
        column->GetRowInt(row, index);
        column->GetRowLabel(row, text);
        if (index >= 0) std::printf("row %d: channel %d %s\n", row, index, text.GetString());
    }
    std::printf("gadget %d: event %d\n", g->GetId(), event);
    std::fflush(stdout);
}

// Four flags serve three buttons: the first two take one each, the third takes the last two. Build
// hands out their addresses, so they live outside it.
int g_copyFlags[4] = {};

// Each gadget is made with its parent as first argument, so parents come before children. Nothing
// made here is deleted here; main deletes the root alone.
void Build(CGRoot* root, const CChannelItem* items, int count) {
    auto* sheet = new CGSheet(root, 2, GS_ACTIVE, 10, 10, 620, 300, 1, 16, kRows, 18);
    auto* screen = new CGSheetScreen(sheet, 3, GS_ACTIVE);
    screen->SetBackgroundColour(kWhite);
    new CGKqSColumn(sheet, 4, GS_ACTIVE, 36, kHeader);
    auto* line = new CGKqSCheckLine(sheet, 5, GS_ACTIVE, 1, 48, 1, 14, "No.", 1, "W%02d", kHeader,
                                    kHeader, kWhite, IDB_CHECK_BOX, 13, 13);
    line->SetTitleButton(1);
    line->AddCallback(GEV_CHANGED, Report, 0, nullptr);
    auto* bar = new CGKqVScrollBar(sheet, 6, 0, 0, 0, 0, 0, 18);
    bar->CreateParts(1);
    bar->SetBackgroundColour(kHeader);
    std::vector<int> indices(kRows);
    // The first four rows start on items 0, 7, 14 and 21. The others get -1, no channel, which
    // ReportChannel skips.
    for (int r = 0; r < kRows; ++r)
        indices[static_cast<size_t>(r)] = r < 4 ? r * 7 : -1;
    auto* channels = new CGSChannels(screen, 1024, GS_ACTIVE, 1, 116, 1, 14, "Channel", 0,
                                     kChannelItemCapacity, items, indices.data());
    // The capacity given above is the size of the item array; this is how many of its entries are
    // filled.
    channels->SetItemCount(count);
    channels->AddCallback(GEV_CHANGED, ReportChannel, 0, nullptr);
    auto* axis = new CGKqSTogIconButtons(screen, 1025, GS_ACTIVE, 1, 18, 0, 14, "Y", 18, 13, 13,
                                         IDB_CHECK_BOX, 0, kHeader, kHeader, kWhite);
    axis->AddCallback(GEV_CHANGED, Report, 0, nullptr);
    const UINT forms[] = {IDS_MARK_LEFT, IDS_MARK_CENTER, IDS_MARK_RIGHT};
    auto* cyclic = new CGKqSCyclicLabels(screen, 1026, GS_ACTIVE, 1, 70, 1, 14, "Side", 3, forms,
                                         0x0200A0FF, kHeader, kWhite);
    cyclic->AddCallback(GEV_CHANGED, Report, 0, nullptr);
    auto* lower = new CGKqSValuesEx(screen, 1028, GS_ACTIVE, 1, 80, 1, 14, "Min.", -1e16, 1e16,
                                    nullptr, nullptr, kHeader, kHeader, kWhite);
    auto* upper = new CGKqSValuesEx(screen, 1029, GS_ACTIVE, 1, 80, 1, 14, "Max.", -1e16, 1e16,
                                    nullptr, nullptr, kHeader, kHeader, kWhite);
    auto* zone = new CGKqSIntValues(screen, 1030, GS_ACTIVE, 1, 50, 1, 14, "Zone", 0, 100, nullptr,
                                    kHeader, kHeader, kWhite);
    // Gives each row different values to show. Row 5 gets a minimum of 4.5, a maximum of 15000
    // with exponent 1, zone 40 and no check mark. The zone ends at 11 * 8 = 88, inside its range
    // of 0 to 100.
    for (int r = 0; r < kRows; ++r) {
        lower->SetRowDouble(r, 1.5 * r - 3.0);
        upper->SetRowDouble(r, 2500.0 * (r + 1));
        upper->SetRowExponent(r, r % 2);
        upper->SetRowPrecision(r, 2);
        zone->SetRowInt(r, r * 8);
        line->SetRowInt(r, r % 3 == 0);
        axis->SetRowInt(r, r % 2);
        cyclic->SetRowInt(r, r);
    }
    // Row 5 of these three columns loses its active state but stays visible, to show how inactive
    // cells look. The maximum column is not among them. The list is typed by the base class
    // because the columns have different types.
    for (CGSheetArray* column : std::vector<CGSheetArray*>{channels, lower, zone})
        column->SetRowState(5, GS_VISIBLE);
    sheet->SetSelection(2, 3);

    new CGLabel(root, 0, GS_ACTIVE, 10, 318, 85, 16, 0, 0, GA_LEFT, 0x02000000, 14, 0,
                "Copy flags:");
    int x = 100;
    for (int i = 0; i < 3; ++i) {
        auto* button = new CGCopyFlagButton(root, 1100 + i, GS_ACTIVE, x, 320, 60, 13,
                                            &g_copyFlags[i], i == 2 ? &g_copyFlags[3] : nullptr);
        button->AddCallback(GEV_CHANGED, Report, 0, nullptr);
        // Buttons are 60 wide, so a step of 70 leaves a gap of 10.
        x += 70;
    }
    new CGLabel(root, 0, GS_ACTIVE, 10, 342, 80, 16, 0, 0, GA_LEFT, 0x02000000, 14, 0, "Name :");
    new CGFrameText(root, 1274, GS_ACTIVE, 100, 342, 240, 16, 1, 0x02000000, kWhite, GA_LEFT, 14,
                    "Group 01", 30, 0x02999999);
    new CGFrameText(root, 1275, GS_ACTIVE | GS_PASSWORD, 350, 342, 120, 16, 1, 0x02000000, kWhite,
                    GA_LEFT, 14, "secret", 30, 0x02999999);
    // Comes last, when the whole tree exists.
    root->ArrangeTree();
}

} // namespace

// Writes the data file first, then reads it back through the document as any file would be, and
// builds the channel list from that. The dialog or the window gets the list, never the generated
// channels themselves.
int main(int argc, char** argv) {
    bool dialogOnly = false;
    int n = 1000;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dialog") == 0)
            dialogOnly = true;
        else if (std::strcmp(argv[i], "--channels") == 0 && i + 1 < argc)
            n = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc)
            path = argv[++i];
    }
    // The count is part of the name, as in chseldemo-1000.kqd, so runs with different counts do
    // not overwrite each other's file. The file is left in place at the end.
    if (path.empty())
        path =
            (std::filesystem::temp_directory_path() / ("chseldemo-" + std::to_string(n) + ".kqd"))
                .string();
    DWORD error = 0;
    // A count below 1 ends the test before anything is written, and the message then shows error
    // 0. Text that is not a number lands here too, since atoi makes it 0.
    if (n < 1 || kqfixture::WriteThroughFilacio(ManyChannels(n), path, &error) != 0) {
        std::fprintf(stderr, "chseldemo: %s could not be written (error %lu)\n", path.c_str(),
                     static_cast<unsigned long>(error));
        return 1;
    }
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGKQDocument document(nullptr);
    if (!document.OpenDocument(path.c_str())) {
        std::fprintf(stderr, "chseldemo: %s could not be opened\n", path.c_str());
        return 1;
    }
    // Both the dialog and the sheet are given a pointer into this list, so it must stay alive and
    // must not be resized while they are in use.
    std::vector<CChannelItem> items(kChannelItemCapacity);
    // From here on count, the number of entries really filled, is used in place of the number
    // asked for.
    const int count = FillChannelItems(&document, items.data(), kChannelItemCapacity);
    std::printf("%s: %d channels offered\n", path.c_str(), count);
    std::fflush(stdout);

    if (dialogOnly) {
        // Declared outside the block so that they outlast the dialog, which is gone before the
        // result is printed.
        int answer, result;
        {
            CSelectChannelDialog dlg;
            dlg.SetItems(0, kChannelItemCapacity, items.data(), count);
            answer = static_cast<int>(dlg.DoModal());
            result = dlg.GetResult();
        }
        std::printf("%s index %d\n", answer == IDOK ? "OK" : "Cancel", result);
        return 0;
    }
    CDemoRootWindow window;
    if (!window.CreateEx(0, nullptr, "Display-settings cells", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                         40, 640, 370, 0, 0)) {
        std::fprintf(stderr, "chseldemo: the window could not be made\n");
        return 1;
    }
    // The window is already visible but paints and takes input without a gadget tree until m_root
    // is set. The Invalidate after Build asks for a paint that shows the finished tree.
    g_root = new CGRoot(&master, 1, GS_ACTIVE, 1, 0x02F4FAFC, &window, TRUE);
    window.m_root = g_root;
    Build(g_root, items.data(), count);
    window.Invalidate(FALSE);
    const int code = kq::RunMessageLoop();
    // The window still exists when the root is deleted, so its pointer is cleared first and its
    // handlers find none.
    window.m_root = nullptr;
    delete g_root;
    return code;
}
