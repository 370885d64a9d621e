// A small data file for the conversion tests and the folder it lives in.
#pragma once

#include "KqFixture.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace xptest {

constexpr int32_t kStartSeconds = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr int64_t kStartPC = 5000000;
constexpr int64_t kFileNumber = 0x10000002ALL; // shows as 42
extern const std::array<uint8_t, 16> kGuid;

// Unit 1 (body 0), FIFO 0: a wrapped ring of eleven records 0..10 of 100 ms from
// kStartSeconds + 250 ms, five channels stored in the scan order
//   1003 int32 (3 decimals), 1000 int16 (2), 1004 float (2), 1001 uint16 (1),
//   1002 uint32 (0)
// and FIFO 1 with channel 1005. Record k of channel 1000 carries the status
// words 0, +OVER, -OVER, SKIP, ILLEGAL, LACK, INVALID, no value, an unnamed
// state, 0, 0; the other channels hold plain values (see the .cpp).
// Marks: a trigger exactly at record 2, a mark 40 ms before record 5.
// Groups: 1 = {1004 exponent, 1000}, 2 = {1002, 1000, 1005 (other FIFO)}.
kqfixture::File SmallFile();

// SmallFile with `records` records in FIFO 0 (a ring that has wrapped),
// statuses and values that change from record to record, and marks spread
// over the records: enough for several chunks of a conversion.
kqfixture::File ManyRecordsFile(int records);

class Folder {
public:
    Folder();
    ~Folder();
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Writes the file's bytes; returns the path.
std::string Save(const Folder& folder, const std::string& name, const kqfixture::File& file);

// Reads a text output into rows of tab-separated fields.
std::vector<std::vector<std::string>> ReadTextSheet(const std::string& path);

} // namespace xptest
