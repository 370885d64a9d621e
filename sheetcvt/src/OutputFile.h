// A file written through a large buffer. The bytes go to a temporary created
// exclusively beside the target (through the platform file layer: code-page
// paths, share modes, fault seam); Close gives it the target's name in one
// step, so a failed or interrupted write leaves any old file whole. Remembers
// the first write failure so that callers can check once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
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
    // Flushes, closes and gives the temporary the target's name; false when
    // any write or the rename failed (the temporary is then removed).
    bool Close();
    // Closes and removes the temporary; the target stays as it was.
    void Discard();

private:
    int fd_ = -1;
    std::string target_;
    std::string temp_;
    std::unique_ptr<char[]> buffer_; // kBufferSize bytes, or more after a large Reserve
    size_t capacity_ = 0;
    size_t used_ = 0;
    bool failed_ = false;
};

// Appends little-endian values to a byte vector (record building).
inline void PutU8(std::string& b, uint8_t v) {
    b.push_back(static_cast<char>(v));
}
inline void PutU16(std::string& b, uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
inline void PutU32(std::string& b, uint32_t v) {
    PutU16(b, static_cast<uint16_t>(v & 0xFFFF));
    PutU16(b, static_cast<uint16_t>(v >> 16));
}
void PutDouble(std::string& b, double v);

} // namespace sheetcvt
