// Damaged and inconsistent files give a result code, never a read outside
// the file's own bytes (the sanitizer build runs the same table).
#include "TestFiles.h"

#include <functional>

using namespace filacio_test;
using kqfixture::Layout;
using kqfixture::Order;

namespace {

using Bytes = std::vector<uint8_t>;

// One row of the table: a change to a copy of the undamaged file and the code openReadFileInfo
// must then return. Refused rows expect 2 below the lead-in, 13 for the version, 14 for the file
// type and 4 for the rest. Rows with 0 still open and show the near side of a rule: version
// 0x01020100 opens, 0x01020101 gives 13.
struct Damage {
    const char* what;
    // The layout holds the offsets of the undamaged file, and the order is the one that file was
    // built in. A number put in the other order would read back as a different value and could
    // trip another check than the one named.
    std::function<void(Bytes&, const Layout&, Order)> apply;
    int result;
};

void I32(Bytes& b, std::size_t at, int32_t v, Order o) {
    kqfixture::PutI32(b, at, v, o);
}
void I64(Bytes& b, std::size_t at, int64_t v, Order o) {
    kqfixture::PutI64(b, at, v, o);
}

// FIFO header field of unit u, FIFO f (after the FIFO size word).
std::size_t FifoField(const Layout& l, int u, int f, int offset) {
    // fifoStart is the offset of the size word, so the 4 steps over it. The rows use offset 0 for
    // the header size, 16 and 24 for the first and last scan, 56 for the bytes per scan and 64 for
    // the oldest position: with a FIFO starting at 1000, the oldest position is written at 1068.
    return l.fifoStart[u][f] + 4 + offset;
}
std::size_t UnitField(const Layout& l, int u, int offset) {
    // Steps over the unit's size word in the same way: offset 0 is the unit header size, 20 the
    // number of FIFOs.
    return l.unitStart[u] + 4 + offset;
}

// The two-unit sample: unit 0 holds a ring (capacity 4, 3 scans, 20 bytes per
// scan) and a channel block (4 scans, 26 bytes per scan, 0 stored), unit 1 a
// channel block without time columns.
const Damage kDamages[] = {
    {"shorter than the lead-in", [](Bytes& b, const Layout&, Order) { b.resize(7); }, 2},
    {"magic", [](Bytes& b, const Layout&, Order) { b[1] = 'X'; }, 4},
    {"byte 2 not zero", [](Bytes& b, const Layout&, Order) { b[2] = 1; }, 4},
    {"negative header size", [](Bytes& b, const Layout&, Order o) { I32(b, 4, -5, o); }, 4},
    {"header size below the fixed part",
     [](Bytes& b, const Layout&, Order o) { I32(b, 4, 191, o); }, 4},
    {"header size beyond the file",
     [](Bytes& b, const Layout&, Order o) { I32(b, 4, static_cast<int32_t>(b.size() + 1), o); }, 4},
    {"file ends inside the header",
     [](Bytes& b, const Layout& l, Order) { b.resize(l.headerSize - 10); }, 4},
    {"newer version", [](Bytes& b, const Layout&, Order o) { I32(b, 8, 0x01020101, o); }, 13},
    {"version with the top bit set",
     [](Bytes& b, const Layout&, Order o) { I32(b, 8, static_cast<int32_t>(0x81000000u), o); }, 13},
    {"file type 2", [](Bytes& b, const Layout&, Order o) { kqfixture::PutI16(b, 12, 2, o); }, 14},
    {"version checked before the type",
     [](Bytes& b, const Layout&, Order o) {
         // Each field alone has its own code, 13 for the version and 14 for the type, so only a
         // file with both wrong can show which is looked at first.
         I32(b, 8, 0x02000000, o);
         kqfixture::PutI16(b, 12, 2, o);
     },
     13},
    {"comment past the header",
     [](Bytes& b, const Layout& l, Order o) { I32(b, 100, static_cast<int32_t>(l.headerSize), o); },
     4},
    {"negative comment length", [](Bytes& b, const Layout&, Order o) { I32(b, 100, -1, o); }, 4},
    {"channel count past the header",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.channelHead, 1000000, o); }, 4},
    {"negative channel count",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.channelHead, -1, o); }, 4},
    {"channel record size 200",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.channelHead + 4, 200, o); }, 4},
    {"five alarm settings",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.channelHead + 8, 5, o); }, 4},
    {"alarm setting size 20",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.channelHead + 12, 20, o); }, 4},
    {"constant size 15",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.constantHead + 4, 15, o); }, 4},
    {"math size 128", [](Bytes& b, const Layout& l, Order o) { I32(b, l.mathHead + 4, 128, o); },
     4},
    {"timer size 8", [](Bytes& b, const Layout& l, Order o) { I32(b, l.timerHead + 4, 8, o); }, 4},
    {"group size 2591",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.groupHead + 4, 2591, o); }, 4},
    {"31 slots per group",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.groupHead + 8, 31, o); }, 4},
    {"slot size 81", [](Bytes& b, const Layout& l, Order o) { I32(b, l.groupHead + 12, 81, o); },
     4},
    {"mark size 16", [](Bytes& b, const Layout& l, Order o) { I32(b, l.markHead + 4, 16, o); }, 4},
    {"mark count past the header",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.markHead, 0x7FFFFFFF, o); }, 4},
    {"referenced files past the header",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.refGuid + 16, 400000000, o); }, 4},
    {"22 units", [](Bytes& b, const Layout& l, Order o) { I32(b, l.unitCount, 22, o); }, 4},
    {"negative unit count", [](Bytes& b, const Layout& l, Order o) { I32(b, l.unitCount, -1, o); },
     4},
    {"unit header size 20",
     [](Bytes& b, const Layout& l, Order o) { I32(b, UnitField(l, 0, 0), 20, o); }, 4},
    {"five FIFOs", [](Bytes& b, const Layout& l, Order o) { I32(b, UnitField(l, 1, 20), 5, o); },
     4},
    {"unit size one byte short",
     [](Bytes& b, const Layout& l, Order o) {
         // The unit size counts its own 4-byte word, so the distance between the two unit starts
         // is the exact value for unit 0. One less contradicts the FIFOs inside while no byte of
         // the file is missing, which is why this is refused and not treated as a cut file.
         I32(b, l.unitStart[0], static_cast<int32_t>(l.unitStart[1] - l.unitStart[0] - 1), o);
     },
     4},
    {"FIFO header size 64",
     [](Bytes& b, const Layout& l, Order o) { I32(b, FifoField(l, 0, 1, 0), 64, o); }, 4},
    {"FIFO size below its header",
     [](Bytes& b, const Layout& l, Order o) { I32(b, l.fifoStart[1][0], 40, o); }, 4},
    {"bytes per scan above the limit",
     [](Bytes& b, const Layout& l, Order o) { I32(b, FifoField(l, 0, 0, 56), 2178, o); }, 4},
    {"ring bytes per scan not the channels'",
     [](Bytes& b, const Layout& l, Order o) { I32(b, FifoField(l, 0, 0, 56), 22, o); }, 4},
    {"ring bytes per scan 0",
     [](Bytes& b, const Layout& l, Order o) { I32(b, FifoField(l, 0, 0, 56), 0, o); }, 4},
    {"channel-block bytes per scan not the channels'",
     [](Bytes& b, const Layout& l, Order o) { I32(b, FifoField(l, 0, 1, 56), 30, o); }, 4},
    {"oldest at the capacity",
     [](Bytes& b, const Layout& l, Order o) { I32(b, FifoField(l, 0, 0, 64), 4, o); }, 4},
    {"negative oldest",
     [](Bytes& b, const Layout& l, Order o) { I32(b, FifoField(l, 0, 0, 64), -1, o); }, 4},
    {"more scans than the ring holds",
     [](Bytes& b, const Layout& l, Order o) { I64(b, FifoField(l, 0, 0, 24), 4, o); }, 4},
    {"last scan before the first",
     [](Bytes& b, const Layout& l, Order o) { I64(b, FifoField(l, 0, 0, 16), 5, o); }, 4},
    {"more scans than the channel blocks hold",
     [](Bytes& b, const Layout& l, Order o) { I64(b, FifoField(l, 1, 0, 24), 7, o); }, 4},
    // Cut inside a unit's headers: the file ends before that unit, which is
    // left out (see CutFileTest).
    {"unit data cut short",
     [](Bytes& b, const Layout& l, Order) { b.resize(l.fifoStart[1][0] + 20); }, 0},
    {"an empty ring may keep any oldest position",
     [](Bytes& b, const Layout& l, Order o) {
         // A first scan of -1 marks the FIFO as empty. Without it the position below would be
         // refused, as the row with position 4 in this ring of capacity 4 shows.
         I64(b, FifoField(l, 0, 0, 16), -1, o);
         I32(b, FifoField(l, 0, 0, 64), 99, o);
     },
     0},
    {"channel blocks may store 0 bytes per scan",
     [](Bytes& b, const Layout& l, Order o) { I32(b, FifoField(l, 1, 0, 56), 0, o); }, 0},
    {"the newest version", [](Bytes& b, const Layout&, Order o) { I32(b, 8, 0x01020100, o); }, 0},
};

} // namespace

TEST(FilacioCorruptFile, EveryDamageGivesItsResult) {
    for (Order order : kOrders) {
        Layout layout;
        const Bytes good = kqfixture::Build(kqfixture::SampleTwoUnitFile(order), &layout);
        for (const Damage& d : kDamages) {
            SCOPED_TRACE(std::string(d.what) + ", " + OrderName(order));
            // A fresh copy keeps damages from adding up: after the first row's resize to 7 bytes,
            // the later rows' offsets would lie outside the vector.
            Bytes bytes = good;
            d.apply(bytes, layout, order);
            // Declared before the file object and so destroyed after it, also when the assertion
            // below returns early.
            TempFolder dir;
            CFilacio file;
            // A mismatch leaves the whole test, so later rows do not run; the trace names the row
            // and byte order.
            ASSERT_EQ(file.openReadFileInfo(dir.write(bytes).c_str()), d.result);
            // Whatever was loaded stays safe to ask for.
            KQFileFifoHeaderR0102 fh;
            // Made after refused files as well as opened ones. The results go unchecked: these
            // calls are here for the memory they touch, which the sanitizer build watches.
            file.GetKqFileFifoHeader(0, 0, &fh);
            file.GetKQFileMaxFifoDataNum();
            file.close();
        }
    }
}
