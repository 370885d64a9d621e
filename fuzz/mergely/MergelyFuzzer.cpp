// libFuzzer target: the sync-processor on damaged measurements. The input is
// one to four data files (split at kFileSeparator), written into a private
// measurement folder; the first is the run's input. Each input runs a
// synchronisation (collection and chaining, the unit model and backup data,
// the output layout, resampling and writing) and a combination, as MergelyE
// does, with the files' declared counts as they are.
//
// The work of one input is bounded by what the run would write, not by the
// declared counts: an output larger than kMaxFuzzOutputBytes or with more
// than kMaxFuzzOutputScans scans per FIFO is laid out but not written.
#include "CombineFile.h"
#include "FileLinkManager.h"
#include "SPDocument.h"
#include "SyncFile.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kFileSeparator = "\nKQFILE\n";
constexpr int kMaxFiles = 4;
constexpr long long kMaxFuzzOutputBytes = 4 << 20;
constexpr long long kMaxFuzzOutputScans = 1 << 16;

// The run's folder; the helper removes it when the process ends.
std::string Folder() {
    return fuzzinput::Folder("mergely-fuzz") + "/";
}

// Empties the folder between inputs: the next input's collection must not
// find the files of the last one.
void Clear() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

void Put(const std::string& path, std::string_view bytes) {
    fuzzinput::Put(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void Synchronise(const std::string& input) {
    CHeadlessViewerLink viewer;
    CGKQSPDocument document(&viewer, nullptr);
    document.m_showMessages = false;
    document.m_timingNoticeShown = true;
    if (document.CollectSyncFiles(input.c_str()) != 0) return;
    const CGKQSPFileLinkManager& links = *document.m_linkManager;
    if (links.EstimatedOutputSize() > kMaxFuzzOutputBytes ||
        links.LargestOutputScans() > kMaxFuzzOutputScans)
        return;
    if (document.CreateSyncOutput((Folder() + "out.kqs").c_str()) != 0) return;
    const CGKQSyncFile& output = *document.m_syncFile;
    if (output.m_unitSize > kMaxFuzzOutputBytes || output.m_largestScans > kMaxFuzzOutputScans)
        return;
    document.WriteSyncFile();
}

void Combine(const std::string& input) {
    CHeadlessViewerLink viewer;
    CGKQSPDocument document(&viewer, nullptr);
    document.m_showMessages = false;
    if (document.CollectCombineFiles(input.c_str()) != 0) return;
    if (document.CreateCombineOutput((Folder() + "out.kqc").c_str()) != 0) return;
    const CGKQCFCombFile& output = *document.m_combFile;
    if (output.m_workUnitSize > kMaxFuzzOutputBytes || output.m_largestScans > kMaxFuzzOutputScans)
        return;
    document.WriteCombineFile();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Clear();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int k = 0; k < kMaxFiles && (k == 0 || !rest.empty()); ++k) {
        const std::size_t end = k + 1 < kMaxFiles ? rest.find(kFileSeparator) : rest.npos;
        Put(Folder() + "f" + std::to_string(k) + ".kqd", rest.substr(0, end));
        rest = end == rest.npos ? std::string_view() : rest.substr(end + kFileSeparator.size());
    }
    const std::string input = Folder() + "f0.kqd";
    Synchronise(input);
    Combine(input);
    Clear(); // nothing is left behind, however the run ends
    return 0;
}
