// Alarm intervals of many channels at once. A ring FIFO stores each scan as
// one record holding every channel's status word, so walking the records
// once for all the FIFO's listed channels reads the file once instead of
// once per channel. Each channel keeps the state a walk of its own would
// keep, and the shared buffer is shared out afterwards in list order, so the
// caller sees what channel-by-channel calls would have left.
#include "Filacio.h"

#include "ByteOrder.h"
#include "HeaderLayout.h"
#include "RecordWalk.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

using namespace filacio;

namespace {

// The largest step a single-channel walk takes; larger records are refused
// the same way.
constexpr LONG kMaxStepBytes = 64 * 1024;
// Steps are read in chunks of about this size.
constexpr LONG kChunkBytes = 1 << 20;

// One listed channel's walk over its status words.
struct ChannelWalk {
    KQDllAlarmChannel* request = nullptr;
    int order = 0;   // position in the caller's list
    int levels = 0;  // watched levels, 0 to 4
    LONG offset = 0; // of the status word within a step
    int result = 0;  // a result fixed before or during the walk
    bool walked = false;
    LONG scans = 0;       // scans its walk covers
    bool blocked = false; // can hold no further interval
    int open[4] = {-1, -1, -1, -1};
    USHORT previous = 0; // the watched bits of the previous scan
    std::vector<KQDllAlarmData> intervals;
};

// The room of the caller's buffer, shared out among the walks by list order
// as it is used: a channel earlier in the list comes first, and within a
// channel the intervals in the order they opened, as when the channels are
// walked one after another. While the walks run, the intervals held never
// exceed the room: when it is full, an interval opened by a channel takes
// the place of the last interval of the last channel holding any, which can
// then hold no more (its share can only shrink from then on).
class Shares {
public:
    Shares(std::vector<ChannelWalk*> byOrder, long long room)
        : m_byOrder(std::move(byOrder)), m_room(room) {}

    // Whether walk w may open an interval now.
    bool MayOpen(ChannelWalk& w) {
        if (w.blocked) return false;
        if (m_held < m_room) return true;
        if (m_last < 0 || w.order >= m_last) {
            w.blocked = true;
            return false;
        }
        Evict(*m_byOrder[m_last]);
        return true;
    }
    void Opened(const ChannelWalk& w) {
        ++m_held;
        m_last = std::max(m_last, w.order);
    }

private:
    void Evict(ChannelWalk& v) {
        const int index = static_cast<int>(v.intervals.size()) - 1;
        for (int& o : v.open)
            if (o == index) o = -1;
        v.intervals.pop_back();
        v.blocked = true;
        --m_held;
        while (m_last >= 0 && (!m_byOrder[m_last] || m_byOrder[m_last]->intervals.empty()))
            --m_last;
    }

    std::vector<ChannelWalk*> m_byOrder; // null for channels that are not walked
    long long m_room;
    long long m_held = 0;
    int m_last = -1; // the last walk in list order holding an interval
};

// Raw 16-bit status words as stored, turned into the low byte of the host
// value.
inline USHORT AlarmBits(USHORT raw, bool swap) {
    return static_cast<USHORT>((swap ? (raw >> 8) : raw) & 0xFF);
}

inline USHORT LoadRaw(const BYTE* p) {
    USHORT v;
    std::memcpy(&v, p, 2);
    return v;
}

// One scan of walk w whose watched bits changed: the intervals of the
// changed levels close, or open when there is room.
void Step(ChannelWalk& w, USHORT bits, LONG index, Shares& shares) {
    const USHORT changed = bits ^ w.previous;
    for (int j = 0; j < w.levels; ++j) {
        if (!(changed & (1u << j))) continue;
        if (w.open[j] >= 0) {
            w.intervals[w.open[j]].last = index - 1;
            w.open[j] = -1;
        } else if (shares.MayOpen(w)) {
            KQDllAlarmData a;
            a.channel = w.request->channel;
            a.level = static_cast<SHORT>(j + 1);
            a.type = static_cast<SHORT>(w.request->settings ? w.request->settings[j].type : 0);
            a.first = index;
            a.last = -1;
            w.intervals.push_back(a);
            w.open[j] = static_cast<int>(w.intervals.size()) - 1;
            shares.Opened(w);
        }
    }
    w.previous = bits;
}

// Steps that each hold the status words of several walks (ring records) or
// of one (a channel's column).
class AlarmSteps final : public RecordSink {
public:
    AlarmSteps(std::vector<ChannelWalk*> walks, Shares& shares, bool swap, LONG firstIndex)
        : m_walks(std::move(walks)), m_shares(shares), m_swap(swap), m_index(firstIndex) {
        for (ChannelWalk* w : m_walks) {
            const USHORT levelBits = static_cast<USHORT>((1u << w->levels) - 1);
            m_offsets.push_back(w->offset);
            m_masks.push_back(m_swap ? static_cast<USHORT>(levelBits << 8) : levelBits);
            m_previous.push_back(0);
        }
    }

    void take(const BYTE* steps, LONG count, LONG stride) override {
        const std::size_t n = m_walks.size();
        const LONG* offsets = m_offsets.data();
        const USHORT* masks = m_masks.data();
        USHORT* previous = m_previous.data();
        for (LONG i = 0; i < count; ++i, ++m_index) {
            const BYTE* step = steps + static_cast<std::size_t>(i) * stride;
            // Alarm bits rarely change: one test over all the walks first.
            USHORT any = 0;
            for (std::size_t k = 0; k < n; ++k)
                any |= (LoadRaw(step + offsets[k]) ^ previous[k]) & masks[k];
            if (!any) continue;
            for (std::size_t k = 0; k < n; ++k) {
                const USHORT raw = LoadRaw(step + offsets[k]) & masks[k];
                if (raw == previous[k]) continue;
                previous[k] = raw;
                Step(*m_walks[k], AlarmBits(raw, m_swap), m_index, m_shares);
            }
        }
    }
    // Steps are walked in order on one thread: the walk is never split.
    std::unique_ptr<RecordSink> from(LONG) const override { return nullptr; }
    void skip(LONG) override {}

private:
    std::vector<ChannelWalk*> m_walks;
    Shares& m_shares;
    bool m_swap;
    LONG m_index;
    std::vector<LONG> m_offsets;
    std::vector<USHORT> m_masks;
    std::vector<USHORT> m_previous; // watched bits as stored
};

// Progress over all the scans of an extraction.
class ProgressSteps final : public RecordSink {
public:
    ProgressSteps(RecordSink& inner, KQAlarmProgress progress, void* context, long long& done,
                  long long total)
        : m_inner(inner), m_progress(progress), m_context(context), m_done(done), m_total(total) {}
    void take(const BYTE* steps, LONG count, LONG stride) override {
        m_inner.take(steps, count, stride);
        m_done += count;
        if (m_progress) m_progress(m_context, m_done, m_total);
    }
    std::unique_ptr<RecordSink> from(LONG) const override { return nullptr; }
    void skip(LONG) override {}

private:
    RecordSink& m_inner;
    KQAlarmProgress m_progress;
    void* m_context;
    long long& m_done;
    long long m_total;
};

} // namespace

int CFilacio::walkSteps(long long offset, LONG count, LONG stride, RecordSink& sink, BYTE* buffer,
                        LONG bufferBytes) {
    if (count <= 0) return 0;
    if (int rc = seekTo(offset)) return rc;
    const LONG perChunk = std::max<LONG>(1, bufferBytes / stride);
    while (count > 0) {
        const LONG n = std::min(count, perChunk);
        DWORD got = 0;
        const int rc = ReadFile(buffer, static_cast<DWORD>(n) * static_cast<DWORD>(stride), &got);
        const LONG whole = static_cast<LONG>(got / static_cast<DWORD>(stride));
        if (whole > 0) sink.take(buffer, whole, stride);
        if (rc) return rc;
        count -= n;
    }
    return 0;
}

int CFilacio::GetKqFileChsAlarmData(LONG channels, KQDllAlarmChannel* list, KQDllAlarmData* alarms,
                                    int* alarmCount, int capacity, KQAlarmProgress progress,
                                    void* context) {
    if (channels <= 0) return 0;
    if (!list || !alarmCount || *alarmCount < 0) {
        for (LONG k = 0; list && k < channels; ++k) {
            list[k].result = FILE_ACCESS_RANGE;
            list[k].first = alarmCount ? *alarmCount : 0;
            list[k].count = 0;
        }
        return FILE_ACCESS_RANGE;
    }
    // Without a buffer nothing is opened, as in the single-channel walk.
    const long long room =
        alarms ? std::max(0LL, static_cast<long long>(capacity) - *alarmCount) : 0;
    std::vector<ChannelWalk> walks(static_cast<std::size_t>(channels));
    std::vector<ChannelWalk*> byOrder(walks.size(), nullptr);

    // Each channel's scans and the checks its own call would make first.
    long long total = 0;
    for (LONG k = 0; k < channels; ++k) {
        ChannelWalk& w = walks[k];
        KQDllAlarmChannel& r = list[k];
        w.request = &r;
        w.order = static_cast<int>(k);
        w.levels = std::clamp<int>(r.alarmSettingCount, 0, 4);
        const Fifo* f = fifoAt(r.unit, r.fifo);
        if (!f) {
            w.result = FILE_ACCESS_RANGE;
            continue;
        }
        if (f->header.flags & kqformat::kFifoRing) {
            w.offset = kqformat::StampBytes(f->header.flags) +
                       getOffsetPerScan(r.unit, r.fifo, r.scanPosition);
            w.scans = f->scans; // less the scan after the file's end, found per FIFO below
        } else {
            if (r.sampleSize < 2 || r.sampleSize > kMaxStepBytes) {
                w.result = FILE_ACCESS_RANGE;
                continue;
            }
            w.scans = f->scans;
            const long long column = channelColumnOffset(r.unit, r.fifo, r.scanPosition);
            if (w.scans > 0 && column + static_cast<long long>(w.scans) * r.sampleSize >
                                   f->size - 4 - kFifoHeaderSize) {
                w.result = FILE_ACCESS_RANGE;
                continue;
            }
            w.offset = 0;
            total += w.scans;
        }
        w.walked = true;
        byOrder[k] = &w;
    }

    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[kChunkBytes]);
    BYTE small[kMaxStepBytes];
    BYTE* chunk = buffer ? buffer.get() : small;
    const LONG chunkBytes = buffer ? kChunkBytes : kMaxStepBytes;
    const bool swap = swapped();
    long long done = 0;
    int failure = 0;   // 2 once a read failed
    int failedAt = -1; // the first channel in list order whose walk failed
    auto fail = [&](int rc, const std::vector<ChannelWalk*>& group) {
        failure = rc;
        for (ChannelWalk* w : group)
            if (failedAt < 0 || w->order < failedAt) failedAt = w->order;
    };

    // Ring FIFOs in the order their first channel is listed: one walk of the
    // records for all their channels.
    struct RingFifo {
        int unit, fifo;
        std::vector<ChannelWalk*> walks;
    };
    std::vector<RingFifo> rings;
    for (ChannelWalk& w : walks) {
        if (!w.walked) continue;
        const Fifo* f = fifoAt(w.request->unit, w.request->fifo);
        if (!(f->header.flags & kqformat::kFifoRing)) continue;
        auto it = std::find_if(rings.begin(), rings.end(), [&](const RingFifo& g) {
            return g.unit == w.request->unit && g.fifo == w.request->fifo;
        });
        if (it == rings.end()) {
            rings.push_back(RingFifo{w.request->unit, w.request->fifo, {}});
            it = rings.end() - 1;
        }
        it->walks.push_back(&w);
    }
    // A newest scan stamped after the file's end belongs to no finished
    // recording and is left out, as in the single-channel walk.
    std::vector<LONG> ringScans(rings.size(), 0);
    for (std::size_t g = 0; g < rings.size(); ++g) {
        const Fifo* f = fifoAt(rings[g].unit, rings[g].fifo);
        LONG n = f->scans;
        int rc = 0;
        if (n > 0 && (f->header.flags & kqformat::kFifoPCTimes)) {
            LONGLONG newest = 0;
            rc = GetKqFileFifoScanDataEndPCTime(rings[g].unit, rings[g].fifo, n, &newest);
            if (rc == 0 && newest > m_head.endPCTime) --n;
        }
        ringScans[g] = n;
        if (rc == FILE_ACCESS_READ) fail(rc, rings[g].walks);
        const LONG b = f->header.bytesPerScan;
        std::vector<ChannelWalk*> kept;
        for (ChannelWalk* w : rings[g].walks) {
            w->scans = n;
            if (rc) {
                w->result = rc;
            } else if (n > 0 && (w->offset + 2 > b || b <= 0 || b > kMaxStepBytes)) {
                w->result = FILE_ACCESS_RANGE;
            } else {
                kept.push_back(w);
                continue;
            }
            w->walked = false;
            byOrder[w->order] = nullptr;
        }
        rings[g].walks = kept;
        if (!kept.empty()) total += n;
    }
    Shares shares(byOrder, room);
    for (std::size_t g = 0; g < rings.size() && !failure; ++g) {
        if (rings[g].walks.empty() || ringScans[g] <= 0) continue;
        const Fifo* f = fifoAt(rings[g].unit, rings[g].fifo);
        const LONG b = f->header.bytesPerScan;
        const LONG n = ringScans[g];
        const long long tail =
            std::min<long long>(n, static_cast<long long>(f->capacity) - f->header.oldest);
        AlarmSteps steps(rings[g].walks, shares, swap, 0);
        ProgressSteps counted(steps, progress, context, done, total);
        int rc = walkSteps(f->dataOffset + static_cast<long long>(f->header.oldest) * b,
                           static_cast<LONG>(tail), b, counted, chunk, chunkBytes);
        // The storage wraps to its start; the same steps carry the walks'
        // state and indices on.
        if (rc == 0 && n > tail)
            rc = walkSteps(f->dataOffset, static_cast<LONG>(n - tail), b, counted, chunk,
                           chunkBytes);
        if (rc) fail(rc, rings[g].walks);
    }
    // Channel-block FIFOs: each listed channel's column on its own.
    for (ChannelWalk& w : walks) {
        if (failure) break;
        if (!w.walked || w.scans <= 0) continue;
        const KQDllAlarmChannel& r = *w.request;
        const Fifo* f = fifoAt(r.unit, r.fifo);
        if (f->header.flags & kqformat::kFifoRing) continue;
        AlarmSteps steps({&w}, shares, swap, 0);
        ProgressSteps counted(steps, progress, context, done, total);
        const long long column = channelColumnOffset(r.unit, r.fifo, r.scanPosition);
        if (int rc = walkSteps(f->dataOffset + column, w.scans, r.sampleSize, counted, chunk,
                               chunkBytes))
            fail(rc, {&w});
    }

    // The buffer shared out in list order.
    int answer = 0;
    for (LONG k = 0; k < channels; ++k) {
        ChannelWalk& w = walks[k];
        KQDllAlarmChannel& r = list[k];
        r.first = *alarmCount;
        r.count = 0;
        if (failure && static_cast<int>(k) >= failedAt) {
            r.result = failure;
        } else if (!w.walked) {
            r.result = w.result;
        } else if (w.scans <= 0) {
            r.result = 0;
        } else {
            const int fits = std::max(0, capacity - *alarmCount);
            const int n = std::min<int>(static_cast<int>(w.intervals.size()), fits);
            if (n > 0) std::copy_n(w.intervals.begin(), n, alarms + *alarmCount);
            r.count = n;
            *alarmCount += n;
            // The channel's own walk stops with 18 once the buffer is full
            // and none of its intervals is still open.
            const bool allClosed = std::all_of(w.intervals.begin(), w.intervals.begin() + n,
                                               [](const KQDllAlarmData& a) { return a.last >= 0; });
            r.result = (*alarmCount >= capacity && allClosed) ? FILE_ACCESS_ALARM_BUFFER_FULL : 0;
        }
        if (!answer && r.result) answer = r.result;
    }
    return answer;
}
