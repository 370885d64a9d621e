// Records the cells a conversion writes instead of writing a file.
#pragma once

#include "XportalState.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xptest {

// Receives the library's output for as long as it lives. The destructor sets the output to null
// and does not restore a sheet that was registered before, so after a nested sheet ends an outer
// one gets no more cells.
class RecordingSheet : public xportal::CSheetOutput {
public:
    RecordingSheet() { xportal::SetSheetOutput(this); }
    ~RecordingSheet() override { xportal::SetSheetOutput(nullptr); }

    int16_t Open(const char* path, int32_t type) override {
        opened = true;
        this->type = type;
        return openResult;
    }
    // Put checks cells against this size. Until it is set, both counts are -1 and any cell counts
    // as outside. onInit runs once the size is stored.
    int32_t Init(int32_t, int32_t rowCount, int32_t columnCount) override {
        rows = rowCount;
        columns = columnCount;
        if (onInit) onInit();
        return 0;
    }
    // The text must not be null, since a std::string is built from it.
    int32_t WriteString(int32_t, int32_t row, int32_t column, const char* text) override {
        return Put(row, column, "S:" + std::string(text));
    }
    int32_t WriteDouble(int32_t, int32_t row, int32_t column, double value,
                        int32_t decimals) override {
        char text[64];
        std::snprintf(text, sizeof text, "N:%.*f", decimals, value);
        return Put(row, column, text);
    }
    int32_t WriteExp(int32_t, int32_t row, int32_t column, double value, int32_t digits) override {
        char text[64];
        // digits counts significant digits, one of them before the point: 10.1 with 4 digits gives
        // "E:1.010e+01".
        std::snprintf(text, sizeof text, "E:%.*e", digits - 1, value);
        return Put(row, column, text);
    }
    int32_t Close(int32_t) override {
        ++closes;
        return 0;
    }

    // The cells of one row from column 0 to the last written one: "" for a
    // cell not written, "S:text", "N:fixed" or "E:exponent".
    std::vector<std::string> Row(int row) const {
        std::vector<std::string> out;
        // The map is sorted by row, then column, so within a row resize never shrinks the list and
        // skipped columns stay empty.
        for (const auto& [key, text] : cells) {
            if (key.first != row) continue;
            out.resize(static_cast<size_t>(key.second) + 1);
            out[static_cast<size_t>(key.second)] = text;
        }
        return out;
    }

    bool opened = false;
    int type = 0;
    int16_t openResult = 1;
    int rows = -1, columns = -1;
    int closes = 0;
    int writes = 0;
    int failAtWrite = -1; // the write (from 0) that fails
    std::function<void()> onInit;
    std::map<std::pair<int, int>, std::string> cells;
    std::vector<std::string> faults; // cells outside the sheet or written twice

private:
    int32_t Put(int row, int column, std::string text) {
        // The failing write is counted but stores nothing. The default -1 never matches, as writes
        // starts at 0.
        if (writes++ == failAtWrite) return 7;
        if (row < 0 || row >= rows || column < 0 || column >= columns)
            faults.push_back("outside " + std::to_string(row) + "," + std::to_string(column));
        // On a repeated cell the first text is kept. Faults are noted without failing the write,
        // so the conversion goes on and the test must check the list.
        if (!cells.emplace(std::make_pair(row, column), std::move(text)).second)
            faults.push_back("twice " + std::to_string(row) + "," + std::to_string(column));
        return 0;
    }
};

} // namespace xptest
