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

namespace {
// Where the parts after the stream lie, in sectors.
struct CompoundLayout {
    uint64_t storedSize = 0;
    uint32_t streamSectors = 0, fatSectors = 0, difatSectors = 0;
    uint32_t directoryStart = 0, fatStart = 0, difatStart = 0;
};

CompoundLayout LayoutFor(uint64_t streamSize) {
    CompoundLayout l;
    l.storedSize = streamSize < kMiniStreamCutoff ? kMiniStreamCutoff : streamSize;
    l.streamSectors = DivideUp(l.storedSize, kSectorSize);
    const uint32_t directorySectors = 1;
    for (;;) {
        uint32_t total = l.streamSectors + directorySectors + l.fatSectors + l.difatSectors;
        uint32_t fat = DivideUp(total, kEntriesPerSector);
        uint32_t difat = fat > kHeaderDifatEntries
                             ? DivideUp(fat - kHeaderDifatEntries, kEntriesPerSector - 1)
                             : 0;
        if (fat == l.fatSectors && difat == l.difatSectors) break;
        l.fatSectors = fat;
        l.difatSectors = difat;
    }
    l.directoryStart = l.streamSectors;
    l.fatStart = l.directoryStart + directorySectors;
    l.difatStart = l.fatStart + l.fatSectors;
    return l;
}
} // namespace

std::string CompoundHeader(uint64_t streamSize) {
    const CompoundLayout l = LayoutFor(streamSize);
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
    PutU32(h, l.fatSectors);
    PutU32(h, l.directoryStart);
    PutU32(h, 0); // transaction signature
    PutU32(h, kMiniStreamCutoff);
    PutU32(h, kEndOfChain); // no mini FAT
    PutU32(h, 0);
    PutU32(h, l.difatSectors ? l.difatStart : kEndOfChain);
    PutU32(h, l.difatSectors);
    for (uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        PutU32(h, i < l.fatSectors ? l.fatStart + i : kFreeSect);
    return h;
}

bool WriteCompoundTail(OutputFile& out, const std::u16string& streamName, uint64_t streamSize) {
    if (streamSize > kMaxCompoundStream) return false;
    const CompoundLayout l = LayoutFor(streamSize);
    out.WriteZeros(static_cast<uint64_t>(l.streamSectors) * kSectorSize - streamSize);

    std::string d;
    PutDirectoryEntry(d, u"Root Entry", 5, 1, kEndOfChain, 0);
    PutDirectoryEntry(d, streamName, 2, kNoStream, 0, l.storedSize);
    PutDirectoryEntry(d, u"", 0, kNoStream, 0, 0);
    PutDirectoryEntry(d, u"", 0, kNoStream, 0, 0);
    out.Write(d);

    // The FAT and DIFAT sectors, built in one piece.
    std::string t;
    t.reserve((static_cast<size_t>(l.fatSectors) + l.difatSectors) * kSectorSize);
    for (uint32_t sector = 0; sector < l.fatSectors * kEntriesPerSector; ++sector) {
        uint32_t v = kFreeSect;
        if (sector + 1 < l.streamSectors)
            v = sector + 1;
        else if (sector + 1 == l.streamSectors || sector == l.directoryStart)
            v = kEndOfChain;
        else if (sector >= l.fatStart && sector < l.difatStart)
            v = kFatSect;
        else if (sector >= l.difatStart && sector < l.difatStart + l.difatSectors)
            v = kDifSect;
        PutU32(t, v);
    }
    uint32_t listed = kHeaderDifatEntries;
    for (uint32_t i = 0; i < l.difatSectors; ++i) {
        for (uint32_t j = 0; j < kEntriesPerSector - 1; ++j, ++listed)
            PutU32(t, listed < l.fatSectors ? l.fatStart + listed : kFreeSect);
        PutU32(t, i + 1 < l.difatSectors ? l.difatStart + i + 1 : kEndOfChain);
    }
    out.Write(t);
    return !out.Failed();
}

bool WriteCompoundFile(OutputFile& out, const std::u16string& streamName, uint64_t streamSize,
                       const std::function<bool(OutputFile&)>& streamWriter) {
    if (streamSize > kMaxCompoundStream) return false;
    out.Write(CompoundHeader(streamSize));
    if (!streamWriter(out)) return false;
    return WriteCompoundTail(out, streamName, streamSize);
}

} // namespace sheetcvt
