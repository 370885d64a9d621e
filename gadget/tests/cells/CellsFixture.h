// Shared pieces of the sheet cells tests: a pinned time zone, a sheet
// fixture on the standard root, and sources of marks and samples.
#pragma once

#include "PinnedZone.h"
#include "StandardFixture.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace gtest_cells {

using namespace gtest_gadget;

using kqtest::PinnedZone;

} // namespace gtest_cells

#include "SheetTestUtil.h"

#include "gadget/GMarkSource.h"
#include "gadget/GSampleSource.h"

#include "platform/GdiRecording.h"

#include <map>
#include <vector>

namespace gtest_cells {

// A sheet that shows one pane, as the viewer's scan-group sheets do.
class PaneSheet : public CGSheet, public CGSheetPane {
public:
    using CGSheet::CGSheet;
    int GetPaneIndex() override { return pane; }
    int pane = 2;
};

// Marks by data index: the colours of each row's marks; every call is noted.
class TestMarkSource : public CGMarkSource {
public:
    int CountMarksAt(int group, long long index, int interval, int pane) override {
        calls.push_back({group, index, interval, pane});
        auto it = marks.find(index);
        return it == marks.end() ? 0 : static_cast<int>(it->second.size());
    }
    int GetMarksAt(int group, long long index, int count, int* colours, int interval,
                   int pane) override {
        auto it = marks.find(index);
        if (it == marks.end()) return 0;
        int n = 0;
        for (int colour : it->second) {
            if (n >= count) break;
            colours[n++] = colour;
        }
        return n;
    }
    struct Call {
        int group;
        long long index;
        int interval, pane;
    };
    std::map<long long, std::vector<int>> marks;
    std::vector<Call> calls;
};

// Row i has value i + 0.5 with status statuses[i] (0 past the list).
class TestSamples : public CGSampleSource {
public:
    void GetValue(long long index, double& value, int& status) override {
        value = static_cast<double>(index) + 0.5;
        status = index < static_cast<long long>(statuses.size()) ? statuses[index] : 0;
    }
    std::vector<int> statuses;
};

// A sheet in the standard root: 220 x 140 at (0, 0), its screen from
// (42, 22) (a 40-pixel row-header strip and a 20-pixel title strip), rows
// of 20 pixels, no columns until the test adds them to `screen`.
class CellsTest : public StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        parts = MakeSheet<PaneSheet>(root, 5, 20, {});
        sheet = parts.sheet;
        screen = parts.screen;
    }
    // Lays out the columns added since.
    void Arrange() {
        sheet->ArrangeTree();
        root->Refresh();
        Pump();
    }
    // The centre of a cell of a column, in the window.
    CPoint CellCentre(CGSheetArray* column, int row) {
        CRect r;
        column->GetRowRect(row, r);
        return r.CenterPoint();
    }
    // The texts drawn, in order.
    static std::vector<std::string> Texts(const kq::CRecordingDC& dc) {
        std::vector<std::string> texts;
        for (const kq::DrawCall& call : dc.Calls())
            if (call.op == "TextOut" || call.op == "ExtTextOut" || call.op == "DrawText")
                texts.push_back(call.text);
        return texts;
    }
    static int Count(const kq::CRecordingDC& dc, const std::string& op) {
        return static_cast<int>(dc.CallsOf(op).size());
    }

    SheetParts parts;
    CGSheet* sheet = nullptr;
    CGSheetScreen* screen = nullptr;
};

} // namespace gtest_cells
