#include "TextSheetWriter.h"

#include "Sheetcvt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sheetcvt {
namespace {
// A pending row below the current one is written out once this many writes
// have passed without touching it.
constexpr uint64_t kIdleWrites = 64;

bool NeedsQuotes(std::string_view text) {
    for (char c : text)
        if (c == '\t' || c == '\r' || c == '\n' || c == '"') return true;
    return false;
}

void AddSpan(std::vector<std::pair<int32_t, int32_t>>& spans, int32_t column) {
    if (!spans.empty() && spans.back().second + 1 == column) {
        spans.back().second = column;
        return;
    }
    if (spans.empty() || spans.back().second < column) {
        spans.emplace_back(column, column);
        return;
    }
    auto it = std::lower_bound(spans.begin(), spans.end(), column,
                               [](const auto& s, int32_t c) { return s.second < c; });
    spans.insert(it, {column, column});
    // Join neighbours that now touch.
    for (size_t i = 1; i < spans.size();) {
        if (spans[i - 1].second + 1 >= spans[i].first) {
            spans[i - 1].second = std::max(spans[i - 1].second, spans[i].second);
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool InSpans(const std::vector<std::pair<int32_t, int32_t>>& spans, int32_t column) {
    auto it = std::lower_bound(spans.begin(), spans.end(), column,
                               [](const auto& s, int32_t c) { return s.second < c; });
    return it != spans.end() && it->first <= column;
}

// Fixed form with few decimals without the general algorithm: the value is
// scaled to an integer; when the scaled value is safely away from a rounding
// boundary the result equals the correctly rounded decimal text.
size_t FormatFixedFast(char* buffer, double value, int decimals, bool& done) {
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    done = false;
    if (decimals > 9) return 0;
    double scaled = value * kScale[decimals];
    // Integers up to 1e15 are exact, and the product carries at most one
    // rounding error of 2^-53 relative; keep well clear of both.
    if (!(std::fabs(scaled) < 1e15)) return 0;
    double rounded = std::nearbyint(scaled);
    double distance = std::fabs(std::fabs(scaled - rounded) - 0.5);
    if (distance <= std::fabs(scaled) * 1e-15 + 1e-300) return 0;
    bool negative = std::signbit(value);
    uint64_t n = static_cast<uint64_t>(std::fabs(rounded));
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    size_t count = static_cast<size_t>(end - digits);
    char* p = buffer;
    if (negative) *p++ = '-';
    if (count <= static_cast<size_t>(decimals)) {
        *p++ = '0';
        if (decimals > 0) {
            *p++ = '.';
            size_t zeros = static_cast<size_t>(decimals) - count;
            std::memset(p, '0', zeros);
            p += zeros;
            std::memcpy(p, digits, count);
            p += count;
        }
    } else {
        size_t whole = count - static_cast<size_t>(decimals);
        std::memcpy(p, digits, whole);
        p += whole;
        if (decimals > 0) {
            *p++ = '.';
            std::memcpy(p, digits + whole, static_cast<size_t>(decimals));
            p += decimals;
        }
    }
    done = true;
    return static_cast<size_t>(p - buffer);
}
} // namespace

size_t TextSheetWriter::FormatNumber(char* buffer, double value, NumberFormat format) {
    char* end = buffer + kNumberTextMax;
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
        size_t n = std::strlen(text);
        std::memcpy(buffer, text, n);
        return n;
    }
    if (format.exponent) {
        auto r =
            std::to_chars(buffer, end, value, std::chars_format::scientific, format.digits - 1);
        for (char* p = buffer; p != r.ptr; ++p)
            if (*p == 'e') *p = 'E';
        return static_cast<size_t>(r.ptr - buffer);
    }
    bool done;
    size_t n = FormatFixedFast(buffer, value, format.digits, done);
    if (done) return n;
    auto r = std::to_chars(buffer, end, value, std::chars_format::fixed, format.digits);
    return static_cast<size_t>(r.ptr - buffer);
}

void AppendField(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out.append(text);
        return;
    }
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::vector<std::string> SplitTextRow(std::string_view line) {
    std::vector<std::string> fields(1);
    size_t i = 0;
    while (i < line.size()) {
        std::string& field = fields.back();
        if (line[i] == '"' && field.empty()) {
            ++i;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.push_back(line[i++]);
            }
            continue;
        }
        if (line[i] == '\t')
            fields.emplace_back();
        else
            field.push_back(line[i]);
        ++i;
    }
    return fields;
}

TextSheetWriter::PendingRow* TextSheetWriter::RowFor(int32_t row) {
    if (row < baseRow_) return nullptr;
    size_t index = static_cast<size_t>(row - baseRow_);
    while (pending_.size() <= index) {
        pending_.emplace_back();
        if (!spareTexts_.empty()) {
            pending_.back().text = std::move(spareTexts_.back());
            spareTexts_.pop_back();
        }
    }
    return &pending_[index];
}

bool TextSheetWriter::WasEmitted(int32_t row, int32_t column) const {
    auto it = std::upper_bound(emitted_.begin(), emitted_.end(), row,
                               [](int32_t r, const EmittedRun& run) { return r < run.firstRow; });
    if (it == emitted_.begin()) return false;
    --it;
    if (row > it->lastRow) return false;
    return InSpans(patterns_[it->pattern], column);
}

int TextSheetWriter::AddCell(int32_t row, int32_t column, std::string_view field) {
    ++writeCount_;
    if (row != lastWriteRow_) {
        EmitIdleRows(row);
        lastWriteRow_ = row;
    }
    PendingRow* p = RowFor(row);
    if (!p) {
        // The row is already in the file: keep the cell for the merge at close.
        auto& cells = late_[row];
        if (WasEmitted(row, column) || cells.count(column)) return SHEETCVT_E_TWICE;
        cells.emplace(column, std::string(field));
        return 0;
    }
    p->lastTouch = writeCount_;
    if (column > p->lastColumn) {
        size_t tabs = static_cast<size_t>(p->lastColumn < 0 ? column : column - p->lastColumn);
        p->text.append(tabs, '\t');
        p->text.append(field);
        p->lastColumn = column;
        AddSpan(p->spans, column);
        return 0;
    }
    if (InSpans(p->spans, column)) return SHEETCVT_E_TWICE;
    AddSpan(p->spans, column);
    p->strays.emplace_back(column, std::string(field));
    return 0;
}

int TextSheetWriter::PutString(int32_t row, int32_t column, std::string_view text) {
    if (!NeedsQuotes(text)) return AddCell(row, column, text);
    std::string field;
    AppendField(field, text);
    return AddCell(row, column, field);
}

int TextSheetWriter::PutNumber(int32_t row, int32_t column, double value, NumberFormat format) {
    char buffer[kNumberTextMax];
    size_t n = FormatNumber(buffer, value, format);
    return AddCell(row, column, std::string_view(buffer, n));
}

void TextSheetWriter::EmitIdleRows(int32_t currentRow) {
    while (!pending_.empty() && baseRow_ < currentRow) {
        const PendingRow& front = pending_.front();
        if (front.lastTouch != 0 && writeCount_ - front.lastTouch < kIdleWrites) break;
        EmitFront();
    }
}

void TextSheetWriter::EmitFront() {
    PendingRow& p = pending_.front();
    if (p.strays.empty()) {
        out_.Write(p.text);
    } else {
        // Rebuild the row in column order.
        std::vector<std::string> fields = SplitTextRow(p.text);
        for (auto& [column, field] : p.strays) {
            if (fields.size() <= static_cast<size_t>(column))
                fields.resize(static_cast<size_t>(column) + 1);
            fields[static_cast<size_t>(column)] = SplitTextRow(field).front();
        }
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) line.push_back('\t');
            AppendField(line, fields[i]);
        }
        out_.Write(line);
    }
    out_.Write("\r\n", 2);

    if (!emitted_.empty() && emitted_.back().lastRow + 1 == baseRow_ &&
        patterns_[emitted_.back().pattern] == p.spans) {
        emitted_.back().lastRow = baseRow_;
    } else {
        if (patterns_.empty() || patterns_.back() != p.spans) patterns_.push_back(p.spans);
        emitted_.push_back({baseRow_, baseRow_, patterns_.size() - 1});
    }
    p.text.clear();
    spareTexts_.push_back(std::move(p.text));
    pending_.pop_front();
    ++baseRow_;
}

int TextSheetWriter::Finish() {
    while (!pending_.empty())
        EmitFront();
    // Rows never written still get their (empty) line.
    while (baseRow_ < rows_) {
        out_.Write("\r\n", 2);
        ++baseRow_;
    }
    if (!out_.Flush()) return SHEETCVT_E_WRITE;
    if (!late_.empty()) return MergeLateCells();
    return 0;
}

// Rewrites the file with the cells that arrived after their row was written.
int TextSheetWriter::MergeLateCells() {
    const std::string& path = out_.Path();
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return SHEETCVT_E_WRITE;
    struct stat original {};
    if (::stat(path.c_str(), &original) != 0) original.st_mode = 0644;
    OutputFile merged;
    if (!merged.CreateUnique(path + ".merge.")) {
        std::fclose(in);
        return SHEETCVT_E_WRITE;
    }
    std::string line;
    int32_t row = 0;
    bool inQuotes = false;
    int c;
    auto finishRow = [&] {
        auto it = late_.find(row);
        if (it == late_.end()) {
            merged.Write(line);
        } else {
            std::vector<std::string> fields = SplitTextRow(line);
            for (auto& [column, field] : it->second) {
                if (fields.size() <= static_cast<size_t>(column))
                    fields.resize(static_cast<size_t>(column) + 1);
                fields[static_cast<size_t>(column)] = SplitTextRow(field).front();
            }
            std::string out;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) out.push_back('\t');
                AppendField(out, fields[i]);
            }
            merged.Write(out);
        }
        merged.Write("\r\n", 2);
        line.clear();
        ++row;
    };
    while ((c = std::getc(in)) != EOF) {
        if (c == '"') inQuotes = !inQuotes;
        if (!inQuotes && c == '\r') {
            int next = std::getc(in);
            if (next == '\n') {
                finishRow();
                continue;
            }
            if (next != EOF) std::ungetc(next, in);
        }
        line.push_back(static_cast<char>(c));
    }
    std::fclose(in);
    if (!line.empty()) finishRow();
    if (!merged.Close() || std::rename(merged.Path().c_str(), path.c_str()) != 0) {
        merged.Discard();
        return SHEETCVT_E_WRITE;
    }
    ::chmod(path.c_str(), original.st_mode & 07777); // the merge file was created private
    return 0;
}

} // namespace sheetcvt
