/*
 * Holds back cell records whose key is not above the highest key written so far, and later weaves
 * them into key order. CellRecords::Add sends an in-order record straight to the output and any
 * other to its CellSpool, which frames and buffers it. For the merge, MergeTo maps the output
 * written so far, then MergeInto maps the spool, indexes it by key and writes both to a new
 * output. Begin must come before any Add, and MergeTo succeeds only once a late record has opened
 * the spool.
 */
#include "CellSpool.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace sheetcvt {
namespace {
constexpr size_t kBufferSize = 1 << 20;
constexpr size_t kFrame = 6; // key (4) and record length (2) before each record
// An index entry packs key and offset into 64 bits, so keys must stay below 2^24 and the spool
// below 2^40 bytes. Row 65535, column 255 gives 65535 * 256 + 255 = 16777215, the largest key that
// fits.
constexpr int kOffsetBits = 40;

int OpenTemporary(const std::string& folder) {
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    // Without O_TMPFILE the file gets a name for a moment; once unlinked, its space is freed when
    // the descriptor closes.
    std::string pattern = folder + "/.sheetcvt.XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
        ::unlink(pattern.c_str());
        return fd;
    }
    return -1;
}

// A write may take only part of the data, so the loop goes on from where it stopped.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

CellSpool::~CellSpool() {
    if (fd_ >= 0) ::close(fd_);
}

bool CellSpool::OpenBeside(const std::string& path) {
    const std::string native = kq::NativePath(path.c_str());
    const size_t slash = native.rfind('/');
    // "out.xls" gives ".", "/out.xls" gives "/" and "/a/out.xls" gives "/a".
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : native.substr(0, slash);
    fd_ = OpenTemporary(folder);
    if (fd_ < 0) {
        const char* tmp = std::getenv("TMPDIR");
        fd_ = OpenTemporary(tmp && *tmp ? tmp : "/tmp");
    }
    buffer_.reserve(kBufferSize);
    return fd_ >= 0;
}

bool CellSpool::FlushBuffer() {
    bool ok = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool CellSpool::Add(uint32_t key, std::string_view record) {
    if (any_ && key <= lastKey_) sorted_ = false;
    any_ = true;
    lastKey_ = key;
    if (buffer_.size() + kFrame + record.size() > kBufferSize && !FlushBuffer()) return false;
    PutU32(buffer_, key);
    PutU16(buffer_, static_cast<uint16_t>(record.size()));
    buffer_.append(record);
    // Counts bytes still in the buffer too, so it equals the file's length only after a flush.
    fileBytes_ += kFrame + record.size();
    return true;
}

namespace {
// Bytes of the framed record at `at`.
uint64_t Frame(const unsigned char* base, uint64_t at) {
    return kFrame + static_cast<size_t>(base[at + 4] | (base[at + 5] << 8));
}
} // namespace

bool CellSpool::MergeInto(OutputFile& out, const unsigned char* records, uint64_t size,
                          uint32_t (*keyOf)(const unsigned char* record)) {
    if (!FlushBuffer()) return false;
    void* map = nullptr;
    // mmap refuses a length of zero.
    if (fileBytes_ > 0) {
        map = ::mmap(nullptr, fileBytes_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (map == MAP_FAILED) return false;
    }
    const auto* base = static_cast<const unsigned char*>(map);
    // Index entries: the key (high bits) and the offset of the framed record.
    std::vector<uint64_t> index;
    for (uint64_t at = 0; at < fileBytes_; at += Frame(base, at)) {
        uint32_t key;
        std::memcpy(&key, base + at, 4);
        index.push_back((static_cast<uint64_t>(key) << kOffsetBits) | at);
    }
    if (!sorted_) std::sort(index.begin(), index.end());
    const uint64_t mask = (uint64_t{1} << kOffsetBits) - 1;
    uint64_t done = 0; // of `records`
    auto recordSize = [records](uint64_t at) {
        return 4 + static_cast<size_t>(records[at + 2] | (records[at + 3] << 8));
    };
    // With written keys 5 and 9 and a kept key 7, the inner loop stops at 9, so 5 goes out, then 7
    // without its frame; 9 follows in the final write.
    for (uint64_t entry : index) {
        const uint32_t key = static_cast<uint32_t>(entry >> kOffsetBits);
        uint64_t end = done;
        while (end < size && keyOf(records + end) < key)
            end += recordSize(end);
        out.Write(records + done, static_cast<size_t>(end - done));
        done = end;
        const uint64_t at = entry & mask;
        out.Write(base + at + kFrame, static_cast<size_t>(Frame(base, at) - kFrame));
    }
    out.Write(records + done, static_cast<size_t>(size - done));
    if (map) ::munmap(map, fileBytes_);
    return !out.Failed();
}

bool CellRecords::Add(uint32_t key, std::string_view record, const std::string& path) {
    if (InOrder(key)) {
        std::memcpy(Room(record.size()), record.data(), record.size());
        Commit(key, record.size());
        return true;
    }
    if (!late_.Open() && !late_.OpenBeside(path)) return false;
    if (!late_.Add(key, record)) return false;
    // lastKey_ stays as it was: after keys 10 and 4, key 11 still goes straight to the output.
    bytes_ += record.size();
    return true;
}

bool CellRecords::MergeTo(OutputFile& to, uint32_t (*keyOf)(const unsigned char* record)) {
    if (!out_->Flush()) return false;
    if (!late_.Open()) return false;
    // The records written in order, read back from the output's temporary.
    const uint64_t end = start_ + direct_;
    // mmap takes only page-aligned offsets, so the map begins at byte 0 and start_ is added
    // afterwards.
    void* map = end > 0 ? ::mmap(nullptr, end, PROT_READ, MAP_SHARED, out_->Descriptor(), 0)
                        : nullptr;
    if (map == MAP_FAILED) return false;
    const auto* records = static_cast<const unsigned char*>(map) + start_;
    const bool ok = late_.MergeInto(to, records, direct_, keyOf);
    if (map) ::munmap(map, end);
    return ok;
}

} // namespace sheetcvt
