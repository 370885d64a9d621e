// libFuzzer target: arbitrary bytes as a conversion request. The request is
// read and checked as the convertor does; an accepted one is planned on a
// small data file made at start (its InputFile is replaced by that file),
// and every planned range is checked against the request.
#include "CvDocument.h"

#include "KqFixture.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The data file and the request live in the run's private folder, which
// the helper removes when the process ends.
const std::string& DataPath() {
    static const std::string path = [] {
        std::string p = fuzzinput::InputPath("convaro-fuzz", "data.kqd");
        kqfixture::SaveBytes(p,
                             kqfixture::Build(kqfixture::SampleTwoUnitFile(kqfixture::Order::Big)));
        return p;
    }();
    return path;
}

const std::string& RequestPath() {
    static const std::string path = fuzzinput::InputPath("convaro-fuzz", "request.ini");
    return path;
}

void CheckChunks(const ChunkList& chunks) {
    for (const Chunk& c : chunks)
        if (c.last < c.first) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Put(RequestPath(), data, size);

    CGKQCVDocument document;
    if (document.ReadParameterFile(RequestPath().c_str()) != kJobOk) return 0;
    ConversionRequest& r = document.m_request;
    // Groups are checked only where they select: in group mode.
    if (r.step < 1 || (!r.byChannel && (r.firstGroup < 1 || r.lastGroup < r.firstGroup)))
        std::abort();
    // Nothing of the job may touch files named by the input.
    r.inputPath = DataPath();
    r.displaySettingPath.clear();
    r.resultPath.clear();
    r.deleteRequest = false;
    if (document.PrepareJob() != kJobOk) return 0;
    for (const auto& fifo : document.m_fifos) {
        CheckChunks(fifo->m_records);
        CheckChunks(fifo->m_channelChunks);
        CheckChunks(fifo->m_groups);
        for (const Chunk& c : fifo->m_records)
            if (c.first < fifo->m_firstRecord || c.last > fifo->m_lastRecord) std::abort();
    }
    return 0;
}
