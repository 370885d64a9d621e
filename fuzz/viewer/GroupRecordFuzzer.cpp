// Applies the input as a display group record (3,944 bytes, as a
// display-setting file stores it) to a group of a document opened on a
// small data file with alarms, normalises the group, stores it again and
// searches every pane for alarm changes both ways. The 8 bytes after the
// record, when present, give the start index of the searches.
#include "GKQChannelDataReader.h"
#include "GKQChannelManager.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"

#include "FixtureWriter.h"
#include "KqFixture.h"

#include "platform/MessageBox.h"

#include "FuzzInputFile.h"
#include "RingFifoFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Two channels in one ring FIFO of 40 scans; channel 0 raises alarms.
kqfixture::File AlarmFile() {
    return fuzzfiles::RingFifoFile(2, 40, [](int s) -> std::vector<kqfixture::Sample> {
        const uint16_t alarms = s >= 10 && s < 20 ? 0x01 : s >= 30 ? 0x06 : 0;
        return {{alarms, s}, {0, -s}};
    });
}

CGKQDocument* Document() {
    static CGKQDocument* doc = [] {
        const std::string path = fuzzinput::InputPath("group-fuzz", "alarms.kqd");
        DWORD error = 0;
        if (kqfixture::WriteThroughFilacio(AlarmFile(), path, &error) != 0) std::abort();
        // Boxes (a pane rebuild that fails) are answered at once.
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
        auto* d = new CGKQDocument(nullptr);
        CFilacio file;
        if (file.openReadFileInfo(path.c_str()) != 0) std::abort();
        d->SplitPath(path.c_str());
        d->ReadHeader(file);
        d->BuildChannelManager(file);
        d->GetChannelManager()->BuildTimeBases(file, d->m_timeBases);
        d->LoadGroups(file);
        d->LoadShownChannels(0);
        return d;
    }();
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CGKQDocument* doc = Document();
    BYTE record[CGKQGroupData::kRecordSize] = {};
    std::memcpy(record, data, std::min(size, sizeof record));
    int64_t start = 12;
    if (size >= sizeof record + sizeof start)
        std::memcpy(&start, data + sizeof record, sizeof start);

    CGKQGroupData* group = doc->GetGroupManager()->Group(1);
    group->ApplyGroupRecord(record);
    group->NormaliseAll();
    BYTE stored[CGKQGroupData::kRecordSize] = {};
    group->StoreGroupRecord(stored);
    for (int pane = -1; pane <= CGKQGroupData::kPanes; ++pane) {
        group->FindStatusChange(start, pane, 1);
        group->FindStatusChange(start, pane, 0);
    }
    group->ResetAll();
    return 0;
}
