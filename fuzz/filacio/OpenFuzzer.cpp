// libFuzzer target: the input is written to a private file, opened as a data
// file, and every header accessor and scan read is walked over what opened.
#include "Filacio.h"

#include "FuzzInputFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The input's file in the run's private folder, which the helper removes
// when the process ends.
const std::string& InputPath() {
    // The static is set on the first call and kept, so writing, opening and removing the input all
    // use one path for the life of the process.
    static const std::string path = fuzzinput::InputPath("filacio-open-fuzz", "input.kqd");
    return path;
}

// Reads are capped so that a declared scan count cannot ask for gigabytes.
constexpr int kMaxScans = 4096;

void WalkReads(CFilacio& file, LONG channelCount) {
    LONG units = 0;
    KQFileUnitHeaderR0100 uh;
    // Units are found by asking for index 0, 1, 2 and so on until a header call fails, so the walk
    // does not depend on the unit count in the file header.
    for (int u = 0; file.GetKqFileUnitDataHeader(u, &uh) == 0; ++u) {
        ++units;
        // Goes one index past the declared count: with fifoCount 2 it asks for 0, 1 and 2. A
        // negative count is raised to 0, which still leaves one request. A refused FIFO is
        // skipped, not taken as the end of the unit.
        for (int f = 0; f < std::max<LONG>(uh.fifoCount, 0) + 1; ++f) {
            KQFileFifoHeaderR0102 fh;
            if (file.GetKqFileFifoHeader(u, f, &fh) != 0) continue;
            const int scans = std::min<int>(file.GetKQFileMaxFifoDataNum(), kMaxScans);
            std::vector<LONGLONG> pcs(scans + 1);
            std::vector<KQTime> kqs(scans + 1);
            // Six bytes a scan is the larger of the two sample sizes tried below, so one buffer
            // serves both. The extra scan keeps the buffer from being empty when scans is 0.
            std::vector<char> samples(6 * (scans + 1));
            file.GetKqFileFifoPCTime(u, f, pcs.data(), scans);
            LONGLONG end = 0;
            file.GetKqFileFifoScanDataEndPCTime(u, f, scans, &end);
            for (int position = 0; position < 3; ++position) {
                for (int size : {4, 6}) {
                    file.GetKqFileFifoData(u, f, position, pcs.data(), kqs.data(), samples.data(),
                                           scans, size, 0);
                    // This read passes no PC times and the next one no KQTime array, so each
                    // output is left out once while the other is asked for.
                    file.GetKqFileFifoDataByIndex(u, f, position, nullptr, kqs.data(),
                                                  samples.data(), scans / 2, size, scans / 3);
                    file.GetKqCfFileFifoScanDataByIndex(u, f, position, pcs.data(), nullptr,
                                                        samples.data(), scans / 3, size, 0, 2, 1);
                }
            }
            KQDllChReadBuffer buffers[3];
            std::vector<char> columns[3];
            for (int k = 0; k < 3; ++k) {
                // Every column has room for 6-byte samples, although only the middle buffer asks
                // for them and the other two take 4.
                columns[k].resize(6 * (scans + 1));
                buffers[k] = KQDllChReadBuffer{0, k == 1 ? 6 : 4, columns[k].data(), 0};
            }
            file.GetKqFileFifoData(u, f, 0, scans, 3, buffers);
            // The one-pass read with stamps, from the middle, for each
            // first channel; the buffers are reset since each read moves them.
            for (int position = 0; position < 3; ++position) {
                for (int k = 0; k < 3; ++k)
                    buffers[k].next = columns[k].data();
                // The two scan arguments add up to scans, so the read can reach the last scan
                // without outgrowing the arrays: 10 scans give 3 and 7.
                file.GetKqFileFifoScans(u, f, position, scans / 3, scans - scans / 3, 3, buffers,
                                        pcs.data(), kqs.data());
            }
            for (int k = 0; k < 3; ++k)
                buffers[k].next = columns[k].data();
            KQFileAlarmR0100 settings[4] = {};
            KQDllAlarmData alarms[16];
            for (LONG c = 0; c < std::min<LONG>(channelCount, 8); ++c) {
                KQFileChannelR0102 ch{};
                if (file.GetKqFileChannelInfo(c, &ch) != 0) continue;
                int count = 0;
                // Unit, FIFO and position come from the channel's own record, not from u and f, so
                // the same channels are asked for again under each FIFO. The sample size is the
                // low byte of type plus 2: 2 gives 4 and 4 gives 6. The final 16 is the length of
                // alarms.
                file.GetKqFileChAlarmData(ch.unitIndex, ch.fifoIndex, ch.scanPosition, ch.number,
                                          (ch.type & 0xFF) + 2, 4, ch.alarms, alarms, &count, 16);
            }
            int count = 0;
            file.GetKqFileChAlarmData(u, f, 0, 0, 4, 9, settings, alarms, &count, 16);
        }
    }
    file.GetLastDataPCTime();
    KQTime start{1000, 1}, end{2000, 999};
    file.GetRoundStartEndTime(&start, &end);
}

// The reader is local to this function, so it is destroyed before the caller removes the file.
void OpenAndWalk() {
    CFilacio file;
    if (file.openReadFileInfo(InputPath().c_str()) != 0) return;

    // The zeros matter: the result of the header call is not checked, and a count it left unset
    // must give an empty loop below.
    LONG counts[19] = {};
    LONG commentLength = 0, unitCount = 0, refCount = 0;
    GUID g1, g2;
    KQFileTimeZoneR0100 tz;
    KQTime t1, t2;
    LONGLONG n1, n2, n3;
    SHORT s1, s2;
    int order;
    LONG version, w[6];
    file.GetKqFileHeader(&order, &version, &s1, &s2, &tz, &w[0], &w[1], &g1, &n1, &w[2], &w[3], &n2,
                         &n3, &t1, &t2, &w[4], &commentLength, &counts[0], &counts[1], &counts[2],
                         &counts[3], &counts[4], &counts[5], &counts[6], &counts[7], &counts[8],
                         &counts[9], &counts[10], &counts[11], &counts[12], &counts[13],
                         &counts[14], &counts[15], &g2, &refCount, &unitCount);
    std::vector<char> comment(static_cast<std::size_t>(commentLength) + 1);
    file.GetKqFileComment(comment.data(), commentLength + 1);

    for (LONG i = 0; i < counts[0]; ++i) {
        KQFileChannelR0102 ch;
        file.GetKqFileChannelInfo(i, &ch);
    }
    // The call is given no array length, so the room must come from the header's count. The extra
    // element keeps the pointer valid when that count is 0; timers and groups are sized the same
    // way.
    std::vector<KQFileConstantR0100> constants(counts[4] + 1);
    file.GetKqFileConstants(constants.data());
    for (LONG i = 0; i < counts[6]; ++i) {
        KQFileMathR0100 m;
        file.GetKqFileMathChExpression(i, &m);
    }
    std::vector<KQFileTimerR0100> timers(counts[8] + 1);
    file.GetKqFileTimers(timers.data());
    std::vector<KQFileGroupR0100> groups(counts[10] + 1);
    file.GetKqFileGroupInfo(reinterpret_cast<char*>(groups.data()));
    for (LONG g = 0; g < counts[10]; ++g) {
        char name[32];
        file.GetKqFileGroupName(g, name);
        for (int s = 0; s < 32; ++s) {
            KQFileDispChR0100 slot;
            file.GetKqFileGroupChInfo(g, s, &slot);
        }
    }
    for (LONG i = 0; i < counts[14]; ++i) {
        KQFileMarkR0100 mark;
        file.GetKqFileMarkData(i, &mark);
    }
    for (LONG i = 0; i < refCount; ++i) {
        LONGLONG number;
        file.GetKqFileRefFileNo(i, &number);
    }
    KQFileFacts facts;
    file.GetKqFileFacts(&facts);
    WalkReads(file, counts[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Put(InputPath(), data, size);
    OpenAndWalk();
    std::remove(InputPath().c_str()); // nothing is left behind, however the run ends
    return 0;
}
