// kqdump <file>: prints a data file's header facts, units, FIFOs, channels,
// marks and its first and last scans, as the access library reads them.
#include "Filacio.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Decimals beyond what a double holds say nothing more; a damaged record's
// count must not become a printf precision of gigabytes.
constexpr int kMaxDecimals = 15;

// Gives the reason main prints when openReadFileInfo returns a nonzero result. The number is
// printed beside the text, so a code that lands in the default case can still be told apart. The
// strings are literals, so the caller has nothing to free.
const char* ResultMeaning(int rc) {
    switch (rc) {
    case 1:
        return "the file cannot be opened";
    case 2:
        return "a read or seek failed";
    case 4:
        return "not a data file";
    case 13:
        return "the file version is newer than this library reads";
    case 14:
        return "the file type is invalid";
    default:
        return "unexpected result";
    }
}

// Formats in UTC so that the same file prints the same text whatever the machine's time zone. For
// example, seconds 1767225600 with 0 milliseconds becomes "2026-01-01 00:00:00.000 UTC". The
// seconds are copied into a time_t first because gmtime_r takes a pointer to that type.
std::string TimeText(const KQTime& t) {
    const std::time_t seconds = t.seconds;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d UTC", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(t.milliseconds));
    return text;
}

// Copies a fixed-width text field of a record. A field filled to its last byte has no terminator,
// so the length search stops at width; width must therefore not exceed the size of the array
// passed in.
std::string Text(const char* field, std::size_t width) {
    return std::string(field, strnlen(field, width));
}

// Goes through kqformat::ValueType, as SampleText does, so the printed type name and the way a
// sample is scaled come from the same reading of the type field.
const char* TypeName(LONG type) {
    switch (kqformat::ValueType(type)) {
    case kqformat::kTypeInt16:
        return "int16";
    case kqformat::kTypeUInt16:
        return "uint16";
    case kqformat::kTypeInt32:
        return "int32";
    case kqformat::kTypeUInt32:
        return "uint32";
    case kqformat::kTypeFloat:
        return "float";
    default:
        return "unknown";
    }
}

// One sample as text: the scaled value or the name of its state.
std::string SampleText(const KQFileChannelR0102& ch, const char* sample) {
    // A sample starts with a two-byte status word, followed by the value. memcpy reads it without
    // requiring the buffer to be aligned for uint16_t.
    uint16_t status;
    std::memcpy(&status, sample, 2);
    const int state = kqformat::SampleStateOf(status);
    if (state == kqformat::kStateNoValue) return "";
    if (const char* name = kqformat::SampleStateName(state); *name) return name;
    // A combination without a name: "?" when it is one of the states
    // without a value, the value otherwise.
    if (state == kqformat::kStateOther && (status & 0x8000)) return "?";
    // Integer samples are stored as whole counts of the last decimal place: a raw 853 with one
    // decimal is multiplied by 0.1 and prints as 85.3. Float samples already hold the real value,
    // so they skip the scaling and print with three decimals whatever the channel's decimals field
    // says.
    double value = kqformat::DecodeSample(ch.type, sample).value;
    const int base = kqformat::ValueType(ch.type);
    // The same clamped count feeds both the power of ten and the printf precision, so the two
    // cannot disagree. A negative count is treated as 0.
    const int decimals = std::clamp<int>(ch.decimals, 0, kMaxDecimals);
    if (base != kqformat::kTypeFloat) value *= std::pow(10.0, -decimals);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", base == kqformat::kTypeFloat ? 3 : decimals, value);
    std::string out = text;
    // The low byte of the status carries the alarm information and is shown as a plain decimal
    // number, so status 0x0002 adds " [alarm 2]". Samples that returned earlier with a state name
    // or an empty string do not get this suffix.
    if (status & 0xFF) out += " [alarm " + std::to_string(status & 0xFF) + "]";
    return out;
}

// The channel's number as users count (from 1).
long long ChannelNumber(const KQFileChannelR0102& ch) {
    // Widened before the addition, so the largest 32-bit number cannot overflow. A stored number 0
    // prints as CH00001.
    return static_cast<long long>(ch.number) + 1;
}

// Prints one scan of one FIFO, reading a single sample per matching channel. The index counts from
// 0 within the scans the FIFO holds, so the caller must pass a value from 0 to scans - 1.
void PrintScan(CFilacio& file, const std::vector<KQFileChannelR0102>& channels, int unit, int fifo,
               int index, const char* label) {
    LONGLONG pc = 0;
    // The -1 marks "no time delivered". If the read leaves it unchanged, the header line says "no
    // unit time" instead of printing a made-up date.
    KQTime kq{0, -1};
    std::printf("    %s scan (%d):", label, index);
    // Channels of one FIFO share the scan's times, so the times are requested with the first
    // matching channel and null pointers are passed for the rest. The flag also ends the header
    // line exactly once; if it is still false after the loop, no channel belonged to this FIFO.
    bool stamped = false;
    for (const auto& ch : channels) {
        if (ch.unitIndex != unit || ch.fifoIndex != fifo) continue;
        char sample[6] = {};
        // The low byte of the type is the value's width in bytes, and 2 is added for the status
        // word. Type 0x0002 thus gives 4 bytes per sample.
        const int size = (ch.type & 0xFF) + 2;
        const int rc = file.GetKqFileFifoData(unit, fifo, ch.scanPosition, stamped ? nullptr : &pc,
                                              stamped ? nullptr : &kq, sample, 1, size, index);
        if (!stamped) {
            std::printf(" PC %" PRId64 ", %s\n", static_cast<int64_t>(pc),
                        kq.milliseconds >= 0 ? TimeText(kq).c_str() : "no unit time");
            stamped = true;
        }
        // A failed read is reported on that channel's own line and the loop goes on, so one
        // unreadable channel does not hide the others.
        std::printf("      CH%05lld %s\n", ChannelNumber(ch),
                    rc ? ("read failed, result " + std::to_string(rc)).c_str()
                       : SampleText(ch, sample).c_str());
    }
    if (!stamped) std::printf(" no channels\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kqdump <data file>\n");
        // Exit status 2 means wrong usage; 1 means the file could not be opened as a data file.
        return 2;
    }
    CFilacio file;
    const int rc = file.openReadFileInfo(argv[1]);
    if (rc) {
        std::fprintf(stderr, "kqdump: %s: result %d: %s\n", argv[1], rc, ResultMeaning(rc));
        return 1;
    }

    KQFileFacts h{};
    file.GetKqFileFacts(&h);
    const int order = h.byteOrder;
    const LONG version = h.version, processing = h.processingState, creator = h.creator,
               startCond = h.startCondition, endCond = h.endCondition;
    const SHORT type = h.fileType, flags = h.flags;
    const LONGLONG number = h.fileNumber, startPC = h.startPCTime, endPC = h.endPCTime;
    const KQTime start = h.startTime, end = h.endTime;
    // Counts and record sizes of the blocks, in header order.
    const LONG c[16] = {h.channelCount,  h.channelRecordSize, h.alarmsPerChannel, h.alarmSize,
                        h.constantCount, h.constantSize,      h.mathCount,        h.mathSize,
                        h.timerCount,    h.timerSize,         h.groupCount,       h.groupSize,
                        h.slotSize,      h.slotsPerGroup,     h.markCount,        h.markSize};
    const LONG refCount = h.refFileCount, unitCount = h.unitCount;
    // Unsigned, so that the shift by 24 brings in zeros even when the top bit is set. A version of
    // 0x01020304 prints as R1.02.03.04.
    const auto v = static_cast<uint32_t>(version);
    std::printf("File: %s\n", argv[1]);
    std::printf("Byte order: %s\n", order == 0 ? "big-endian" : "little-endian");
    // The flags are a signed 16-bit field; the mask drops the sign extension, so 0x8001 prints
    // with four digits and not as 0xffff8001.
    std::printf("Version: R%d.%02d.%02d.%02d  type %d  flags 0x%04x%s\n", v >> 24, (v >> 16) & 0xFF,
                (v >> 8) & 0xFF, v & 0xFF, type, static_cast<unsigned>(flags) & 0xFFFF,
                (flags & 2) ? " (recovered)" : "");
    static const char* const kStates[] = {"as recorded", "synchronised", "combined"};
    std::printf("Processing: %s  creator %d  file number %" PRId64 "\n",
                processing >= 0 && processing <= 2 ? kStates[processing] : "unknown",
                static_cast<int>(creator), static_cast<int64_t>(number));
    std::printf("Start: %s  PC %" PRId64 "  condition %d\n", TimeText(start).c_str(),
                static_cast<int64_t>(startPC), static_cast<int>(startCond));
    std::printf("End:   %s  PC %" PRId64 "  condition %d\n", TimeText(end).c_str(),
                static_cast<int64_t>(endPC), static_cast<int>(endCond));
    std::printf("Comment: \"%s\"\n", file.m_pComment ? file.m_pComment : "");
    std::printf("Blocks: %d channels (%d-byte records), %d constants, %d math, %d timers, "
                "%d display groups, %d marks, %d referenced files\n",
                c[0], c[1], c[4], c[6], c[8], c[10], c[14], static_cast<int>(refCount));

    // A negative count yields an empty list here and no pass through the loop below, instead of a
    // huge allocation.
    std::vector<KQFileChannelR0102> channels(std::max<LONG>(c[0], 0));
    for (LONG i = 0; i < c[0]; ++i) {
        channels[i] = KQFileChannelR0102{};
        file.GetKqFileChannelInfo(i, &channels[i]);
    }
    std::printf("Units: %d\n", static_cast<int>(unitCount));
    for (int u = 0; u < unitCount; ++u) {
        KQFileUnitHeaderR0100 uh{};
        file.GetKqFileUnitDataHeader(u, &uh);
        std::printf("Unit %d: identity 0x%016" PRIx64 ", word 0x%08x, %d FIFO(s)\n", u,
                    static_cast<uint64_t>(uh.identity), static_cast<unsigned>(uh.word),
                    static_cast<int>(uh.fifoCount));
        for (int f = 0; f < uh.fifoCount; ++f) {
            KQFileFifoHeaderR0102 fh{};
            file.GetKqFileFifoHeader(u, f, &fh);
            // Either index being -1 marks a FIFO without scans. Otherwise both ends are included,
            // so first 5 and last 9 give 5 scans. The subtraction is unsigned because extreme
            // values from a file would overflow signed arithmetic.
            const bool empty = fh.firstScan == -1 || fh.lastScan == -1;
            const int scans = empty ? 0
                                    : static_cast<int>(static_cast<uint32_t>(fh.lastScan) -
                                                       static_cast<uint32_t>(fh.firstScan) + 1);
            std::printf("  FIFO %d: %s%s%s, interval %d ms x %d, %d scans, %d bytes per scan, "
                        "oldest at %d\n",
                        f, (fh.flags & kqformat::kFifoRing) ? "ring" : "channel blocks",
                        (fh.flags & kqformat::kFifoPCTimes) ? ", PC times" : "",
                        (fh.flags & kqformat::kFifoKQTimes) ? ", unit times" : "", fh.interval,
                        fh.recordFactor, scans, fh.bytesPerScan, fh.oldest);
            // The channel list covers the whole file, so it is filtered by unit and FIFO, the same
            // test PrintScan uses. Both must match, since FIFO indexes start again at 0 in each
            // unit.
            for (const auto& ch : channels) {
                if (ch.unitIndex != u || ch.fifoIndex != f) continue;
                std::printf("    CH%05lld %-16s %-32s %-8s %s, %d decimals, position %d\n",
                            ChannelNumber(ch), Text(ch.tag, 16).c_str(),
                            Text(ch.comment, 32).c_str(), Text(ch.unitText, 8).c_str(),
                            TypeName(ch.type), ch.decimals, ch.scanPosition);
            }
            // With a single scan, both calls read index 0 and print the same data under the two
            // labels.
            if (scans > 0) {
                PrintScan(file, channels, u, f, 0, "first");
                PrintScan(file, channels, u, f, scans - 1, "last");
            }
        }
    }
    for (LONG i = 0; i < c[14]; ++i) {
        KQFileMarkR0100 m{};
        file.GetKqFileMarkData(i, &m);
        std::printf("Mark %d: PC %" PRId64 "  group %d  flags 0x%04x%s  \"%s\"\n", i,
                    static_cast<int64_t>(m.pcTime), m.group,
                    static_cast<unsigned>(m.flags) & 0xFFFF, (m.flags & 0x8000) ? " trigger" : "",
                    Text(m.text, 16).c_str());
    }
    return 0;
}
