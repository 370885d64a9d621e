// A file written through a large buffer. The bytes go to a temporary created
// exclusively beside the target (through the platform file layer: code-page
// paths, share modes, fault seam); Close gives it the target's name in one
// step, so a failed or interrupted write leaves any old file whole. Remembers
// the first write failure so that callers can check once at the end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sheetcvt {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the replacement of path (a path in the program's code page).
    bool Create(const std::string& path);
    // The target's path, as given to Create.
    const std::string& Path() const { return target_; }
    // The descriptor of the temporary (open for reading as well).
    int Descriptor() const { return fd_; }
    // Takes over other's temporary and buffer; this one's is removed.
    void ReplaceWith(OutputFile& other);

    void Write(const void* data, size_t size);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    void WriteZeros(size_t count);
    void WriteU8(uint8_t v) { Write(&v, 1); }
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);

    // Room for at least size bytes at the end of the buffer; Commit(n) then
    // takes n of them. Lets formatters write straight into the buffer.
    char* Reserve(size_t size);
    void Commit(size_t size) { used_ += size; }

    bool Flush();
    bool Failed() const { return failed_; }
    // Bytes written so far, the buffered ones included.
    uint64_t Position() const { return flushed_ + used_; }
    // Overwrites bytes written before (a field known only at the end).
    bool PatchAt(uint64_t offset, const void* data, size_t size);
    // Flushes, closes and gives the temporary the target's name; false when
    // any write or the rename failed (the temporary is then removed).
    bool Close();
    // Closes and removes the temporary; the target stays as it was.
    void Discard();

private:
    // Starts the disk write of what was written since the last start, once
    // that is enough to be worth it, so that the flush at Close finds most
    // of the file on its way already.
    void StartWriteback();

    int fd_ = -1;
    std::string target_;
    std::string temp_;
    std::unique_ptr<char[]> buffer_; // kBufferSize bytes, or more after a large Reserve
    size_t capacity_ = 0;
    size_t used_ = 0;
    uint64_t flushed_ = 0;
    uint64_t writebackFrom_ = 0; // where the next early disk write starts
    bool failed_ = false;
};

static_assert(std::endian::native == std::endian::little, "records are little-endian");

// Appends little-endian values to a byte string (records of a file's head,
// built once a file).
inline void PutU8(std::string& b, uint8_t v) {
    b.push_back(static_cast<char>(v));
}
inline void PutU16(std::string& b, uint16_t v) {
    b.append(reinterpret_cast<const char*>(&v), 2);
}
inline void PutU32(std::string& b, uint32_t v) {
    b.append(reinterpret_cast<const char*>(&v), 4);
}
inline void PutDouble(std::string& b, double v) {
    b.append(reinterpret_cast<const char*>(&v), 8);
}

// Stores little-endian values at p and returns the place after them (cell
// records built in place, in the output's buffer).
inline char* StoreU8(char* p, uint8_t v) {
    *p = static_cast<char>(v);
    return p + 1;
}
inline char* StoreU16(char* p, uint16_t v) {
    std::memcpy(p, &v, 2);
    return p + 2;
}
inline char* StoreU32(char* p, uint32_t v) {
    std::memcpy(p, &v, 4);
    return p + 4;
}
inline char* StoreDouble(char* p, double v) {
    std::memcpy(p, &v, 8);
    return p + 8;
}

} // namespace sheetcvt
