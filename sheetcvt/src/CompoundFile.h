// A compound file (version 3, 512-byte sectors) that holds one stream under
// the root storage. Streams shorter than the mini-stream cut-off are padded
// with zeros to it, so every stream lives in ordinary sectors and no mini
// stream is needed. FAT sectors beyond the 109 listed in the header are
// listed in DIFAT sectors.
#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sheetcvt {

constexpr uint64_t kMaxCompoundStream = 0x7FFFFFFFu; // a version 3 stream size is 31 bits

// The file's first sector (kCompoundHeaderBytes), the stream's sectors from
// the second on, then the tail: the directory and the sector tables.
constexpr size_t kCompoundHeaderBytes = 512;
std::string CompoundHeader(uint64_t streamSize);
// Pads the stream written to out to whole sectors and writes the tail.
bool WriteCompoundTail(OutputFile& out, const std::u16string& streamName, uint64_t streamSize);

// The whole file: streamWriter must write exactly streamSize bytes to out.
bool WriteCompoundFile(OutputFile& out, const std::u16string& streamName, uint64_t streamSize,
                       const std::function<bool(OutputFile&)>& streamWriter);

} // namespace sheetcvt
