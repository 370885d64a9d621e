#include "CompoundFile.h"

#include <cstring>

namespace sheetcvt {
namespace {
constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kEntriesPerSector = kSectorSize / 4;
constexpr uint32_t kHeaderDifatEntries = 109;
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

uint32_t DivideUp(uint64_t a, uint64_t b) {
    return static_cast<uint32_t>((a + b - 1) / b);
}

void PutDirectoryEntry(std::string& d, const std::u16string& name, uint8_t type, uint32_t child,
                       uint32_t start, uint64_t size) {
    std::string e;
    for (char16_t c : name)
        PutU16(e, c);
    e.resize(64, '\0');
    PutU16(e, name.empty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
    PutU8(e, type);
    PutU8(e, type == 0 ? 0 : 1); // black node (a one-entry tree)
    PutU32(e, kNoStream);        // left sibling
    PutU32(e, kNoStream);        // right sibling
    PutU32(e, child);
    e.resize(116, '\0'); // class id, state bits, times
    PutU32(e, start);
    PutU32(e, static_cast<uint32_t>(size));
    PutU32(e, static_cast<uint32_t>(size >> 32));
    d.append(e);
}
} // namespace

bool WriteCompoundFile(OutputFile& out, const std::u16string& streamName, uint64_t streamSize,
                       const std::function<bool(OutputFile&)>& streamWriter) {
    if (streamSize > kMaxCompoundStream) return false;
    const uint64_t storedSize = streamSize < kMiniStreamCutoff ? kMiniStreamCutoff : streamSize;
    const uint32_t streamSectors = DivideUp(storedSize, kSectorSize);
    const uint32_t directorySectors = 1;
    uint32_t fatSectors = 0, difatSectors = 0;
    for (;;) {
        uint32_t total = streamSectors + directorySectors + fatSectors + difatSectors;
        uint32_t fat = DivideUp(total, kEntriesPerSector);
        uint32_t difat = fat > kHeaderDifatEntries
                             ? DivideUp(fat - kHeaderDifatEntries, kEntriesPerSector - 1)
                             : 0;
        if (fat == fatSectors && difat == difatSectors) break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const uint32_t directoryStart = streamSectors;
    const uint32_t fatStart = directoryStart + directorySectors;
    const uint32_t difatStart = fatStart + fatSectors;

    std::string h;
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    h.append(reinterpret_cast<const char*>(signature), 8);
    h.resize(24, '\0'); // class id
    PutU16(h, 0x003E);  // minor version
    PutU16(h, 0x0003);  // major version 3
    PutU16(h, 0xFFFE);  // little-endian
    PutU16(h, 9);       // sector shift: 512
    PutU16(h, 6);       // mini sector shift: 64
    h.resize(40, '\0');
    PutU32(h, 0); // directory sectors (always 0 in version 3)
    PutU32(h, fatSectors);
    PutU32(h, directoryStart);
    PutU32(h, 0); // transaction signature
    PutU32(h, kMiniStreamCutoff);
    PutU32(h, kEndOfChain); // no mini FAT
    PutU32(h, 0);
    PutU32(h, difatSectors ? difatStart : kEndOfChain);
    PutU32(h, difatSectors);
    for (uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        PutU32(h, i < fatSectors ? fatStart + i : kFreeSect);
    out.Write(h);

    if (!streamWriter(out)) return false;
    out.WriteZeros(static_cast<uint64_t>(streamSectors) * kSectorSize - streamSize);

    std::string d;
    PutDirectoryEntry(d, u"Root Entry", 5, 1, kEndOfChain, 0);
    PutDirectoryEntry(d, streamName, 2, kNoStream, 0, storedSize);
    PutDirectoryEntry(d, u"", 0, kNoStream, 0, 0);
    PutDirectoryEntry(d, u"", 0, kNoStream, 0, 0);
    out.Write(d);

    for (uint32_t sector = 0; sector < fatSectors * kEntriesPerSector; ++sector) {
        uint32_t v = kFreeSect;
        if (sector + 1 < streamSectors)
            v = sector + 1;
        else if (sector + 1 == streamSectors || sector == directoryStart)
            v = kEndOfChain;
        else if (sector >= fatStart && sector < difatStart)
            v = kFatSect;
        else if (sector >= difatStart && sector < difatStart + difatSectors)
            v = kDifSect;
        out.WriteU32(v);
    }

    uint32_t listed = kHeaderDifatEntries;
    for (uint32_t i = 0; i < difatSectors; ++i) {
        for (uint32_t j = 0; j < kEntriesPerSector - 1; ++j, ++listed)
            out.WriteU32(listed < fatSectors ? fatStart + listed : kFreeSect);
        out.WriteU32(i + 1 < difatSectors ? difatStart + i + 1 : kEndOfChain);
    }
    return !out.Failed();
}

} // namespace sheetcvt
