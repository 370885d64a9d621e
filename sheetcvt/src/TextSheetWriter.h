// Tab-separated text with CR LF line ends. Rows are streamed to the file:
// a row is held only until the writes have moved past it, so a sheet written
// row by row (or a few rows interleaved) never sits in memory as a whole.
// A cell that arrives for a row already written out is kept aside and merged
// into the file at close.
#pragma once

#include "SheetWriter.h"
#include "platform/WorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace sheetcvt {

// A growing byte buffer that formatters write into through raw pointers.
class TextBuffer {
public:
    // Room for at least size more bytes; Commit(n) then takes n of them.
    char* Reserve(size_t size) {
        return capacity_ - size_ >= size ? data_.get() + size_ : Grow(size);
    }
    void Commit(size_t size) { size_ += size; }
    void Clear() { size_ = 0; }
    const char* Data() const { return data_.get(); }
    size_t Size() const { return size_; }

private:
    char* Grow(size_t size);

    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

class TextSheetWriter : public SheetWriter {
public:
    ~TextSheetWriter() override;

    // Formats a number as the text type shows it (exposed for the tests and
    // the benchmark). buffer must hold kNumberTextMax bytes; returns the length.
    static constexpr size_t kNumberTextMax = 400;
    static size_t FormatNumber(char* buffer, double value, NumberFormat format);

protected:
    int32_t MaxRows() const override { return 0; }
    int32_t MaxColumns() const override { return 0; }
    int PutString(int32_t row, int32_t column, std::string_view text) override;
    int PutNumber(int32_t row, int32_t column, double value, NumberFormat format) override;
    int PutCells(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount,
                 const SheetcvtCell* cells) override;
    int Finish() override;
    void Settle() override;
    int BeforeCellByCell(std::unique_lock<std::mutex>& lock) override { return SettleClaims(lock); }

private:
    using Spans = std::vector<std::pair<int32_t, int32_t>>; // written columns, [first, last]

    struct PendingRow {
        std::string text; // cells that came in column order, joined by tabs
        int32_t lastColumn = -1;
        Spans spans;
        std::vector<std::pair<int32_t, std::string>> strays; // cells that came out of order
        uint64_t lastTouch = 0;
    };
    struct EmittedRun {
        int32_t firstRow, lastRow;
        size_t pattern; // index into patterns_
    };

    // The row's pending record, or null when the row is already written out.
    PendingRow* RowFor(int32_t row);
    // Appends one cell; cellText is the quoted field text.
    int AddCell(int32_t row, int32_t column, std::string_view field);
    void EmitIdleRows(int32_t currentRow);
    void EmitFront();
    // Notes rows first..last as written out with the given written columns.
    void NoteEmitted(int32_t first, int32_t last, const Spans& spans);
    // Rows of a block that no other write touches: claimed under the lock,
    // formatted outside it (on several threads when large and no other
    // block is being formatted), written in row order.
    struct Claim {
        int32_t firstRow = 0, lastRow = 0, column = 0;
        Spans spans;
        std::vector<TextBuffer> parts;
        size_t count = 0;
        bool ready = false;
    };
    bool ClaimsOverlap(int32_t first, int32_t last) const;
    Claim* NewClaim(int32_t first, int32_t last, int32_t column, int32_t columnCount);
    bool FormatClaim(Claim& claim, const SheetcvtCell* cells, bool usePool);
    void EmitReadyClaims();
    void EmitHeadClaim();
    // Waits for the blocks being formatted and writes every claim, rows
    // nobody claimed before them as empty lines.
    int SettleClaims(std::unique_lock<std::mutex>& lock);
    bool WasEmitted(int32_t row, int32_t column) const;
    int MergeLateCells();

    std::deque<PendingRow> pending_;
    std::vector<std::string> spareTexts_;
    int32_t baseRow_ = 0; // row of pending_.front()
    int32_t lastWriteRow_ = -1;
    uint64_t writeCount_ = 0;
    std::vector<EmittedRun> emitted_;
    std::vector<Spans> patterns_;
    std::map<int32_t, std::map<int32_t, std::string>> late_;
    TextBuffer scratch_;

    // Formatted blocks queue up in row order and reach the file through
    // whichever calling thread finds the queue without a writer: it writes
    // every queued block, while the other callers go on formatting theirs.
    // Everything else that writes to the file first writes or waits for
    // the blocks queued before it (Settle).
    void WriteBehind(std::unique_ptr<Claim> claim);
    // Writes the queued blocks unless another thread is writing them.
    void WriteQueued();
    // With writeMutex_ held and no writer: writes until the queue is empty.
    void DrainQueue(std::unique_lock<std::mutex>& lock);
    std::mutex writeMutex_;
    std::condition_variable writeChanged_;
    std::deque<std::unique_ptr<Claim>> toWrite_;  // under writeMutex_
    std::vector<std::unique_ptr<Claim>> written_; // under writeMutex_, for reuse
    bool writerBusy_ = false;                     // under writeMutex_

    // Block writes may come from several threads: the row state above is
    // kept under stateMutex_ while they run.
    std::condition_variable claimsChanged_;
    std::map<int32_t, std::unique_ptr<Claim>> claims_; // by first row
    std::vector<std::unique_ptr<Claim>> spareClaims_;
    int formatting_ = 0;              // claims being formatted
    std::thread::id lastCaller_;      // thread of the last block claimed
    bool severalCallers_ = false;     // blocks have come from more than one thread
    std::atomic<size_t> rowBytes_{0}; // text bytes of a row of the last claim
    std::atomic<bool> writeFailed_{false};
};

// Splits one text row (no line end) into its fields, undoing the quoting.
std::vector<std::string> SplitTextRow(std::string_view line);
// The field form of a cell: quoted when it holds a tab, CR, LF or quote.
void AppendField(std::string& out, std::string_view text);

} // namespace sheetcvt
