// Block summaries of one sample buffer, and the range folds that read
// either the samples or the summaries.
//
// A summary block holds what a minimum/maximum fold over its samples needs
// to be replayed without them: the lowest and highest value taken after the
// block's last "-OVER" and "+OVER" sample, whether such a sample occurs, and
// the OR of the alarm bytes. Blocks are 100 and 1000 samples long, starting
// at index 0, so that a column of a graph at a zoom of 100 or 1000 samples
// per pixel is one block, and the few blocks of other zooms are joined by a
// short scan of their ends. Applying the blocks in index order gives exactly
// the answer of a fold over every sample, including which of two equal
// floats (0 and -0) is kept and an infinity replaced by a later "+OVER".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace chsummary {

// What a sample of the status word's high byte does to a range fold.
enum SampleRole : uint8_t {
    kTakesValue, // a value or a state without a name: the value counts
    kSkipped,    // no value, "SKIP", "ILLEGAL", "LACK", "INVALID"
    kSetsHigh,   // "+OVER": the maximum becomes the highest number
    kSetsLow,    // "-OVER": the minimum becomes the lowest number
};
SampleRole RoleOf(uint16_t statusWord);

// The value kinds a buffer stores, by the channel's data type.
enum class Storage { kNone, kInt16, kUInt16, kInt32, kUInt32, kFloat };
Storage StorageOf(int32_t dataType);

constexpr int kSmallBlock = 100;
constexpr int kLargeBlock = 1000;

class Summaries {
public:
    virtual ~Summaries() = default;
    Storage GetStorage() const { return m_storage; }
    int64_t GetCount() const { return m_count; }
    // True when any sample of first..last (inside the buffer) has an alarm
    // bit of mask set.
    bool AnyAlarm(const uint8_t* buffer, int stride, int64_t first, int64_t last,
                  uint8_t mask) const;
    // The OR of the alarm bytes of first..last (inside the buffer): whole
    // blocks from the summaries, the samples at the ends one by one.
    uint8_t AlarmBits(const uint8_t* buffer, int stride, int64_t first, int64_t last) const;

protected:
    Summaries(Storage storage, int64_t count);
    friend struct SummariesAccess;
    Storage m_storage;
    int64_t m_count;
    std::unique_ptr<uint8_t[]> m_alarms[2]; // per block of each size
};

// Builds the summaries of count samples of the given storage; null when the
// storage has none or memory runs out (queries then scan the samples).
std::shared_ptr<const Summaries> Build(Storage storage, const uint8_t* buffer, int stride,
                                       int64_t count);

// The running state of a minimum/maximum fold of the range queries, in the
// query's number kind Q (int32_t, uint32_t or float).
template <typename Q> struct MinMaxFold { Q lo, hi; };

// Folds first..last (clamped to the buffer) of a buffer of that storage
// into fold, reading whole blocks from summaries when given (they must be
// the buffer's own and of that storage), else every sample.
void FoldInt(Storage storage, const uint8_t* buffer, int stride, int64_t count, int64_t first,
             int64_t last, const Summaries* summaries, MinMaxFold<int32_t>& fold);
// FoldInt of n ranges of length samples, range k starting at first + k *
// step, into folds[k]; the storage and the summaries are resolved once.
void FoldIntColumns(Storage storage, const uint8_t* buffer, int stride, int64_t count,
                    int64_t first, int64_t step, int64_t length, int n, const Summaries* summaries,
                    MinMaxFold<int32_t>* folds);
void FoldUInt32(const uint8_t* buffer, int stride, int64_t count, int64_t first, int64_t last,
                const Summaries* summaries, MinMaxFold<uint32_t>& fold);
void FoldFloat(const uint8_t* buffer, int stride, int64_t count, int64_t first, int64_t last,
               const Summaries* summaries, MinMaxFold<float>& fold);

// The smallest and largest value among n samples of a 16-bit storage
// packed 4 bytes apart from p, taking only the samples with a value (status
// word bits 15 and 8 to 10 clear); false when none has one. Runs of plain
// values are read a vector at a time.
bool ValueExtremes16(Storage storage, const uint8_t* p, int64_t n, int32_t& lo, int32_t& hi);

} // namespace chsummary
