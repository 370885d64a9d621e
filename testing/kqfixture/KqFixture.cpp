/*
 * Lays out a file description as bytes in either byte order and provides ready-made descriptions.
 * Build writes the header, then the units with their FIFOs, and notes the offsets of the parts in
 * a Layout, which the Put functions can use to overwrite single numbers afterwards. Sizes are
 * written ahead of the data, so UnitSize and FifoSize must agree with what FifoData produces. The
 * header's own size is known only at its end and is patched in at offset 4.
 */
#include "KqFixture.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kqfixture {
namespace {

// Appends numbers most or least significant byte first.
class Out {
public:
    explicit Out(Order order) : m_order(order) {}

    // Writes the low width bytes of value. 0x0102 with width 2 becomes 01 02 for Big, with shifts
    // 8 and 0, and 02 01 for Little.
    void u(uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = (m_order == Order::Big) ? 8 * (width - 1 - i) : 8 * i;
            m_bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    // The signed calls convert to the unsigned type of the same width first, so -1 becomes 0xFFFF
    // here and a wider value loses its upper bits.
    void i16(int32_t v) { u(static_cast<uint16_t>(v), 2); }
    void i32(int32_t v) { u(static_cast<uint32_t>(v), 4); }
    void i64(int64_t v) { u(static_cast<uint64_t>(v), 8); }
    // Taking the double's bit pattern as an integer lets it follow the same byte order as the
    // other numbers.
    void f64(double v) { u(std::bit_cast<uint64_t>(v), 8); }
    void raw(const void* p, std::size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    // Fills exactly width bytes: a shorter text is padded with zeros, a longer one is cut. A text
    // of full width therefore has no terminating zero.
    void text(const std::string& s, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            m_bytes.push_back(i < s.size() ? s[i] : 0);
    }
    void zeros(std::size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    std::size_t size() const { return m_bytes.size(); }
    // Not const, so that a finished buffer can be moved out instead of copied.
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    Order m_order;
    std::vector<uint8_t> m_bytes;
};

// The upper bits of the type do not affect the size: 0x0202 gives 2 and 0x0104 gives 4.
int ValueSize(const Channel& ch) {
    return ch.type & 0xFF;
}

// Sizes other than 2 are written as 4 bytes, so the computed sizes hold for value sizes 2 and 4.
void PutSample(Out& out, const Sample& s, int valueSize) {
    out.i16(static_cast<int16_t>(s.status));
    if (valueSize == 2)
        out.i16(static_cast<int16_t>(s.value));
    else
        out.i32(s.value);
}

void PutChannel(Out& out, const File& f, const Channel& ch) {
    const std::size_t start = out.size();
    out.i32(ch.type);
    out.i32(ch.number);
    out.text(ch.tag, 16);
    out.text(ch.comment, 32);
    out.text(ch.unitText, 8);
    out.i32(ch.unit);
    out.i32(ch.fifo);
    out.i32(ch.scanPosition);
    out.i32(ch.decimals);
    for (int64_t v : ch.values)
        out.i64(v);
    // A record of 232 bytes has room for four alarms, a smaller one gets two. Fixed fields take 80
    // bytes, six values 48, each alarm 24 and the extra part 8: 80 + 48 + 96 + 8 = 232, or 184
    // with two alarms.
    const int room = (f.channelRecordSize == 232) ? 4 : 2;
    for (int i = 0; i < room; ++i) {
        out.i32(ch.alarms[i].type);
        out.zeros(4);
        out.i64(ch.alarms[i].value1);
        out.i64(ch.alarms[i].value2);
    }
    if (f.channelRecordSize >= 184) {
        out.i32(ch.extra);
        out.zeros(4);
    }
    // Pads to the stated record size. That size must not be below what has been written, since the
    // subtraction is unsigned and would wrap.
    out.zeros(static_cast<std::size_t>(f.channelRecordSize) - (out.size() - start));
}

// Writes 80 bytes, the slot size that PutHeader states in the group section: 24 + 16 + 16 + 16 +
// 8.
void PutSlot(Out& out, const Slot& s) {
    for (int32_t v : {s.shown, s.channel, s.yAxis, s.scaleForm, s.notation, s.fifth})
        out.i32(v);
    out.f64(s.lower);
    out.f64(s.upper);
    for (int32_t v : {s.zoneLower, s.zoneUpper, s.trip1On, s.trip2On})
        out.i32(v);
    out.f64(s.trip1);
    out.f64(s.trip2);
    out.i32(s.colour);
    out.zeros(4);
}

// Writes the parts up to and including the unit count. The layout may be null when no offsets are
// wanted. Sections mostly start with a record count and a record size, and the constants written
// there must match the bytes put out per record.
void PutHeader(Out& out, const File& f, Layout* l) {
    const std::size_t commentSize = f.comment.size();
    out.raw("KQ", 2);
    out.zeros(1);
    // A single byte, so a reader can tell the order before reading any wider number. It follows
    // f.order even if out uses another order.
    out.raw(f.order == Order::Big ? "\0" : "\1", 1);
    out.i32(0); // header size, filled in below
    out.u(f.version, 4);
    out.i16(f.fileType);
    out.i16(f.flags);
    out.i32(f.timeZone[0]);
    out.i32(f.timeZone[1]);
    out.i32(f.processing);
    out.i32(f.creator);
    out.raw(f.guid.data(), 16);
    out.i64(f.fileNumber);
    out.i32(f.startCondition);
    out.i32(f.endCondition);
    out.i64(f.startPC);
    out.i64(f.endPC);
    out.i32(f.startTime[0]);
    out.i32(f.startTime[1]);
    out.i32(f.endTime[0]);
    out.i32(f.endTime[1]);
    out.i32(f.reserved96);
    // The length is at offset 100 and the text at 104. The text is not padded, so the offsets
    // after it depend on its length: 12 characters put the channel section at 116.
    out.i32(static_cast<int32_t>(commentSize));
    if (l) l->comment = out.size();
    out.raw(f.comment.data(), commentSize);

    if (l) l->channelHead = out.size();
    out.i32(static_cast<int32_t>(f.channels.size()));
    out.i32(f.channelRecordSize);
    // Written as given. How many alarms a record holds is decided in PutChannel from the record
    // size.
    out.i32(f.alarmsPerChannel);
    out.i32(24);
    for (const Channel& ch : f.channels)
        PutChannel(out, f, ch);

    if (l) l->constantHead = out.size();
    out.i32(static_cast<int32_t>(f.constants.size()));
    out.i32(16);
    for (const Constant& c : f.constants) {
        out.raw(c.data.data(), 12);
        out.i32(c.value);
    }
    if (l) l->mathHead = out.size();
    out.i32(static_cast<int32_t>(f.math.size()));
    // 4 + 4 + 128 bytes.
    out.i32(136);
    for (const Math& m : f.math) {
        out.i32(m.word0);
        out.i32(m.word1);
        out.text(m.expression, 128);
    }
    if (l) l->timerHead = out.size();
    out.i32(static_cast<int32_t>(f.timers.size()));
    out.i32(16);
    for (const auto& t : f.timers)
        for (int32_t v : t)
            out.i32(v);

    if (l) l->groupHead = out.size();
    out.i32(static_cast<int32_t>(f.groups.size()));
    // 32 bytes of name and 32 slots of 80 bytes: 32 + 2560 = 2592.
    out.i32(2592);
    out.i32(32);
    out.i32(80);
    for (const Group& g : f.groups) {
        out.text(g.name, 32);
        for (const Slot& s : g.slots)
            PutSlot(out, s);
    }

    if (l) l->markHead = out.size();
    out.i32(static_cast<int32_t>(f.marks.size()));
    // 2 + 2 + 4 + 8 + 16 bytes.
    out.i32(32);
    for (const Mark& m : f.marks) {
        out.i16(m.flags);
        out.i16(m.group);
        out.i32(m.colour);
        out.i64(m.pcTime);
        out.text(m.text, 16);
    }

    if (l) l->refGuid = out.size();
    out.raw(f.refGuid.data(), 16);
    out.i32(static_cast<int32_t>(f.refFiles.size()));
    for (int64_t n : f.refFiles)
        out.i64(n);

    if (l) l->unitCount = out.size();
    out.i32(static_cast<int32_t>(f.units.size()));
}

// Writes 72 bytes, the size given in its first field. WriteThroughFilacio fills the same fields by
// hand, so a change here is needed there too.
void PutFifoHeader(Out& out, const File& f, int unit, int fifo) {
    const Fifo& fi = f.units[unit].fifos[fifo];
    const int64_t n = static_cast<int64_t>(fi.scans.size());
    // A ring with both kinds of time has 0x01 | 0x10 | 0x20 = 0x31, plus whatever moreFlags adds.
    const int32_t flags =
        (fi.ring ? 0x01 : 0) | (fi.pcTimes ? 0x10 : 0) | (fi.kqTimes ? 0x20 : 0) | fi.moreFlags;
    out.i32(72);
    out.i32(flags);
    out.i32(fi.word8);
    out.i32(fi.interval);
    out.i64(n ? fi.firstScan : -1);
    out.i64(n ? fi.firstScan + n - 1 : -1);
    out.i32(fi.firstTime[0]);
    out.i32(fi.firstTime[1]);
    out.i32(fi.lastTime[0]);
    out.i32(fi.lastTime[1]);
    out.i32(fi.recordFactor);
    out.i32(fi.word52);
    out.i32(BytesPerScan(f, unit, fifo));
    out.i32(fi.word60);
    out.i32(fi.oldest);
    out.i32(fi.word68);
}

// The true size of one scan's data, whatever the header claims. Both times with channels of 2, 2
// and 4 bytes give 16 + 4 + 4 + 6 = 30.
int32_t ComputedScanBytes(const File& f, int unit, int fifo) {
    const Fifo& fi = f.units[unit].fifos[fifo];
    int32_t b = (fi.pcTimes ? 8 : 0) + (fi.kqTimes ? 8 : 0);
    for (const Channel* ch : FifoChannels(f, unit, fifo))
        b += ValueSize(*ch) + 2;
    return b;
}

// A capacity of 0 stands for a ring exactly as large as its scans.
int32_t RingCapacity(const Fifo& fi) {
    return fi.capacity ? fi.capacity : static_cast<int32_t>(fi.scans.size());
}

} // namespace

Order HostOrder() {
    return std::endian::native == std::endian::big ? Order::Big : Order::Little;
}

// The pointers lead into f.channels, so they hold only while f lives and its channel list stays
// unchanged. A scan's samples are matched to channels by their index in this sorted list, not in
// the file's. Equal positions keep the file's order because the sort is stable.
std::vector<const Channel*> FifoChannels(const File& f, int unit, int fifo) {
    std::vector<const Channel*> list;
    for (const Channel& ch : f.channels)
        if (ch.unit == unit && ch.fifo == fifo) list.push_back(&ch);
    std::stable_sort(list.begin(), list.end(), [](const Channel* a, const Channel* b) {
        return a->scanPosition < b->scanPosition;
    });
    return list;
}

int32_t BytesPerScan(const File& f, int unit, int fifo) {
    const Fifo& fi = f.units[unit].fifos[fifo];
    // A set value wins even when it is 0, so a header can state a size that differs from the data.
    return fi.bytesPerScan ? *fi.bytesPerScan : ComputedScanBytes(f, unit, fifo);
}

// Counts its own 4-byte size field, the 72-byte header and the data. A ring counts its full
// capacity, used or not: 6 records of 30 bytes give 4 + 72 + 180 = 256. The computed scan size is
// used, so an overridden bytesPerScan leaves the layout intact.
int32_t FifoSize(const File& f, int unit, int fifo) {
    const Fifo& fi = f.units[unit].fifos[fifo];
    const int32_t b = ComputedScanBytes(f, unit, fifo);
    const int32_t records = fi.ring ? RingCapacity(fi) : static_cast<int32_t>(fi.scans.size());
    return 4 + 72 + records * b;
}

int32_t UnitSize(const File& f, int unit) {
    // The unit's size field and header; one FIFO of 256 bytes makes 284 in all.
    int32_t size = 4 + 24;
    for (int k = 0; k < static_cast<int>(f.units[unit].fifos.size()); ++k)
        size += FifoSize(f, unit, k);
    return size;
}

// A ring is stored record by record, each with its times and samples together. Other FIFOs are
// stored in columns: the PC times, then the KQ times, then one channel after the other. Missing
// samples become default ones in both forms, so the size stays as computed.
std::vector<uint8_t> FifoData(const File& f, int unit, int fifo, Order order) {
    const Fifo& fi = f.units[unit].fifos[fifo];
    const auto channels = FifoChannels(f, unit, fifo);
    Out out(order);
    auto putScan = [&](const Scan& s) {
        if (fi.pcTimes) out.i64(s.pcTime);
        if (fi.kqTimes) {
            out.i32(s.seconds);
            out.i32(s.milliseconds);
        }
        for (std::size_t c = 0; c < channels.size(); ++c)
            PutSample(out, c < s.samples.size() ? s.samples[c] : Sample{}, ValueSize(*channels[c]));
    };
    if (fi.ring) {
        const int32_t capacity = RingCapacity(fi);
        const int32_t b = ComputedScanBytes(f, unit, fifo);
        std::vector<const Scan*> at(static_cast<std::size_t>(capacity), nullptr);
        // The scans start at record oldest and wrap round. With capacity 6, oldest 3 and five
        // scans they land in 3, 4, 5, 0 and 1, and record 2 stays empty. More scans than capacity
        // would replace earlier ones. With no scans the loop does not run, so a capacity of 0
        // never divides.
        for (std::size_t k = 0; k < fi.scans.size(); ++k)
            at[(fi.oldest + k) % capacity] = &fi.scans[k];
        for (const Scan* s : at) {
            if (s)
                putScan(*s);
            else
                out.zeros(static_cast<std::size_t>(b));
        }
        return std::move(out.bytes());
    }
    if (fi.pcTimes)
        for (const Scan& s : fi.scans)
            out.i64(s.pcTime);
    if (fi.kqTimes)
        for (const Scan& s : fi.scans) {
            out.i32(s.seconds);
            out.i32(s.milliseconds);
        }
    // Seven scans with a 4-byte and a 2-byte channel take 7 * 6 and then 7 * 4 bytes, 70 in all.
    for (std::size_t c = 0; c < channels.size(); ++c)
        for (const Scan& s : fi.scans)
            PutSample(out, c < s.samples.size() ? s.samples[c] : Sample{}, ValueSize(*channels[c]));
    return std::move(out.bytes());
}

// The order of the numbers is chosen apart from the file's order, whose marker byte stays that of
// f. This gives an image that can be used in memory for a file of the other order.
std::vector<uint8_t> BuildHeader(const File& f, Order numbers) {
    Out out(numbers);
    PutHeader(out, f, nullptr);
    std::vector<uint8_t> bytes = std::move(out.bytes());
    PutI32(bytes, 4, static_cast<int32_t>(bytes.size()), numbers);
    return bytes;
}

// Offsets in the layout count from the start of the file; those of units and FIFOs point at their
// size fields.
std::vector<uint8_t> Build(const File& f, Layout* layout) {
    Layout local;
    Layout& l = layout ? *layout : local;
    // Cleared first, since the unit and FIFO offsets are appended and a reused layout would keep
    // its old ones.
    l = Layout{};
    Out out(f.order);
    PutHeader(out, f, &l);
    l.headerSize = out.size();
    for (int u = 0; u < static_cast<int>(f.units.size()); ++u) {
        const Unit& unit = f.units[u];
        l.unitStart.push_back(out.size());
        l.fifoStart.emplace_back();
        out.i32(UnitSize(f, u));
        out.i32(24);
        out.i32(unit.word);
        out.i64(unit.identity);
        out.i32(unit.word16);
        out.i32(static_cast<int32_t>(unit.fifos.size()));
        for (int k = 0; k < static_cast<int>(unit.fifos.size()); ++k) {
            l.fifoStart.back().push_back(out.size());
            out.i32(FifoSize(f, u, k));
            PutFifoHeader(out, f, u, k);
            const auto data = FifoData(f, u, k, f.order);
            out.raw(data.data(), data.size());
        }
    }
    std::vector<uint8_t> bytes = std::move(out.bytes());
    // The header's size alone, not that of the whole file as bytes.size() would give by now.
    PutI32(bytes, 4, static_cast<int32_t>(l.headerSize), f.order);
    return bytes;
}

namespace {
// Overwrites in place and does not grow the buffer: at() throws std::out_of_range for an offset
// past the end.
void Put(std::vector<uint8_t>& bytes, std::size_t offset, uint64_t value, int width, Order order) {
    for (int i = 0; i < width; ++i) {
        const int shift = (order == Order::Big) ? 8 * (width - 1 - i) : 8 * i;
        bytes.at(offset + i) = static_cast<uint8_t>(value >> shift);
    }
}
} // namespace

void PutI16(std::vector<uint8_t>& b, std::size_t o, int16_t v, Order order) {
    Put(b, o, static_cast<uint16_t>(v), 2, order);
}
void PutI32(std::vector<uint8_t>& b, std::size_t o, int32_t v, Order order) {
    Put(b, o, static_cast<uint32_t>(v), 4, order);
}
void PutI64(std::vector<uint8_t>& b, std::size_t o, int64_t v, Order order) {
    Put(b, o, static_cast<uint64_t>(v), 8, order);
}

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // If the file could not be opened, the stream is already in a failed state, the write does
    // nothing and the result is false.
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> LoadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ---- Sample descriptions ------------------------------------------------------------

namespace {

Channel MakeChannel(int32_t number, int32_t type, int unit, int fifo, int position,
                    const std::string& tag) {
    Channel ch;
    ch.type = type;
    ch.number = number;
    ch.tag = tag;
    ch.comment = "comment " + tag;
    ch.unitText = "mV";
    ch.unit = unit;
    ch.fifo = fifo;
    ch.scanPosition = position;
    ch.decimals = 1;
    for (int i = 0; i < 6; ++i)
        ch.values[i] = (int64_t{number} << 33) + i;
    for (int i = 0; i < 4; ++i)
        ch.alarms[i] = Alarm{i + 1, 1000LL * (i + 1), -7LL * (i + 1)};
    ch.extra = 0x01020304 + number;
    return ch;
}

// Scans lie 100 milliseconds apart: scan 12 has pcBase + 1200, second 1700000001 and 200
// milliseconds.
Scan MakeScan(int64_t k, std::size_t channels, int64_t pcBase) {
    Scan s;
    s.pcTime = pcBase + 100 * k;
    s.seconds = 1700000000 + static_cast<int32_t>(k / 10);
    s.milliseconds = static_cast<int32_t>((k % 10) * 100);
    // Scan 2 gives channel 1 the value -300 + 222 + 1000 = 922. The sum is unsigned because of c,
    // and the cast brings negative values back, as in -300 for scan 0. The first channel of scan 2
    // alone has a status other than 0.
    for (std::size_t c = 0; c < channels; ++c)
        s.samples.push_back(Sample{static_cast<uint16_t>(c == 0 && k == 2 ? 0x0001 : 0),
                                   static_cast<int32_t>(-300 + 111 * k + 1000 * c)});
    return s;
}

// Fills the parts the ring and the two-unit sample share; channels and units are left to the
// caller.
void FillHeader(File& f, Order order) {
    f.order = order;
    f.flags = 2;
    f.timeZone[0] = -540;
    f.timeZone[1] = 1;
    f.processing = 0;
    f.creator = 6;
    for (int i = 0; i < 16; ++i)
        f.guid[i] = static_cast<uint8_t>(0xA0 + i);
    f.fileNumber = 0x0000000100000002LL;
    f.startCondition = 1;
    f.endCondition = 2;
    f.startPC = 1'000'000'000'000LL;
    // 900 after the start, matching the 900 milliseconds between startTime and endTime.
    f.endPC = 1'000'000'000'900LL;
    f.startTime[0] = 1700000000;
    f.endTime[0] = 1700000000;
    f.endTime[1] = 900;
    f.reserved96 = 0x7788;
    f.comment = "File Message";
    f.constants = {Constant{{'c', 'o', 'n', 's', 't'}, 0x11223344}};
    f.math = {Math{5, -6, "CH001+CH002"}};
    f.timers = {{1, 2, 3, 4}, {-1, -2, -3, -4}};
    Group g;
    g.name = "Group 1";
    // The first and the last slot are set and those between keep their defaults, so a wrong slot
    // size shifts the last one visibly.
    g.slots[0] = Slot{1, 0, 1, 2, 0, 5, -1.5, 2.25, 10, 90, 1, 0, 0.5, 1.75, 0x02FF0000};
    g.slots[31] = Slot{1, 1, 2, 0, 1, 0, 0, 100, 0, 100, 0, 1, 0, 50, 0x0200FF00};
    f.groups = {g};
    // The two dated marks lie at 200 and 700, inside the 900 of the recording, with a default mark
    // between them.
    f.marks = {Mark{0x0381, -1, 0x0200FF00, f.startPC + 200, "first"}, Mark{},
               Mark{static_cast<int16_t>(0x8002), 0, 0x020000FF, f.startPC + 700, "trigger"}};
    for (int i = 0; i < 16; ++i)
        f.refGuid[i] = static_cast<uint8_t>(0x10 + i);
    // A negative number and one wider than 32 bits check sign and width.
    f.refFiles = {1, -3, 0x123456789ALL};
}

} // namespace

File PlainChannelFile(Order order, int channels) {
    File f;
    f.order = order;
    // Number and scan position both equal the index; other fields keep their defaults. With 0
    // channels the section has a head and no records.
    for (int c = 0; c < channels; ++c) {
        Channel ch;
        ch.number = c;
        ch.scanPosition = c;
        f.channels.push_back(ch);
    }
    f.units.resize(1);
    f.units[0].fifos.resize(1); // the header needs the unit count only
    return f;
}

File SampleRingFile(Order order) {
    File f;
    FillHeader(f, order);
    f.channels = {MakeChannel(0, 0x0002, 0, 0, 0, "T0"), MakeChannel(1, 0x0202, 0, 0, 1, "T1"),
                  MakeChannel(2, 0x0104, 0, 0, 2, "T2")};
    Unit u;
    u.word = static_cast<int32_t>(0x80000001u);
    u.identity = 0x0102030405060708LL;
    u.word16 = 9;
    Fifo fi;
    fi.interval = 100;
    fi.firstScan = 40;
    // Five scans in six records leave one unused, and starting at record 3 makes them wrap. Their
    // numbers run from 40 to 44, and lastTime is that of the fifth scan, 400 milliseconds on.
    fi.capacity = 6;
    fi.oldest = 3;
    fi.firstTime[0] = 1700000000;
    fi.lastTime[0] = 1700000000;
    fi.lastTime[1] = 400;
    for (int k = 0; k < 5; ++k)
        fi.scans.push_back(MakeScan(k, 3, f.startPC));
    u.fifos = {fi};
    f.units = {u};
    return f;
}

File SampleTwoUnitFile(Order order) {
    File f;
    FillHeader(f, order);
    f.processing = 1;
    // The last two channels are listed against their scan positions, so B0 comes before B1 in the
    // data although B1 comes first in the header.
    f.channels = {MakeChannel(0, 0x0002, 0, 0, 0, "A0"), MakeChannel(1, 0x0004, 0, 1, 0, "A1"),
                  MakeChannel(2, 0x0002, 0, 1, 1, "A2"), MakeChannel(1000, 0x0002, 1, 0, 1, "B1"),
                  MakeChannel(1001, 0x0204, 1, 0, 0, "B0")};
    Unit u0;
    u0.identity = 11;
    Fifo ring;
    ring.interval = 100;
    // One record more than there are scans, so the last one is written as zeros if the ring starts
    // at record 0.
    ring.capacity = 4;
    for (int k = 0; k < 3; ++k)
        ring.scans.push_back(MakeScan(k, 1, f.startPC));
    Fifo block;
    block.ring = false;
    block.moreFlags = 0x02;
    block.interval = 500;
    block.recordFactor = 2;
    // The header states 0 bytes per scan while the data keeps its computed size.
    block.bytesPerScan = 0;
    for (int k = 0; k < 4; ++k)
        block.scans.push_back(MakeScan(k, 2, f.startPC + 5));
    u0.fifos = {ring, block};
    Unit u1;
    u1.identity = 12;
    Fifo columns;
    columns.ring = false;
    // Without times the data consists of the channel columns alone, and the times MakeScan fills
    // in are not written.
    columns.pcTimes = false;
    columns.kqTimes = false;
    columns.interval = 50;
    for (int k = 0; k < 7; ++k)
        columns.scans.push_back(MakeScan(k, 2, 0));
    u1.fifos = {columns};
    f.units = {u0, u1};
    return f;
}

} // namespace kqfixture
