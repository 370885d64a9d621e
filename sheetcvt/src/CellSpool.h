// Cell records of a worksheet in row-major order. Records whose key comes
// after every key before go straight to the output; any other is kept in an
// unnamed temporary file (CellSpool) and merged into the records written
// when the sheet is finished: the merge reads the written records back from
// the output's temporary and writes them, with the kept ones in their
// places, to a new one. A sheet written in row order thus writes each cell
// once.
#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sheetcvt {

// The records kept aside, each framed by its key and length.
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
    // Writes the records in key order, each after the records of `records`
    // (records of the same framing as the cells, in ascending key order,
    // size bytes) with smaller keys; keyOf gives a record's key.
    bool MergeInto(OutputFile& out, const unsigned char* records, uint64_t size,
                   uint32_t (*keyOf)(const unsigned char* record));
    bool Open() const { return fd_ >= 0; }

private:
    bool FlushBuffer();

    int fd_ = -1;
    std::string buffer_;
    uint64_t fileBytes_ = 0;
    uint32_t lastKey_ = 0;
    bool any_ = false;
    bool sorted_ = true;
};

// The cell records of one worksheet (see above). Records are framed by a
// type and a length of 16 bits each.
class CellRecords {
public:
    // Records go to out from its present position on.
    void Begin(OutputFile& out) {
        out_ = &out;
        start_ = out.Position();
    }
    bool InOrder(uint32_t key) const { return !any_ || key > lastKey_; }
    // A record in order, built in place: room for size bytes, then Commit.
    char* Room(size_t size) { return out_->Reserve(size); }
    void Commit(uint32_t key, size_t size) {
        out_->Commit(size);
        any_ = true;
        lastKey_ = key;
        bytes_ += size;
        direct_ += size;
    }
    // Any record: in place when in order, else kept for the merge (the
    // spool's file opened beside path at the first). False when the spool
    // cannot be written.
    bool Add(uint32_t key, std::string_view record, const std::string& path);
    // Bytes of every record so far.
    uint64_t Bytes() const { return bytes_; }
    bool HasLate() const { return late_.Open(); }
    // Writes every record, in key order, to another output; keyOf gives a
    // record's key.
    bool MergeTo(OutputFile& to, uint32_t (*keyOf)(const unsigned char* record));

private:
    OutputFile* out_ = nullptr;
    uint64_t start_ = 0, direct_ = 0, bytes_ = 0;
    uint32_t lastKey_ = 0;
    bool any_ = false;
    CellSpool late_;
};

} // namespace sheetcvt
