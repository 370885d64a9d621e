// Writes the input to a file and reads it as a report and as a manual-sample
// file: the header alone, both readers, both documents' loads and the
// preview's header facts. The keyword tests depend on the code page, so the
// header and the manual-sample data are read again in the Japanese one.
#include "GRMCManualDocument.h"
#include "GRMCReportDocument.h"
#include "ReportReaders.h"

#include "platform/Flavour.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void ReadAll(const char* path) {
    {
        CReportHeaderReader header;
        CReportTextFile file(path);
        header.ReadHeader(file);
    }
    {
        CReportFileReader reader;
        CReportTextFile file(path);
        if (reader.Read(file) == kReportOk) {
            for (const auto& block : reader.GetBlocks())
                if (block->GetValues().IsEmpty()) std::abort(); // a block has a value line
        }
    }
    CGRMCReportDocument report(nullptr, 0, nullptr);
    if (report.LoadFile(path)) {
        // The per-block counts cover the value lines exactly.
        size_t lines = 0;
        for (int n : report.GetBlockValueCounts())
            lines += static_cast<size_t>(n);
        if (lines != report.GetValueLines().size()) std::abort();
        if (static_cast<int>(report.GetUnits().size()) != report.GetChannelCount()) std::abort();
    }
    CGRMCManualDocument manual(nullptr, 0, nullptr);
    manual.LoadFile(path);
    CString model, type, version, status;
    int channels = 0;
    manual.GetFileInfo(path, model, type, version, status, channels);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzinput::InputPath("report-fuzz", "input.rpz");
    fuzzinput::Put(path, data, size);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    ReadAll(path.c_str());
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    ReadAll(path.c_str());
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    return 0;
}
