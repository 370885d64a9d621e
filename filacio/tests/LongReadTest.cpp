// Ring reads long enough to be read in pieces at once and to store their
// output past the cache: the same values, results and file position as
// short reads, in both byte orders.
#include "TestFiles.h"

#include "platform/Files.h"

#include <cstdint>

using namespace filacio_test;
using kqfixture::Order;

namespace {

constexpr int kChannels = 16;
constexpr int kScans = 140000; // 11 MB of 80-byte records
constexpr int kOldest = 40000; // storage positions 40000.. hold scans 0..99999

SHORT Value(int scan, int channel) {
    return static_cast<SHORT>((scan * (channel + 1)) % 20000 - 10000);
}

USHORT Status(int scan, int channel) {
    return static_cast<USHORT>((scan + channel) & 0xFF);
}

// Writes a full ring of 16 int16 channels with both time stamps through the
// library's writer, wrapped at kOldest: storage position p holds scan
// (p - kOldest) mod kScans. The last `cut` bytes are left out.
std::string WriteLongRing(const TempFolder& dir, Order order, std::uintmax_t cut = 0) {
    constexpr int kRecord = 16 + 4 * kChannels;
    const kqfixture::File f = kqfixture::PlainChannelFile(order, kChannels);
    auto image = kqfixture::BuildHeader(f, kqfixture::HostOrder());

    std::vector<uint8_t> data(static_cast<std::size_t>(kScans) * kRecord);
    for (int p = 0; p < kScans; ++p) {
        const int k = (p - kOldest + kScans) % kScans;
        const std::size_t r = static_cast<std::size_t>(p) * kRecord;
        kqfixture::PutI64(data, r, 1000LL * k + 7, order);
        kqfixture::PutI32(data, r + 8, k / 100, order);
        kqfixture::PutI32(data, r + 12, k % 100 * 10, order);
        for (int c = 0; c < kChannels; ++c) {
            kqfixture::PutI16(data, r + 16 + 4 * c, static_cast<int16_t>(Status(k, c)), order);
            kqfixture::PutI16(data, r + 18 + 4 * c, Value(k, c), order);
        }
    }
    const std::string path = dir.file("long.kqd");
    CFilacio w;
    DWORD error = 0;
    const LONG fifoSize = 4 + 72 + static_cast<LONG>(data.size());
    KQFileUnitHeaderR0100 uh{24, 0, 1, 0, 1};
    KQFileFifoHeaderR0102 fh{};
    fh.size = 72;
    fh.flags = 0x31;
    fh.interval = 10;
    fh.firstScan = 0;
    fh.lastScan = kScans - 1;
    fh.recordFactor = 1;
    fh.bytesPerScan = kRecord;
    fh.oldest = kOldest;
    EXPECT_EQ(w.OpenForWrite(path.c_str(), &error), 0);
    EXPECT_EQ(w.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()), &error),
              0);
    EXPECT_EQ(w.EditWriteKqFileUnitDataSizeHeader(4 + 24 + fifoSize, &uh, &error), 0);
    EXPECT_EQ(w.EditWriteKqFileFifoDataSizeHeader(fifoSize, &fh, &error), 0);
    EXPECT_EQ(w.EditWriteKqFileFifoChannelData(static_cast<LONG>(data.size()), 1,
                                               reinterpret_cast<char*>(data.data()), &error),
              0);
    w.close();
    if (cut) std::filesystem::resize_file(path, std::filesystem::file_size(path) - cut);
    return path;
}

// The columns of a multi-channel read, each starting at its own phase of a
// 16-byte boundary.
struct Columns {
    std::vector<std::vector<char>> storage;
    std::vector<KQDllChReadBuffer> buffers;
    std::vector<char*> start;
    explicit Columns(int count) {
        for (int c = 0; c < kChannels; ++c) {
            storage.emplace_back(4 * count + 64, 0x5A);
            auto at =
                (reinterpret_cast<std::uintptr_t>(storage[c].data()) + 15) & ~std::uintptr_t{15};
            start.push_back(reinterpret_cast<char*>(at) + 4 * (c / 4));
            buffers.push_back({0, 4, start[c], 0});
        }
    }
    // Scans first..first+count-1 arrived in every column.
    void expectScans(int first, int count) const {
        for (int c = 0; c < kChannels; ++c) {
            int wrong = 0;
            for (int k = 0; k < count; ++k) {
                USHORT status;
                SHORT value;
                std::memcpy(&status, start[c] + 4 * k, 2);
                std::memcpy(&value, start[c] + 4 * k + 2, 2);
                wrong += status != Status(first + k, c) || value != Value(first + k, c);
            }
            EXPECT_EQ(wrong, 0) << "channel " << c;
        }
    }
};

class PositionedReads : public CFilacio {
public:
    using CFilacio::ReadScanData;
};

} // namespace

TEST(FilacioLongRead, WrappedRingReadWholeInBothByteOrders) {
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        TempFolder dir;
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(WriteLongRing(dir, order).c_str()), 0);

        Columns columns(kScans);
        ASSERT_EQ(file.GetKqFileFifoData(0, 0, 0, kScans, kChannels, columns.buffers.data()), 0);
        columns.expectScans(0, kScans);
        for (int c = 0; c < kChannels; ++c) {
            EXPECT_EQ(columns.buffers[c].next, columns.start[c] + 4 * kScans);
            EXPECT_EQ(columns.start[c][4 * kScans], 0x5A);
        }

        // Time stamps and one channel in the same pass, from the wrapped part on.
        const int start = 3, count = kScans - start;
        std::vector<LONGLONG> pc(count + 1, -42);
        std::vector<KQTime> kq(count + 1, KQTime{-42, -42});
        std::vector<char> samples(4 * count + 4, 0x5A);
        ASSERT_EQ(
            file.GetKqFileFifoData(0, 0, 9, pc.data(), kq.data(), samples.data(), count, 4, start),
            0);
        int wrong = 0;
        for (int k = 0; k < count; ++k) {
            const int scan = start + k;
            SHORT value;
            std::memcpy(&value, samples.data() + 4 * k + 2, 2);
            wrong += pc[k] != 1000LL * scan + 7 || kq[k].seconds != scan / 100 ||
                     kq[k].milliseconds != scan % 100 * 10 || value != Value(scan, 9);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(pc[count], -42);
        EXPECT_EQ(kq[count].seconds, -42);
        EXPECT_EQ(samples[4 * count], 0x5A);
    }
}

TEST(FilacioLongRead, PositionAfterALongReadIsWhereASinglePassLeavesIt) {
    TempFolder dir;
    PositionedReads file;
    ASSERT_EQ(file.openReadFileInfo(WriteLongRing(dir, Order::Little).c_str()), 0);
    // Scans 0..99989 lie at the end of the storage; the next record holds 99990.
    const int count = 99990;
    std::vector<LONGLONG> pc(count);
    ASSERT_EQ(file.GetKqFileFifoData(0, 0, 0, pc.data(), nullptr, nullptr, count, 4, 0), 0);
    EXPECT_EQ(pc[count - 1], 1000LL * (count - 1) + 7);
    LONGLONG next = 0;
    KQTime time{};
    EXPECT_EQ(file.ReadScanData(0x30, &next, &time, 1, nullptr, 0, 16 + 4 * kChannels, 0), 0);
    EXPECT_EQ(next, 1000LL * count + 7);
    EXPECT_EQ(time.seconds, count / 100);
}

// The last record cut off whole, and a quarter of the one before: opened
// so, the ring offers the scans stored whole (0..99997, from the end of the
// storage); cut while it is open, a read delivers the records before the cut
// and closes the file.
TEST(FilacioLongRead, CutFileOffersTheRecordsBeforeTheCut) {
    TempFolder dir;
    const int arrived = kScans - kOldest - 2;
    {
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(WriteLongRing(dir, Order::Big, 100).c_str()), 0);
        EXPECT_TRUE(file.EndsEarly());
        KQFileFifoHeaderR0102 h{};
        ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &h), 0);
        EXPECT_EQ(h.lastScan - h.firstScan + 1, arrived);
        Columns columns(kScans);
        EXPECT_EQ(file.GetKqFileFifoData(0, 0, 0, arrived, kChannels, columns.buffers.data()), 0);
        columns.expectScans(0, arrived);
        EXPECT_EQ(file.GetKqFileFifoData(0, 0, 0, arrived + 1, kChannels, columns.buffers.data()),
                  -1);
    }
    const std::string path = WriteLongRing(dir, Order::Big);
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0);
    EXPECT_FALSE(file.EndsEarly());
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 100);
    Columns columns(kScans);
    EXPECT_EQ(file.GetKqFileFifoData(0, 0, 0, kScans, kChannels, columns.buffers.data()), 2);
    columns.expectScans(0, arrived);
    for (int c = 0; c < kChannels; ++c)
        EXPECT_EQ(columns.buffers[c].next, columns.start[c] + 4 * arrived) << "channel " << c;
    LONGLONG pc = 0;
    EXPECT_EQ(file.GetKqFileFifoData(0, 0, 0, &pc, nullptr, nullptr, 1, 4, 0), 2)
        << "the file was closed";
}

TEST(FilacioLongRead, FailingReadCallDeliversNothing) {
    TempFolder dir;
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(WriteLongRing(dir, Order::Little).c_str()), 0);
    Columns columns(kScans);
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "ReadFile" ? static_cast<DWORD>(ERROR_READ_FAULT) : 0;
    });
    const int rc = file.GetKqFileFifoData(0, 0, 0, kScans, kChannels, columns.buffers.data());
    kq::SetFileFaultHook(nullptr);
    EXPECT_EQ(rc, 2);
    for (int c = 0; c < kChannels; ++c) {
        EXPECT_EQ(columns.buffers[c].next, columns.start[c]);
        EXPECT_EQ(columns.start[c][0], 0x5A);
    }
}
