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

// streamWriter must write exactly streamSize bytes to out.
bool WriteCompoundFile(OutputFile& out, const std::u16string& streamName, uint64_t streamSize,
                       const std::function<bool(OutputFile&)>& streamWriter);

} // namespace sheetcvt
