// The writer: a data file front to back, header first, then per unit its size
// and header, per FIFO its size, header, time columns and channel columns.
// Everything after the header is written in the header's byte order.
#include "Filacio.h"

#include "ByteOrder.h"
#include "HeaderLayout.h"

#include "platform/Errors.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>

using namespace filacio;

namespace {
// Upper bound on the bytes converted per step. Only whole elements go into a step, so 6-byte
// samples travel 10922 at a time, 65532 bytes.
constexpr long long kPieceBytes = 64 * 1024;
} // namespace

// An existing file at the path is emptied, since CREATE_ALWAYS truncates it. The byte order is not
// chosen here; it comes from the file header written next.
int CFilacio::OpenForWrite(const char* path, DWORD* error) {
    DWORD ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    // Comes before the path check, so a refused path still ends the earlier file.
    if (m_file) close();
    // The length must stay below MAX_PATH to leave room for the terminating null that strcpy adds.
    // A null path reports the same error as one too long.
    if (!path || std::strlen(path) >= MAX_PATH) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return FILE_ACCESS_OPEN;
    }
    std::strcpy(m_path, path);
    HANDLE h = ::CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) {
        *error = ::GetLastError();
        return FILE_ACCESS_OPEN;
    }
    m_file = h;
    return 0;
}

// Writes to a handle the caller opened, starting wherever that handle is positioned. m_path keeps
// its earlier content.
int CFilacio::OpenForWrite(HANDLE file, DWORD* error) {
    DWORD ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    if (m_file) close();
    if (file == INVALID_HANDLE_VALUE || file == nullptr) {
        *error = ERROR_INVALID_HANDLE;
        return FILE_ACCESS_OPEN;
    }
    m_file = file;
    return 0;
}

// Writes all bytes; a short write without a system error counts as a full disk.
int CFilacio::writeBytes(const void* data, long long bytes, DWORD* error) {
    const BYTE* p = static_cast<const BYTE*>(data);
    while (bytes > 0) {
        // WriteFile takes a 32-bit count, so long data goes out in steps of at most 1 GiB: 2.5 GiB
        // takes three calls.
        const DWORD piece = static_cast<DWORD>(std::min<long long>(bytes, 1 << 30));
        DWORD written = 0;
        if (!m_file) {
            *error = ERROR_INVALID_HANDLE;
            return FILE_ACCESS_WRITE;
        }
        if (!::WriteFile(m_file, p, piece, &written, nullptr) || written != piece) {
            const DWORD e = ::GetLastError();
            *error = e ? e : static_cast<DWORD>(ERROR_DISK_FULL);
            return FILE_ACCESS_WRITE;
        }
        p += piece;
        bytes -= piece;
    }
    return 0;
}

// Writes count elements converted to file order piece by piece, leaving the
// caller's data as it was.
int CFilacio::writeConverted(const void* data, long long count, int elementSize,
                             void (*convert)(BYTE*), DWORD* error) {
    // With no swap needed, or no converter given, the caller's memory is written directly and no
    // copy is made.
    if (!NeedsSwap(m_writeOrder) || !convert) return writeBytes(data, count * elementSize, error);
    const BYTE* src = static_cast<const BYTE*>(data);
    // At least one element per step, so an element larger than kPieceBytes still makes progress.
    const long long perPiece = std::max<long long>(1, kPieceBytes / elementSize);
    std::vector<BYTE> piece(static_cast<std::size_t>(perPiece * elementSize));
    while (count > 0) {
        const long long n = std::min(count, perPiece);
        std::memcpy(piece.data(), src, static_cast<std::size_t>(n * elementSize));
        for (long long i = 0; i < n; ++i)
            convert(piece.data() + i * elementSize);
        if (int rc = writeBytes(piece.data(), n * elementSize, error)) return rc;
        src += n * elementSize;
        count -= n;
    }
    return 0;
}

// Must come before the other EditWrite calls, because it sets m_writeOrder, which they all follow.
// The swap is done in the caller's own header, which is left in file order afterwards.
int CFilacio::EditWriteKqFileHeader(KQFileHeaderR0102* header, DWORD* error) {
    DWORD ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    if (!header) {
        *error = ERROR_INVALID_PARAMETER;
        return FILE_ACCESS_WRITE;
    }
    BYTE* image = reinterpret_cast<BYTE*>(header);
    // Size and order are read while the image is still in host order; after SwapHeader the size
    // could no longer be read this way.
    const LONG size = Load<LONG>(image + 4, false);
    m_writeOrder = image[3];
    // The image must be walkable before it can be converted or read back.
    HeaderLayout l;
    // The size test runs first, so a negative size never reaches the cast to size_t, where it
    // would become huge.
    if (size < kFixedHeaderSize || WalkHeader(image, static_cast<std::size_t>(size), false, &l)) {
        *error = ERROR_INVALID_PARAMETER;
        return FILE_ACCESS_WRITE;
    }
    if (NeedsSwap(m_writeOrder)) SwapHeader(image, l);
    return writeBytes(image, size, error);
}

// The size word is written as given, not computed. A null header gives a header of zeros, and
// swapping happens on a local copy.
int CFilacio::EditWriteKqFileUnitDataSizeHeader(LONG unitSize, KQFileUnitHeaderR0100* header,
                                                DWORD* error) {
    DWORD ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    const bool swap = NeedsSwap(m_writeOrder);
    BYTE word[4];
    Store<LONG>(word, unitSize, swap);
    BYTE head[kUnitHeaderSize] = {};
    if (header) std::memcpy(head, header, sizeof head);
    if (swap) SwapUnitHeader(head);
    // Both parts are tried; the result reports either failure.
    DWORD e1 = 0, e2 = 0;
    const int r1 = writeBytes(word, 4, &e1);
    // Runs even if the size word failed. When both fail, the header's error is the one reported.
    const int r2 = writeBytes(head, sizeof head, &e2);
    *error = r2 ? e2 : e1;
    return (r1 || r2) ? FILE_ACCESS_WRITE : 0;
}

// Follows the same scheme as the unit version, with the FIFO header's own size and swap.
int CFilacio::EditWriteKqFileFifoDataSizeHeader(LONG fifoSize, KQFileFifoHeaderR0102* header,
                                                DWORD* error) {
    DWORD ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    const bool swap = NeedsSwap(m_writeOrder);
    BYTE word[4];
    Store<LONG>(word, fifoSize, swap);
    BYTE head[kFifoHeaderSize] = {};
    if (header) std::memcpy(head, header, sizeof head);
    if (swap) SwapFifoHeader(head);
    DWORD e1 = 0, e2 = 0;
    const int r1 = writeBytes(word, 4, &e1);
    const int r2 = writeBytes(head, sizeof head, &e2);
    *error = r2 ? e2 : e1;
    return (r1 || r2) ? FILE_ACCESS_WRITE : 0;
}

// Writes the whole PC time column, then the whole KQTime column. A null column is left out, and
// the second is tried even if the first failed.
int CFilacio::EditWriteKqFileFifoPCKQTimeData(LONG count, LONGLONG* pcTimes, KQTime* kqTimes,
                                              DWORD* error) {
    DWORD ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    if (count <= 0) return 0;
    DWORD e1 = 0, e2 = 0;
    int r1 = 0, r2 = 0;
    if (pcTimes) r1 = writeConverted(pcTimes, count, 8, Swap8, &e1);
    // A KQTime is two LONGs that must keep their places, so it has its own converter instead of
    // the 8-byte reversal used for PC times.
    if (kqTimes) r2 = writeConverted(kqTimes, count, 8, SwapTime, &e2);
    *error = r2 ? e2 : e1;
    return (r1 || r2) ? FILE_ACCESS_WRITE : 0;
}

// Nothing to write counts as success. Samples of sizes other than 4 and 6 get no converter and go
// out unchanged in either byte order.
int CFilacio::EditWriteKqFileFifoChannelData(LONG count, LONG sampleSize, char* samples,
                                             DWORD* error) {
    DWORD ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    if (count <= 0 || sampleSize <= 0 || !samples) return 0;
    void (*convert)(BYTE*) = nullptr;
    if (sampleSize == 4) convert = [](BYTE* s) { SwapSample(s, 4); };
    if (sampleSize == 6) convert = [](BYTE* s) { SwapSample(s, 6); };
    return writeConverted(samples, count, sampleSize, convert, error);
}
