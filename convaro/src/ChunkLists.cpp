/*
 * Splits a range into consecutive chunks: by arithmetic for records, by list position for
 * channels, and by a running sum for groups. The functions share no state. A range or chunk size
 * they reject gives an empty list.
 */
#include "ChunkLists.h"

#include <algorithm>

ChunkList RecordChunkList(int first, int last, int step, int perFile) {
    ChunkList chunks;
    if (step < 1 || perFile < 1 || first < 0 || last < first) return chunks;
    // The division drops the tail that the step misses: first 0, last 10, step 3 gives span 3, 4
    // records and end 9; perFile 2 then yields 0..3 and 6..9.
    const long long span = (last - first) / step; // last record reached: first + span * step
    const long long records = span + 1;
    const long long count = (records + perFile - 1) / perFile;
    const long long end = first + span * step;
    for (long long i = 0; i < count; ++i) {
        const long long a = first + i * step * static_cast<long long>(perFile);
        const long long b = std::min(a + static_cast<long long>(step) * (perFile - 1), end);
        chunks.push_back({static_cast<int>(a), static_cast<int>(b)});
    }
    return chunks;
}

ChunkList ChannelChunkList(const std::vector<KQFileChannelR0102>& sorted, int perFile) {
    ChunkList chunks;
    if (perFile < 1) return chunks;
    const size_t count = sorted.size();
    for (size_t i = 0; i < count; i += static_cast<size_t>(perFile)) {
        const size_t lastIndex = std::min(i + static_cast<size_t>(perFile), count) - 1;
        chunks.push_back({sorted[i].number, sorted[lastIndex].number});
    }
    return chunks;
}

ChunkList GroupChunkList(int firstGroup, int lastGroup, int limit,
                         const std::function<int(int group)>& countGroupChannels) {
    ChunkList chunks;
    if (firstGroup < 1 || lastGroup < firstGroup) return chunks;
    Chunk open{firstGroup, firstGroup};
    int sum = 0;
    for (int g = firstGroup; g <= lastGroup; ++g) {
        const int n = countGroupChannels(g);
        // Testing g against open.first keeps a chunk with nothing in it from being closed when the
        // first group alone exceeds the limit. With limit 252, groups of 200, 60 and 100 channels
        // give 1..1 and 2..3.
        if (sum + n > limit && g != open.first) {
            chunks.push_back(open);
            open = {g, g};
            sum = 0;
        }
        sum += n;
        open.last = g;
    }
    chunks.push_back(open);
    return chunks;
}
