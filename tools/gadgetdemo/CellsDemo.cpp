/*
 * Builds a 40-row sheet under a given root and fills it with made-up data, so the cell gadgets can
 * be tried without a real source. Data arrives in two ways: some columns have their rows written
 * once, while the row headers and the meters ask source objects for marks and samples by index.
 * Those sources are file-level objects because the sheet holds pointers to them after the build
 * function has returned. Changes in the editable columns go to the caller's callback.
 */
#include "CellsDemo.h"

#include "CellsDemoIds.h"

#include "gadget/GCellStrings.h"

#include "platform/GdiImage.h"

#include <QImage>

#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr int kRows = 40;
constexpr UINT kFaceStrip = 30101;
constexpr UINT kFaceMask = 30102;

// A sheet that shows pane 0, as the viewer's scan-group sheets do.
class DemoSheet : public CGSheet, public CGSheetPane {
public:
    using CGSheet::CGSheet;
    int GetPaneIndex() override { return 0; }
};

// Marks on a few rows, each in its own colour.
class DemoMarks : public CGMarkSource {
public:
    DemoMarks() {
        // Keyed by data index, with one to three colours each: index 2 has one mark, 5 has two, 9
        // has three.
        m_marks[2] = {0x020000FF};
        m_marks[5] = {0x0200C000, 0x02FF8000};
        m_marks[9] = {0x0200FFFF, 0x02FF00FF, 0x020000FF};
    }
    int CountMarksAt(int, long long index, int, int) override {
        // Uses find, since operator[] would add an empty entry for each index asked about.
        auto it = m_marks.find(index);
        return it == m_marks.end() ? 0 : static_cast<int>(it->second.size());
    }
    int GetMarksAt(int, long long index, int count, int* colours, int, int) override {
        auto it = m_marks.find(index);
        if (it == m_marks.end()) return 0;
        // Writes no more than count colours and returns how many it wrote: index 9 with room for
        // two gives 2, though CountMarksAt reports 3.
        int n = 0;
        for (int c : it->second)
            if (n < count) colours[n++] = c;
        return n;
    }

private:
    std::map<long long, std::vector<int>> m_marks;
};

// A channel whose samples rise and fall; every seventh is over range.
class DemoChannel : public CGSampleSource {
public:
    explicit DemoChannel(double offset) : m_offset(offset) {}
    void GetValue(long long index, double& value, int& status) override {
        // Swings by 5 around the offset, so g_high runs from -2 to 8 and g_low from -7 to 3.
        value = m_offset + 5.0 * std::sin(0.3 * static_cast<double>(index));
        // Indices 6, 13, 20 and so on get status 6; the value is set all the same.
        status = index % 7 == 6 ? 6 : 0;
    }

private:
    double m_offset;
};

DemoMarks g_marks;
DemoChannel g_low(-2.0), g_high(3.0);

// Four round faces: off, on, off disabled, on disabled.
void RegisterFaces() {
    // These are QRgb values, red in the high byte, unlike the sheet's colours, which have blue
    // there.
    const QRgb colours[4] = {0x404040, 0x40E040, 0x707070, 0x90A090};
    const int cell = 12;
    QImage strip(cell * 4, cell, QImage::Format_RGB32), mask(cell * 4, cell, QImage::Format_RGB32);
    strip.fill(0);
    mask.fill(0xFFFFFF);
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                // Doubled coordinates keep the centre exact, as it falls between pixels 5 and 6 of
                // a 12-pixel cell. Pixel (0, 5) gives -11 and -1, and 122 is more than 121, so it
                // stays outside the circle.
                int dx = 2 * x - (cell - 1), dy = 2 * y - (cell - 1);
                if (dx * dx + dy * dy > (cell - 1) * (cell - 1)) continue;
                strip.setPixel(i * cell + x, y, colours[i]);
                // Black in the mask marks the face; pixels skipped above stay white.
                mask.setPixel(i * cell + x, y, 0);
            }
    kq::RegisterBitmapResource(kFaceStrip, strip);
    kq::RegisterBitmapResource(kFaceMask, mask);
}

} // namespace

CGSheet* BuildCellsDemo(CGRoot* root, GCallbackFn report) {
    RegisterFaces();
    new CGLabel(root, 200, GS_ACTIVE, 16, 8, 600, 20, 0, 0, GA_LEFT, 0x02FFFFFF, 14, GF_BOLD,
                "Sheet cells: checks, labels, values, colours, a group and timed rows with marks");
    auto* sheet = new DemoSheet(root, 201, GS_ACTIVE, 16, 32, 1008, 362, 2, 16, kRows, 20);
    auto* screen = new CGSheetScreen(sheet, 202, GS_ACTIVE);
    new CGSColumn(sheet, 203, GS_ACTIVE, 40);
    auto* times = new CGSMarkDateLine(sheet, 204, GS_ACTIVE, 0, 278, IDS_GS_ABSOLUTE_TIME,
                                      IDS_GS_RELATIVE_TIME, IDS_GS_DATA_NUMBER);
    times->SetStartTime(CTime(2004, 6, 1, 10, 20, 30).GetTime(), 0);
    times->m_interval = 0.1;
    times->m_markSource = &g_marks;
    (new CGVScrollBar(sheet, 205, 0, 0, 0, 0, 0, 16))->CreateParts(1);
    (new CGHScrollBar(sheet, 206, 0, 0, 0, 0, 0, 16))->CreateParts(1);

    std::vector<int> checks(kRows), colours(kRows);
    for (int i = 0; i < kRows; ++i) {
        checks[i] = i % 3 != 1;
        // Row 3 gives blue 120, green 180 and red 14, so 0x0278B40E. The mask on green matters
        // from row 11 on, where 255 - 275 is negative: -20 becomes 236.
        colours[i] = static_cast<int>(0x02000000 | ((i * 40) % 256) << 16 |
                                      ((255 - i * 25) & 0xFF) << 8 | ((i * 90) % 256));
    }
    auto* on = new CGSToggleButtons(screen, 210, GS_ACTIVE, 1, 36, 1, 14, "On", checks.data());
    auto* names = new CGSLabels(screen, 211, GS_ACTIVE, 0, 80, 1, 14, "Channel");
    const UINT modes[] = {IDS_DEMO_MODE_DC, IDS_DEMO_MODE_AC, IDS_DEMO_MODE_OFF};
    auto* mode = new CGSCyclicLabels(screen, 212, GS_ACTIVE, 1, 64, 1, 14, "Mode", 3, modes);
    auto* value = new CGSDigitals(screen, 213, GS_ACTIVE, 0, 80, 1, 14, "Value");
    auto* limit = new CGSValues(screen, 214, GS_ACTIVE, 1, 80, 1, 14, "Limit", -1000.0, 1000.0,
                                nullptr, nullptr);
    auto* colour = new CGSColors(screen, 215, GS_ACTIVE, 1, 44, 1, 14, "Colour", colours.data());
    // The group is itself the parent of the next two meters, which makes them its sub-columns.
    auto* range = new CGSGroup(screen, 216, GS_ACTIVE, 0, 0, 1, 14, "Range", 1);
    new CGSMeters(range, 217, GS_ACTIVE, 0, 64, 1, 14, "Min", "V", 2, 0x0280C0FF, &g_low);
    new CGSMeters(range, 218, GS_ACTIVE, 0, 64, 1, 14, "Max", "V", 2, 0x0280C0FF, &g_high);
    auto* alarm = new CGSCheckIconValues(screen, 219, GS_ACTIVE, 1, 100, 1, 14, "Alarm", 4, 12, 12,
                                         kFaceStrip, kFaceMask);
    alarm->CreateParts();
    auto* meter = new CGSMeters(screen, 220, GS_ACTIVE, 0, 80, 1, 14, "Flow", "l/min", 1,
                                0x0200A0FF, &g_high);
    meter->m_marker = 1;

    const char* channels[] = {"CH01", "CH02", "CH03", "CH04", "CH05", "CH06", "CH07", "CH08"};
    // Spreads the formats over the rows: row 4 shows 22.5 with precision 2 and exponent 1. Rows 3,
    // 7 and 8 get a status other than 0.
    for (int i = 0; i < kRows; ++i) {
        names->SetRowText(i, channels[i % 8]);
        mode->SetRowInt(i, i);
        value->SetRowDouble(i, 12.5 * (i + 1) - 40.0);
        value->SetRowPrecision(i, i % 3 + 1);
        value->SetRowExponent(i, i % 5 == 4);
        value->SetRowStatus(i, i == 3 ? 6 : i == 7 ? 3 : i == 8 ? 12 : 0);
        limit->SetRowDouble(i, 100.0 - 7.5 * i);
        // An alarm cell holds two things, a number set here and a check mark set by the next line.
        alarm->SetRowDouble(i, 0.25 * i);
        alarm->SetRowInt(i, i % 4 == 0);
    }
    // Row 6 of both columns stays visible without being active, to show inactive cells.
    alarm->SetRowState(6, GS_VISIBLE);
    limit->SetRowState(6, GS_VISIBLE);
    // Only columns the user can change report; names, values and meters do not.
    for (CGPrimitive* g : std::initializer_list<CGPrimitive*>{on, mode, limit, colour, alarm})
        g->AddCallback(GEV_CHANGED, report, 0, nullptr);
    sheet->SetSelection(4, 5);
    sheet->ArrangeTree();
    return sheet;
}
