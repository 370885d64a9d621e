// Writes the input to a file, loads it as a report and builds the report
// window's pages from it (every kind page and the "All" page), and loads it
// as a manual-sample file and fills the manual-sample table: whatever the
// blocks and lines hold, every row and cell a table makes must come from
// the document without reading past its lists.
#include "GRMCManualDocument.h"
#include "GRMCReportDocument.h"
#include "GRMVPages.h"
#include "GRMVSheets.h"

#include "gadget/GPageController.h"

#include "platform/Flavour.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <string>

namespace {
void BuildReportPages(const char* path) {
    CGRMCReportDocument document(nullptr, 0, nullptr);
    if (document.LoadFile(path) != 1) return;
    CGPageController pages(nullptr, 0, GS_ACTIVE, 0, 0, 800, 600, 500, 1, 0, 0);
    for (int bit : {kReportKindHourly, kReportKindDaily, kReportKindWeekly, kReportKindMonthly,
                    kReportKindFree}) {
        if (!(document.GetKindMask() & bit)) continue;
        auto* page = new CGKQReportMultiDataPage(&pages, 0, GS_ACTIVE, 0, 14, "");
        page->BuildForKind(&document, bit, 0, 0, 0);
    }
    auto* all = new CGKQReportAllDataPage(&pages, 0, GS_ACTIVE, 0, 14, "");
    all->Build(&document, 0, 0, 0, 0);
    for (CGTabPage* page : pages.GetPages())
        if (CGKQSheet* sheet = static_cast<CGReportTabDataArea*>(page)->GetSheet())
            RelabelReportColumns(sheet, document, 2);
}

void FillManualTable(const char* path) {
    CGRMCManualDocument document(nullptr, 0, nullptr);
    if (document.LoadFile(path) != 1) return;
    CGRKQManualDataArea table(nullptr, 0, GS_ACTIVE, 0, 0, 800, 600, 1, 14, 0, 18);
    table.Fill(&document);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzinput::InputPath("table-fuzz", "input.rpz");
    fuzzinput::Put(path, data, size);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    BuildReportPages(path.c_str());
    FillManualTable(path.c_str());
    return 0;
}
