// Cell records of a worksheet kept in an unnamed temporary file until the
// file is closed, then copied out in row-major order. Records that arrive in
// order are copied straight through; otherwise an index of 8 bytes per cell
// is built and sorted at the end.
#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sheetcvt {

class CellSpool {
public:
    CellSpool() = default;
    ~CellSpool();
    CellSpool(const CellSpool&) = delete;
    CellSpool& operator=(const CellSpool&) = delete;

    // Creates the temporary file in the folder of path, a path in the
    // program's code page (falls back to the system's temporary folder).
    bool OpenBeside(const std::string& path);
    // key orders the records (row * 256 + column); record is the final bytes.
    bool Add(uint32_t key, std::string_view record);
    // Bytes of all records (without the spool's own framing).
    uint64_t RecordBytes() const { return recordBytes_; }
    bool CopyTo(OutputFile& out);

private:
    bool FlushBuffer();

    int fd_ = -1;
    std::string buffer_;
    uint64_t fileBytes_ = 0;
    uint64_t recordBytes_ = 0;
    uint32_t lastKey_ = 0;
    bool any_ = false;
    bool sorted_ = true;
};

} // namespace sheetcvt
