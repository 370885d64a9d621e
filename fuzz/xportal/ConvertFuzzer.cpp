// libFuzzer target: a conversion of arbitrary bytes as a data file. The
// first kOptionBytes bytes choose the request (kind, selection, unit, FIFO,
// ranges, step); the rest is written to a private file and converted into a
// sheet that takes every cell and aborts on one outside the declared size.
// Declared counts reach the code as they are; the work per input is bounded
// by the number of records converted, never by the file's own counts.
#include "DataFileConversion.h"
#include "Xportal.h"
#include "XportalState.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kOptionBytes = 24;
constexpr int kMaxRecords = 300;

// The input's file in the run's private folder, which the helper removes
// when the process ends.
const std::string& InputPath() {
    static const std::string path = fuzzinput::InputPath("xportal-fuzz", "input.kqd");
    return path;
}

// Takes every cell; a cell outside the declared sheet is a finding.
class CheckingSheet : public xportal::CSheetOutput {
public:
    int16_t Open(const char*, int32_t) override {
        rows_ = columns_ = -1;
        return 1;
    }
    int32_t Init(int32_t, int32_t rows, int32_t columns) override {
        if (rows < 0 || columns < 0) std::abort();
        rows_ = rows;
        columns_ = columns;
        return 0;
    }
    int32_t WriteString(int32_t, int32_t row, int32_t column, const char* text) override {
        // The deliberate failure of an abandoned output.
        if (row == -1 && column == -1) return SHEETCVT_E_RANGE;
        Check(row, column);
        if (!text) std::abort();
        volatile size_t length = std::strlen(text);
        (void)length;
        return 0;
    }
    int32_t WriteDouble(int32_t, int32_t row, int32_t column, double, int32_t) override {
        Check(row, column);
        return 0;
    }
    int32_t WriteExp(int32_t, int32_t row, int32_t column, double, int32_t) override {
        Check(row, column);
        return 0;
    }
    int32_t Close(int32_t) override { return 0; }

private:
    void Check(int32_t row, int32_t column) const {
        if (row < 0 || column < 0 || row >= rows_ || column >= columns_) std::abort();
    }
    int32_t rows_ = -1, columns_ = -1;
};

int32_t Int32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kOptionBytes) return 0;
    static CheckingSheet sheet;
    xportal::SetSheetOutput(&sheet);

    ConvertCall r;
    r.kind = data[0] % 3;
    r.byChannel = data[1] & 1;
    r.transpose = (data[1] >> 1) & 1;
    r.unit = static_cast<int8_t>(data[2]);
    r.fifo = static_cast<int8_t>(data[3]);
    r.firstGroup = Int32At(data + 4);
    r.lastGroup = Int32At(data + 8);
    r.firstChannel = Int32At(data + 12);
    r.lastChannel = Int32At(data + 16);
    r.step = Int32At(data + 20);
    if (r.step == 0) r.step = 1;
    // The record range is bounded by the records it converts.
    r.firstRecord = data[4] & 0x0F;
    r.lastRecord = static_cast<int>(std::min<int64_t>(
        INT32_MAX, r.firstRecord + int64_t{kMaxRecords - 1} * (r.step > 0 ? r.step : 1)));

    fuzzinput::Put(InputPath(), data + kOptionBytes, size - kOptionBytes);
    const std::string output = InputPath() + ".out";
    r.input = InputPath();
    r.output = output;
    CDataFileConversion conversion(r);
    conversion.Run();
    std::remove(InputPath().c_str());
    return 0;
}
