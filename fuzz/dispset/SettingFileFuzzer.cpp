// Reads the input as a display-setting file and as a template: the header,
// every unit block the header lists (and the unit written last), the marks;
// then saves another unit into it, which copies the old unit blocks over.
// The identity the reader wants is taken from the input itself, so that the
// unit blocks behind a well-formed header are reached.
//
// Bodies are 200 KB of mostly zeros, so an input may also describe a file
// sparsely: "KQSP", the file's length (u32), then records of an offset
// (u32), a length (u16) and that many bytes, laid over zeros. Seeds stay
// small and mutations reach the fields deep in a body.
#include "DisplaySettingFile.h"
#include "TemplateFile.h"

#include "FuzzInputFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace kqv;

namespace {
// The run's folder (memory-backed when possible: every save is flushed to
// disk); the helper removes it when the process ends.
const std::string& Folder() {
    return fuzzinput::Folder("setting-fuzz");
}

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The file an input stands for: the sparse form expanded, else the input.
std::vector<uint8_t> FileOf(const uint8_t* data, size_t size) {
    if (size < 8 || std::memcmp(data, "KQSP", 4) != 0) return {data, data + size};
    std::vector<uint8_t> file(std::min<uint32_t>(U32(data + 4), 1u << 20));
    for (size_t at = 8; at + 6 <= size;) {
        uint32_t offset = U32(data + at);
        size_t length = std::min<size_t>(data[at + 4] | data[at + 5] << 8, size - at - 6);
        for (size_t i = 0; i < length && offset + i < file.size(); ++i)
            file[offset + i] = data[at + 6 + i];
        at += 6 + length;
    }
    return file;
}

// The identity a header of either form names.
void IdentifyFrom(CDisplaySettingFile& file, const uint8_t* data, size_t size, bool older) {
    BYTE header[kHeaderSize] = {};
    if (size) std::memcpy(header, data, size < kHeaderSize ? size : kHeaderSize);
    GUID guid;
    std::memcpy(&guid, header + (older ? kOldHdrGuid : kHdrGuid), sizeof guid);
    LONG sync = GetLong(header + (older ? kOldHdrSync : kHdrSync));
    LONGLONG number = GetLongLong(header + (older ? kOldHdrFileNumber : kHdrFileNumber));
    LONG unit = older ? GetLong(header + kOldHdrUnit) : GetLong(header + kHdrUnitList);
    file.SetIdentity(guid, sync, number, unit);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    const std::vector<uint8_t> expanded = FileOf(input, inputSize);
    const uint8_t* data = expanded.data();
    const size_t size = expanded.size();
    const std::string data_path = Folder() + "/fuzz.kqd";
    const std::string kqv = data_path + ".kqv";
    fuzzinput::Put(kqv, data, size);
    for (bool older : {false, true}) {
        CDisplaySettingFile file;
        IdentifyFrom(file, data, size, older);
        if (!file.OpenRead(data_path.c_str(), ".kqv")) continue;
        std::vector<LONG> units{kLastWrittenUnit};
        for (int i = 0; i < file.GetUnitCount(); ++i)
            units.push_back(file.GetUnit(i));
        file.Close(); // opened without sharing: the next reader would be refused
        for (LONG unit : units) {
            CDisplaySettingFile again;
            IdentifyFrom(again, data, size, older);
            if (!again.OpenRead(data_path.c_str(), ".kqv") || !again.ReadBody(unit)) continue;
            const KqvDisplaySettings settings = again.GetSettings();
            volatile LONG sink = settings.displayFormat + settings.currentGroup;
            KqvGroup group;
            for (int g = 0; g < kGroupCount; ++g)
                if (again.GetGroup(g, group)) sink = sink + group.slots[31].channel;
            for (const KQFileMarkR0100& mark : again.GetMarkRecords())
                sink = sink + mark.flags;
            (void)sink;
        }
    }

    // Saving a unit merges it into the old file: its unit blocks are
    // skipped or copied by the sizes they declare.
    CDisplaySettingFile save;
    IdentifyFrom(save, data, size, false);
    save.m_unit = size > 0 ? data[0] % 24 : 0;
    save.Write(data_path.c_str(), ".kqv");

    const std::string kqt = Folder() + "/default.kqt";
    fuzzinput::Put(kqt, data, size);
    CTemplateFile tmpl;
    if (tmpl.OpenRead(kqt.c_str(), nullptr) && tmpl.ReadBody(0)) {
        // The current group comes from the file and may name no group.
        const KqvDisplaySettings settings = tmpl.GetSettings();
        KqvGroup group;
        volatile LONG sink = settings.displayFormat +
                             (tmpl.GetGroup(settings.currentGroup, group) ? group.channelCount : 0);
        (void)sink;
    }
    return 0;
}
