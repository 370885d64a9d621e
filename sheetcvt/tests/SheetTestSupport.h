// Helpers of the Sheetcvt tests: a private folder, file bytes, and the
// outside readers (ssconvert, xlrd) that prove our files are real.
#pragma once

#include "Sheetcvt.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sheetcvt::test {

// A folder removed at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::string& path);
// The files beside path that have the form of its temporaries.
std::vector<std::string> TemporariesOf(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string GoldenPath(const std::string& name);

struct CommandResult {
    int status;
    std::string output;
};
CommandResult Run(const std::string& command);

// ssconvert's CSV of a spreadsheet file, split into rows of fields.
std::vector<std::vector<std::string>> ReadWithSsconvert(const std::string& path);

// Runs a Python snippet with xlrd under /usr/bin/python3; the snippet finds
// the workbook path (or paths joined by '|') in the variable `path`.
// Returns what it printed.
CommandResult RunXlrd(const std::string& path, const std::string& snippet);

// Little-endian field of a byte string.
uint32_t U16At(const std::string& b, size_t at);
uint32_t U32At(const std::string& b, size_t at);

} // namespace sheetcvt::test

namespace sheetcvt::test {
// The small sheet of the golden files: headings, fixed and exponent numbers,
// an empty text cell and cells written out of order.
void WriteTinySheet(const std::string& path, int type);
// Compares with the golden file; on a difference the new bytes are left
// beside the output for inspection.
void ExpectGolden(const std::string& path, const std::string& goldenName);
// Compares two texts line by line, so that a mismatch shows the line.
void ExpectSameLines(const std::string& actual, const std::string& expected);
} // namespace sheetcvt::test
