/*
 * Wraps a single stream in a compound file of 512-byte sectors: header, stream, directory, FAT
 * and, for large streams, DIFAT sectors. LayoutFor derives every position from the stream's size
 * alone, so CompoundHeader and WriteCompoundTail agree as long as both get the same size.
 * WriteCompoundFile runs header, stream and tail in file order when the size is known beforehand.
 * A caller that learns the size late can leave room for the header, write the stream and the tail,
 * and patch the header in.
 */
#include "CompoundFile.h"

#include <cstring>
#include <vector>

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

// Rounds up: 513 bytes need 2 sectors of 512.
uint32_t DivideUp(uint64_t a, uint64_t b) {
    return static_cast<uint32_t>((a + b - 1) / b);
}

constexpr size_t kDirectoryEntryBytes = 128;

// One directory entry at p (kDirectoryEntryBytes, zeroed by the caller).
void StoreDirectoryEntry(char* p, const std::u16string& name, uint8_t type, uint32_t child,
                         uint32_t start, uint64_t size) {
    char* at = p;
    for (char16_t c : name)
        at = StoreU16(at, c);
    at = p + 64;
    // The length is in bytes and counts the terminating zero: "Root Entry" has 10 characters, so
    // (10 + 1) * 2 = 22. The name field is 64 bytes, which leaves room for 31 characters.
    at = StoreU16(at, name.empty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
    at = StoreU8(at, type);
    at = StoreU8(at, type == 0 ? 0 : 1); // black node (a one-entry tree)
    at = StoreU32(at, kNoStream);        // left sibling
    at = StoreU32(at, kNoStream);        // right sibling
    StoreU32(at, child);
    at = p + 116; // after the class id, state bits and times
    at = StoreU32(at, start);
    at = StoreU32(at, static_cast<uint32_t>(size));
    StoreU32(at, static_cast<uint32_t>(size >> 32));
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
    // Streams below the cutoff would belong in the mini stream, which this file does not have, so
    // a short stream is stored as 4096 bytes.
    l.storedSize = streamSize < kMiniStreamCutoff ? kMiniStreamCutoff : streamSize;
    l.streamSectors = DivideUp(l.storedSize, kSectorSize);
    const uint32_t directorySectors = 1;
    // The FAT also has entries for its own and the DIFAT's sectors, so the counts are repeated
    // until they settle. 127 stream sectors and the directory make 128, which asks for 1 FAT
    // sector; that makes 129 and asks for 2; 130 still needs 2.
    for (;;) {
        uint32_t total = l.streamSectors + directorySectors + l.fatSectors + l.difatSectors;
        uint32_t fat = DivideUp(total, kEntriesPerSector);
        // The header lists the first 109 FAT sectors. Each DIFAT sector lists 127 more, its last
        // entry being the link to the next, so 110 FAT sectors need one DIFAT sector.
        uint32_t difat = fat > kHeaderDifatEntries
                             ? DivideUp(fat - kHeaderDifatEntries, kEntriesPerSector - 1)
                             : 0;
        if (fat == l.fatSectors && difat == l.difatSectors) break;
        l.fatSectors = fat;
        l.difatSectors = difat;
    }
    // Sector numbers leave out the header: sector 0, where the stream starts, lies at byte 512.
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
    // The 109 entries follow 76 bytes of fields and fill the sector exactly: 76 + 109 * 4 = 512.
    for (uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        PutU32(h, i < l.fatSectors ? l.fatStart + i : kFreeSect);
    return h;
}

// Expects the output to stand right after the stream's streamSize bytes, since the padding is
// worked out from that number and not from the position.
bool WriteCompoundTail(OutputFile& out, const std::u16string& streamName, uint64_t streamSize) {
    if (streamSize > kMaxCompoundStream) return false;
    const CompoundLayout l = LayoutFor(streamSize);
    // 5000 bytes take 10 sectors and get 120 zeros; 1000 bytes are stored as 4096 and get 3096.
    out.WriteZeros(static_cast<uint64_t>(l.streamSectors) * kSectorSize - streamSize);

    // Four entries of 128 bytes fill the one directory sector; the root's child is entry 1, the
    // stream.
    char directory[4 * kDirectoryEntryBytes] = {};
    StoreDirectoryEntry(directory, u"Root Entry", 5, 1, kEndOfChain, 0);
    StoreDirectoryEntry(directory + kDirectoryEntryBytes, streamName, 2, kNoStream, 0,
                        l.storedSize);
    StoreDirectoryEntry(directory + 2 * kDirectoryEntryBytes, u"", 0, kNoStream, 0, 0);
    StoreDirectoryEntry(directory + 3 * kDirectoryEntryBytes, u"", 0, kNoStream, 0, 0);
    out.Write(directory, sizeof directory);

    // The FAT sectors, then the DIFAT sectors, as one table of entries.
    const size_t fatEntries = static_cast<size_t>(l.fatSectors) * kEntriesPerSector;
    // Entries not set below stay marked free, including those past the file's last sector.
    std::vector<uint32_t> table(
        fatEntries + static_cast<size_t>(l.difatSectors) * kEntriesPerSector, kFreeSect);
    for (uint32_t sector = 0; sector + 1 < l.streamSectors; ++sector)
        table[sector] = sector + 1;
    if (l.streamSectors > 0) table[l.streamSectors - 1] = kEndOfChain;
    table[l.directoryStart] = kEndOfChain;
    for (uint32_t i = 0; i < l.fatSectors; ++i)
        table[l.fatStart + i] = kFatSect;
    for (uint32_t i = 0; i < l.difatSectors; ++i)
        table[l.difatStart + i] = kDifSect;
    // Runs on across the DIFAT sectors, starting after the 109 FAT sectors the header lists.
    uint32_t listed = kHeaderDifatEntries;
    for (uint32_t i = 0; i < l.difatSectors; ++i) {
        uint32_t* difat = table.data() + fatEntries + static_cast<size_t>(i) * kEntriesPerSector;
        for (uint32_t j = 0; j < kEntriesPerSector - 1; ++j, ++listed)
            difat[j] = listed < l.fatSectors ? l.fatStart + listed : kFreeSect;
        difat[kEntriesPerSector - 1] = i + 1 < l.difatSectors ? l.difatStart + i + 1 : kEndOfChain;
    }
    out.Write(table.data(), table.size() * sizeof(uint32_t));
    return !out.Failed();
}

// streamWriter must write exactly streamSize bytes, as the header is already out when it runs. If
// it returns false, no tail is written.
bool WriteCompoundFile(OutputFile& out, const std::u16string& streamName, uint64_t streamSize,
                       const std::function<bool(OutputFile&)>& streamWriter) {
    if (streamSize > kMaxCompoundStream) return false;
    out.Write(CompoundHeader(streamSize));
    if (!streamWriter(out)) return false;
    return WriteCompoundTail(out, streamName, streamSize);
}

} // namespace sheetcvt
