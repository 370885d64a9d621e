// Generated measurements for the benchmarks and for comparing the convertor's
// outputs between builds: one unit, one ring FIFO with PC and unit times at
// 100 ms, channels of mixed types (of every eight: six int16, one int32, one
// float; of every 32 above 256 channels), a few samples with other states than a value, display groups of 32
// slots with some slots in exponent form, and a few marks. Written through
// the data file library's writer in large pieces, so that large files need
// little memory.
#pragma once

#include "BenchSource.h"

#include <string>

namespace convarobench {

// Bytes of one scan record of a file of that many channels.
int ScanBytes(int channels);
// False when the file cannot be written.
bool MakeMixedFile(const std::string& path, int channels, int records);
// The same as one file of a chain: its number, unit, whether it starts or
// ends the measurement, its first scan, scans and channels as `place` says.
bool MakeMixedFile(const std::string& path, const kqbench::SourceFile& place);

} // namespace convarobench
