/*
 * Collects output in a memory buffer and appends it to a temporary file, which takes the target's
 * name when Close succeeds. Create opens the temporary. Small writes go through Reserve into the
 * buffer, and large ones flush it first and then go straight to the descriptor, so the bytes keep
 * their call order. flushed_ counts what the file already holds and used_ what still waits in the
 * buffer. An error sets failed_, after which Flush writes nothing more, and Close then removes the
 * temporary instead of renaming it.
 */
#include "OutputFile.h"

#include "platform/SafeFile.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sheetcvt {
namespace {
constexpr size_t kBufferSize = 1 << 20;
// Pieces at least this large skip the buffer and go to the file at once.
constexpr size_t kDirectWrite = 64 << 10;
// The disk write of the file is started in pieces of this size.
constexpr uint64_t kWritebackBytes = 1 << 20;
// The file's first bytes are left to the flush at Close: the worksheet and
// workbook heads there are written again at the end (PatchAt), and a page
// already on its way to the disk would be written twice.
constexpr uint64_t kPatchedHead = 64 << 10;
} // namespace

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Create(const std::string& path) {
    Discard();
    temp_ = kq::CreateTemporaryBeside(path, kq::kTemporaryInfix, &fd_);
    if (temp_.empty()) return false;
    target_ = path;
    failed_ = false;
    used_ = 0;
    flushed_ = 0;
    writebackFrom_ = kPatchedHead;
    buffer_.reset(new char[kBufferSize]);
    capacity_ = kBufferSize;
    return true;
}

// Discard leaves this object without a descriptor or temporary name, so after the swaps other
// holds none and its destructor cannot remove the file taken over here.
void OutputFile::ReplaceWith(OutputFile& other) {
    Discard();
    std::swap(fd_, other.fd_);
    std::swap(target_, other.target_);
    std::swap(temp_, other.temp_);
    std::swap(buffer_, other.buffer_);
    std::swap(capacity_, other.capacity_);
    std::swap(used_, other.used_);
    std::swap(flushed_, other.flushed_);
    std::swap(writebackFrom_, other.writebackFrom_);
    std::swap(failed_, other.failed_);
}

bool OutputFile::Flush() {
    size_t done = 0;
    while (!failed_ && done < used_) {
        ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            failed_ = true;
        else
            done += static_cast<size_t>(n);
    }
    // Counts the bytes that reached the file even when a later piece failed. The buffer is emptied
    // in either case, so after a failure callers can go on filling it and the data is dropped.
    flushed_ += done;
    used_ = 0;
    StartWriteback();
    return !failed_;
}

void OutputFile::StartWriteback() {
    // The first start comes once 65,536 + 1,048,576 = 1,114,112 bytes are in the file, and covers
    // everything after the first 65,536.
    if (failed_ || flushed_ < writebackFrom_ + kWritebackBytes) return;
    // Only a hint: a failure shows at the flush of Close.
    ::sync_file_range(fd_, static_cast<off_t>(writebackFrom_),
                      static_cast<off_t>(flushed_ - writebackFrom_), SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = flushed_;
}

bool OutputFile::PatchAt(uint64_t offset, const void* data, size_t size) {
    // The bytes to overwrite may still be in the buffer. Flushing puts them in the file first,
    // otherwise a later flush would write the old values. pwrite leaves the file position alone,
    // so appending goes on at the end.
    if (!Flush()) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

char* OutputFile::Reserve(size_t size) {
    if (capacity_ - used_ < size) {
        Flush();
        // The flush has emptied the buffer, so a larger one can replace it without copying.
        // Pointers from earlier calls are no longer valid then.
        if (capacity_ < size) {
            buffer_.reset(new char[size]);
            capacity_ = size;
        }
    }
    return buffer_.get() + used_;
}

void OutputFile::Write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    if (size >= kDirectWrite) {
        Flush();
        while (!failed_ && size > 0) {
            ssize_t n = ::write(fd_, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed_ = true;
                break;
            }
            p += n;
            size -= static_cast<size_t>(n);
            flushed_ += static_cast<uint64_t>(n);
        }
        StartWriteback();
        return;
    }
    // used_ grows after Reserve returns, because Reserve may flush and set it back to zero.
    std::memcpy(Reserve(size), p, size);
    used_ += size;
}

void OutputFile::WriteZeros(size_t count) {
    while (count > 0) {
        // Pieces of at most kBufferSize keep Reserve from enlarging the buffer for a long run of
        // zeros.
        size_t n = count < kBufferSize ? count : kBufferSize;
        std::memset(Reserve(n), 0, n);
        used_ += n;
        count -= n;
    }
}

void OutputFile::WriteU16(uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Write(b, 2);
}

void OutputFile::WriteU32(uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    Write(b, 4);
}

bool OutputFile::Close() {
    if (fd_ < 0) return !failed_;
    // The result is not checked here because failed_ keeps it. The rename comes after the flush
    // and the close, so an error in either leaves the target untouched.
    Flush();
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    if (!failed_ && !kq::CommitTemporary(temp_, target_, true)) failed_ = true;
    if (failed_) {
        kq::DiscardTemporary(temp_);
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void OutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    used_ = 0;
    kq::DiscardTemporary(temp_);
    temp_.clear();
}

} // namespace sheetcvt
