// The writer: files written front to back in either byte order read back
// equal to what was handed to it, and failures carry the system error.
#include "FixtureWriter.h"
#include "TestFiles.h"

#include "platform/Errors.h"
#include "platform/Files.h"

using namespace filacio_test;
using kqfixture::Order;

// Comparing bytes and reading back are separate checks: the first pins the exact layout on disk,
// the second shows that the reader takes the file the writer made.
TEST(FilacioWriter, WrittenFilesEqualTheBuilderBytesAndReadBack) {
    for (auto make : {kqfixture::SampleRingFile, kqfixture::SampleTwoUnitFile}) {
        for (Order order : kOrders) {
            SCOPED_TRACE(OrderName(order));
            TempFolder dir;
            const auto d = make(order);
            const std::string path = dir.file("w.kqd");
            // A value no success would leave, so the check for 0 proves that the writer set it.
            DWORD error = 99;
            ASSERT_EQ(kqfixture::WriteThroughFilacio(d, path, &error), 0);
            EXPECT_EQ(error, 0u);
            EXPECT_EQ(kqfixture::LoadBytes(path), kqfixture::Build(d));
            CFilacio file;
            ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0);
            ExpectMatches(file, d);
        }
    }
}

TEST(FilacioWriter, BigEndianHeaderImageIsLeftConverted) {
    TempFolder dir;
    const auto d = kqfixture::SampleTwoUnitFile(Order::Big);
    // The image is handed over in the host's order although the file is big-endian; the writer
    // does the conversion.
    auto image = kqfixture::BuildHeader(d, kqfixture::HostOrder());
    CFilacio writer;
    DWORD error = 0;
    ASSERT_EQ(writer.OpenForWrite(dir.file("h.kqd").c_str(), &error), 0);
    ASSERT_EQ(
        writer.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()), &error),
        0);
    // The header is converted in the caller's own buffer, so after the call the image can't be
    // used as host-order data.
    EXPECT_EQ(image, kqfixture::BuildHeader(d, Order::Big));

    // Caller's unit header and columns stay as they were.
    KQFileUnitHeaderR0100 uh{24, 1, 2, 3, 0};
    LONGLONG pcs[2] = {0x0102030405060708LL, 9};
    char samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The 28 bytes are a 4-byte size followed by the 24-byte unit header. These calls name no byte
    // order, so the header must be written first to settle it.
    ASSERT_EQ(writer.EditWriteKqFileUnitDataSizeHeader(28, &uh, &error), 0);
    // A null column is skipped: only the two PC times, 16 bytes, go out.
    ASSERT_EQ(writer.EditWriteKqFileFifoPCKQTimeData(2, pcs, nullptr, &error), 0);
    ASSERT_EQ(writer.EditWriteKqFileFifoChannelData(2, 4, samples, &error), 0);
    EXPECT_EQ(uh.identity, 2);
    EXPECT_EQ(pcs[0], 0x0102030405060708LL);
    EXPECT_EQ(samples[0], 1);
    // Closed before loading, so that the bytes are complete on disk.
    writer.close();
    const auto bytes = kqfixture::LoadBytes(dir.file("h.kqd"));
    ASSERT_EQ(bytes.size(), image.size() + 28 + 16 + 8);
    // Offset of the first PC time, behind the header image and the 28 bytes of the unit; the
    // samples follow 16 bytes later.
    const std::size_t at = image.size() + 28;
    EXPECT_EQ(bytes[at], 0x01); // most significant byte first
    EXPECT_EQ(bytes[at + 7], 0x08);
    EXPECT_EQ(bytes[at + 16], 2); // int16 status reversed
    EXPECT_EQ(bytes[at + 17], 1);
}

// A column is empty when its pointer is null, whatever the count, or when its count is 0, whatever
// the pointer. Both return 0 and add no bytes.
TEST(FilacioWriter, EmptyColumnsWriteNothing) {
    TempFolder dir;
    CFilacio writer;
    // Preset to a nonzero value to show that a successful open clears it.
    DWORD error = 7;
    ASSERT_EQ(writer.OpenForWrite(dir.file("e.kqd").c_str(), &error), 0);
    EXPECT_EQ(error, 0u);
    LONGLONG pc = 1;
    char sample[4] = {};
    EXPECT_EQ(writer.EditWriteKqFileFifoPCKQTimeData(5, nullptr, nullptr, &error), 0);
    EXPECT_EQ(writer.EditWriteKqFileFifoPCKQTimeData(0, &pc, nullptr, &error), 0);
    EXPECT_EQ(writer.EditWriteKqFileFifoChannelData(0, 4, sample, &error), 0);
    writer.close();
    EXPECT_TRUE(kqfixture::LoadBytes(dir.file("e.kqd")).empty());
}

// The return code tells the stage that failed, 1 for opening and 5 for writing, while the system's
// reason comes back through the error pointer.
TEST(FilacioWriter, FailuresReportTheSystemError) {
    TempFolder dir;
    CFilacio missing;
    DWORD error = 0;
    EXPECT_EQ(missing.OpenForWrite(dir.file("no/such/folder/x.kqd").c_str(), &error), 1);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // A disk that fills up under the writer.
    auto image =
        kqfixture::BuildHeader(kqfixture::SampleRingFile(Order::Little), kqfixture::HostOrder());
    CFilacio full;
    ASSERT_EQ(full.OpenForWrite(dir.file("full.kqd").c_str(), &error), 0);
    // Returning 0 lets a call go through, so only WriteFile fails here.
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "WriteFile" ? static_cast<DWORD>(ERROR_DISK_FULL) : 0;
    });
    const int rc =
        full.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()), &error);
    // The hook is shared by the whole process; left in place it would also fail the writes of
    // later tests.
    kq::SetFileFaultHook(nullptr);
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));

    // An image that does not walk is refused before anything is written.
    CFilacio writer;
    // The successful open also resets the error left by the full disk, so the nonzero check at the
    // end can't pass on an old value.
    ASSERT_EQ(writer.OpenForWrite(dir.file("bad.kqd").c_str(), &error), 0);
    kqfixture::PutI32(image, 100, 1 << 20, kqfixture::HostOrder()); // comment past the header
    EXPECT_EQ(
        writer.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()), &error),
        5);
    EXPECT_NE(error, 0u);
}

// On Linux every write to /dev/full fails for lack of space, which tests the mapping of a real
// system error without the fault hook.
TEST(FilacioWriter, FullDeviceGivesWriteErrorDiskFull) {
    CFilacio full;
    DWORD error = 0;
    if (full.OpenForWrite("/dev/full", &error) != 0)
        GTEST_SKIP() << "the file layer cannot create /dev/full anew (error " << error << ")";
    auto image =
        kqfixture::BuildHeader(kqfixture::SampleRingFile(Order::Little), kqfixture::HostOrder());
    EXPECT_EQ(
        full.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()), &error), 5);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
    KQFileFifoHeaderR0102 fh{};
    // Cleared so that the second call has to report the error itself.
    error = 0;
    EXPECT_EQ(full.EditWriteKqFileFifoDataSizeHeader(76, &fh, &error), 5);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
}

// The size and the unit header go out as two writes. The second is tried even when the first
// fails, and its success doesn't hide the first one's error.
TEST(FilacioWriter, FailedFirstPartDoesNotStopTheSecond) {
    TempFolder dir;
    CFilacio writer;
    DWORD error = 0;
    ASSERT_EQ(writer.OpenForWrite(dir.file("p.kqd").c_str(), &error), 0);
    int writes = 0;
    kq::SetFileFaultHook([&](const char* call, const char*) -> DWORD {
        if (std::string(call) != "WriteFile") return 0;
        // Only the first WriteFile call, the one for the 4-byte size, fails.
        return ++writes == 1 ? static_cast<DWORD>(ERROR_WRITE_FAULT) : 0;
    });
    KQFileUnitHeaderR0100 uh{24, 0, 5, 0, 0};
    const int rc = writer.EditWriteKqFileUnitDataSizeHeader(28, &uh, &error);
    kq::SetFileFaultHook(nullptr);
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_WRITE_FAULT));
    writer.close();
    // Of the 28 bytes, the 4 of the size are missing and 24 remain.
    EXPECT_EQ(kqfixture::LoadBytes(dir.file("p.kqd")).size(), 24u) << "the unit header was written";
}
