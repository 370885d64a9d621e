/*
 * Turns a fixture description into a sequence of writer calls: the file header, then for each unit
 * its size and header, and for each FIFO its size, header and data. Sizes precede the data they
 * cover, so they come from the same helpers that lay out the fixture in memory. The first call
 * that fails ends the run and its result is returned. Numbers are handed over in host order,
 * except for ring records.
 */
#include "FixtureWriter.h"

#include "Filacio.h"

#include <cstring>

namespace kqfixture {

int WriteThroughFilacio(const File& f, const std::string& path, DWORD* error) {
    CFilacio writer;
    if (int rc = writer.OpenForWrite(path.c_str(), error)) return rc;

    // Host order, because the image is passed on as a struct whose fields are read as native
    // numbers.
    std::vector<uint8_t> image = BuildHeader(f, HostOrder());
    if (int rc =
            writer.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()), error))
        return rc;

    for (int u = 0; u < static_cast<int>(f.units.size()); ++u) {
        const Unit& unit = f.units[u];
        // 24 is the size of this header: 4 + 4 + 8 + 4 + 4 bytes.
        KQFileUnitHeaderR0100 uh{24, unit.word, unit.identity, unit.word16,
                                 static_cast<LONG>(unit.fifos.size())};
        // The unit's size includes the FIFOs still to come, so it is computed from the description
        // beforehand.
        if (int rc = writer.EditWriteKqFileUnitDataSizeHeader(UnitSize(f, u), &uh, error))
            return rc;
        for (int k = 0; k < static_cast<int>(unit.fifos.size()); ++k) {
            const Fifo& fi = unit.fifos[k];
            const LONG n = static_cast<LONG>(fi.scans.size());
            KQFileFifoHeaderR0102 fh{};
            fh.size = 72;
            fh.flags = (fi.ring ? 0x01 : 0) | (fi.pcTimes ? 0x10 : 0) | (fi.kqTimes ? 0x20 : 0) |
                       fi.moreFlags;
            fh.word8 = fi.word8;
            fh.interval = fi.interval;
            // An empty FIFO has -1 for both scan numbers. Five scans from number 40 give 40 and
            // 44.
            fh.firstScan = n ? fi.firstScan : -1;
            fh.lastScan = n ? fi.firstScan + n - 1 : -1;
            fh.firstTime = KQTime{fi.firstTime[0], fi.firstTime[1]};
            fh.lastTime = KQTime{fi.lastTime[0], fi.lastTime[1]};
            fh.recordFactor = fi.recordFactor;
            fh.word52 = fi.word52;
            fh.bytesPerScan = BytesPerScan(f, u, k);
            fh.word60 = fi.word60;
            fh.oldest = fi.oldest;
            fh.word68 = fi.word68;
            if (int rc = writer.EditWriteKqFileFifoDataSizeHeader(FifoSize(f, u, k), &fh, error))
                return rc;

            if (fi.ring) {
                // The writer has no ring call: the records go out as bytes
                // already in the file's order.
                std::vector<uint8_t> ring = FifoData(f, u, k, f.order);
                // Passed as single bytes, an item size of 1, since the records are already ordered
                // and must not be converted again.
                if (int rc = writer.EditWriteKqFileFifoChannelData(
                        static_cast<LONG>(ring.size()), 1, reinterpret_cast<char*>(ring.data()),
                        error))
                    return rc;
                continue;
            }
            std::vector<LONGLONG> pcs;
            std::vector<KQTime> kqs;
            for (const Scan& s : fi.scans) {
                pcs.push_back(s.pcTime);
                kqs.push_back(KQTime{s.seconds, s.milliseconds});
            }
            // A kind of time the FIFO lacks is passed as null; with neither kind the call is left
            // out.
            if (fi.pcTimes || fi.kqTimes) {
                if (int rc = writer.EditWriteKqFileFifoPCKQTimeData(
                        n, fi.pcTimes ? pcs.data() : nullptr, fi.kqTimes ? kqs.data() : nullptr,
                        error))
                    return rc;
            }
            const auto channels = FifoChannels(f, u, k);
            for (std::size_t c = 0; c < channels.size(); ++c) {
                // The low byte of the type is the value's size and 2 bytes of status precede it:
                // type 0x0104 gives 6 bytes per sample.
                const int size = (channels[c]->type & 0xFF) + 2;
                std::vector<char> column(static_cast<std::size_t>(n) * size);
                for (LONG i = 0; i < n; ++i) {
                    const Sample s =
                        c < fi.scans[i].samples.size() ? fi.scans[i].samples[c] : Sample{};
                    char* p = column.data() + static_cast<std::size_t>(i) * size;
                    const SHORT status = static_cast<SHORT>(s.status);
                    // Copied bytewise, because with 6 bytes per sample the values start at 2, 8,
                    // 14 and so are not all aligned for a 4-byte store.
                    std::memcpy(p, &status, 2);
                    if (size == 4) {
                        const SHORT v = static_cast<SHORT>(s.value);
                        std::memcpy(p + 2, &v, 2);
                    } else {
                        std::memcpy(p + 2, &s.value, 4);
                    }
                }
                if (int rc = writer.EditWriteKqFileFifoChannelData(n, size, column.data(), error))
                    return rc;
            }
        }
    }
    return 0;
}

} // namespace kqfixture
