/*
 * Builds descriptions of data files with known contents, saves them in a temporary folder and
 * reads text output back as rows of fields. SmallFile is the base: ManyRecordsFile replaces the
 * records of its first FIFO, and tests change either result before Save turns it into bytes.
 * Counts, times and sample order are repeated in several fields that have to agree, so a change to
 * one usually needs a change to others. Expected values in the tests rest on the numbers chosen
 * here.
 */
#include "ConversionFixture.h"

#include <bit>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace xptest {

const std::array<uint8_t, 16> kGuid = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

namespace {
kqfixture::Channel MakeChannel(int32_t number, int32_t type, int32_t fifo, int32_t position,
                               int32_t decimals, const char* tag, const char* comment,
                               const char* unit) {
    kqfixture::Channel c;
    c.number = number;
    c.type = type;
    c.unit = 0;
    c.fifo = fifo;
    c.scanPosition = position;
    c.decimals = decimals;
    c.tag = tag;
    c.comment = comment;
    c.unitText = unit;
    return c;
}

// Samples carry raw 32-bit integers, so a float goes in by its bit pattern; a conversion would
// store its whole number instead.
int32_t FloatBits(float f) {
    return std::bit_cast<int32_t>(f);
}
} // namespace

kqfixture::File SmallFile() {
    kqfixture::File f;
    f.guid = kGuid;
    f.fileNumber = kFileNumber;
    f.creator = 6;
    f.flags = 2;
    f.startCondition = 1;
    f.endCondition = 4;
    f.startPC = kStartPC;
    f.endPC = kStartPC + 1000;
    f.startTime[0] = kStartSeconds;
    f.startTime[1] = 250;
    f.endTime[0] = kStartSeconds + 1;
    f.endTime[1] = 250;
    f.comment = "Test run";
    // The channel numbers are deliberately out of order in the list, so number, list index and
    // scan position cannot stand in for one another. The last channel is at position 0 of FIFO 1.
    f.channels = {
        MakeChannel(1003, 0x0004, 0, 0, 3, "TAG1003", "int32 channel", "V"),
        MakeChannel(1000, 0x0002, 0, 1, 2, "TAG1000", "int16 channel", "degC"),
        MakeChannel(1004, 0x0104, 0, 2, 2, "TAG1004", "float channel", "Pa"),
        MakeChannel(1001, 0x0202, 0, 3, 1, "TAG1001", "uint16 channel", "mm"),
        MakeChannel(1002, 0x0204, 0, 4, 0, "TAG1002", "uint32 channel", "rpm"),
        MakeChannel(1005, 0x0002, 1, 0, 0, "TAG1005", "other FIFO", "A"),
    };
    const uint16_t states[] = {0,      0x0100, 0x0200, 0x8300, 0x8500, 0x8400,
                               0x8700, 0x8600, 0x0300, 0,      0};
    kqfixture::Unit unit;
    unit.identity = 77;
    kqfixture::Fifo fifo;
    fifo.interval = 100;
    fifo.firstScan = 50;
    fifo.firstTime[0] = kStartSeconds;
    fifo.firstTime[1] = 250;
    fifo.lastTime[0] = kStartSeconds + 1;
    fifo.lastTime[1] = 250;
    fifo.word52 = 5;
    // A ring that has wrapped: the oldest record is not the first stored.
    fifo.capacity = 13;
    // 7 + 11 is more than 13, so the records run past the ring's end and go on at its front.
    fifo.oldest = 7;
    for (int k = 0; k < 11; ++k) {
        kqfixture::Scan scan;
        scan.pcTime = kStartPC + 100 * k;
        // The first record is at 250 ms, so record 7 is at 950 ms and record 8 carries into the
        // next second at 50 ms. Record 10 falls on the lastTime set above.
        scan.seconds = kStartSeconds + (250 + 100 * k) / 1000;
        scan.milliseconds = (250 + 100 * k) % 1000;
        // The samples stand in the order of the channels' scan positions, not of their numbers.
        scan.samples = {
            {0, -1234567 + k},              // 1003 int32, 3 decimals
            {states[k], 12345 - k},         // 1000 int16, 2 decimals
            {0, FloatBits(123400.0f + k)},  // 1004 float
            {0, k == 0 ? 0xFFFF : 100 + k}, // 1001 uint16, 1 decimal
            {0, k == 0 ? -1 : 7 * k},       // 1002 uint32: all bits set in record 0
        };
        fifo.scans.push_back(scan);
    }
    kqfixture::Fifo other;
    other.interval = 1000;
    other.word52 = 1;
    other.firstTime[0] = kStartSeconds;
    for (int k = 0; k < 2; ++k) {
        kqfixture::Scan scan;
        scan.pcTime = kStartPC + 1000 * k;
        scan.seconds = kStartSeconds + k;
        scan.samples = {{0, k}};
        other.scans.push_back(scan);
    }
    unit.fifos = {fifo, other};
    f.units = {unit};

    kqfixture::Group g1;
    g1.name = "G1";
    // A slot with channel -1 is empty; the others name a channel by its number, not by its index.
    for (auto& slot : g1.slots)
        slot.channel = -1;
    g1.slots[0].channel = 1004;
    g1.slots[0].notation = 1;
    g1.slots[0].shown = 1;
    g1.slots[3].channel = 1000;
    kqfixture::Group g2 = g1;
    g2.name = "G2";
    // The second group starts as a copy, so the slot is cleared to drop the exponent notation
    // taken over from channel 1004.
    g2.slots[0] = {};
    g2.slots[0].channel = 1002;
    g2.slots[3].channel = 1000;
    g2.slots[5].channel = 1005;
    f.groups = {g1, g2};

    kqfixture::Mark trigger;
    trigger.flags = static_cast<int16_t>(0x8001);
    trigger.pcTime = kStartPC + 200;
    trigger.text = "trig";
    kqfixture::Mark mark;
    mark.flags = 0x0101;
    // 460 ms lies between records 4 and 5, while the trigger at 200 ms falls exactly on record 2.
    mark.pcTime = kStartPC + 460;
    mark.text = "mark";
    f.marks = {trigger, mark};
    // The first number does not fit in 32 bits; cut short it would read as 5.
    f.refFiles = {0x100000005LL, 7};
    return f;
}

kqfixture::File ManyRecordsFile(int records) {
    kqfixture::File f = SmallFile();
    const uint16_t states[] = {0x0100, 0x0200, 0x8300, 0x8500, 0x8400, 0x8700, 0x8600, 0x0300};
    kqfixture::Fifo& fifo = f.units[0].fifos[0];
    fifo.capacity = records + 3;
    fifo.oldest = 2;
    fifo.scans.clear();
    for (int k = 0; k < records; ++k) {
        kqfixture::Scan scan;
        scan.pcTime = kStartPC + 100LL * k;
        scan.seconds = kStartSeconds + (250 + 100 * k) / 1000;
        scan.milliseconds = (250 + 100 * k) % 1000;
        // Every 97th record gets a status, and the eight states take turns: record 0 has 0x0100,
        // record 97 has 0x0200, and record 776 starts over.
        const uint16_t status = k % 97 == 0 ? states[(k / 97) % 8] : 0;
        // The values depend on k alone, so any record can be recomputed. The product k * 7919 sets
        // the limit on the count: it leaves the range of a 32-bit int after k = 271181.
        scan.samples = {
            {0, -1234567 + 37 * k},
            {status, (k * 7919) % 65536 - 32768},
            {0, FloatBits(static_cast<float>(k) * 1.5e3f - 7.25f)},
            {0, (k * 31) % 65536},
            {k % 113 == 5 ? uint16_t{0x8600} : uint16_t{0}, k * 1013},
        };
        fifo.scans.push_back(scan);
    }
    // The end times follow from the last record: for 12000 records it is 1200150 ms, which is 1200
    // s and 150 ms.
    const int32_t lastMs = 250 + 100 * (records - 1);
    fifo.lastTime[0] = kStartSeconds + lastMs / 1000;
    fifo.lastTime[1] = lastMs % 1000;
    f.endPC = kStartPC + 100LL * (records - 1);
    f.endTime[0] = fifo.lastTime[0];
    f.endTime[1] = fifo.lastTime[1];
    // The step is odd, so marks alternate between the two flag values: record 3 gets 0x8001 and
    // record 5002 gets 0x0101. The 30 ms put each mark between two records, and the small file's
    // two marks stay in front.
    for (int k = 3; k < records; k += 4999) {
        kqfixture::Mark mark;
        mark.flags = k % 2 ? static_cast<int16_t>(0x8001) : 0x0101;
        mark.pcTime = kStartPC + 100LL * k + 30;
        mark.text = "m";
        f.marks.push_back(mark);
    }
    return f;
}

Folder::Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "xptest.XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so the pattern has to be writable, and it
    // creates a directory with a new name for each Folder.
    m_path = mkdtemp(pattern.data());
}

Folder::~Folder() {
    // The error_code form does not throw, which matters in a destructor; a folder that cannot be
    // removed is left without a report.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string Save(const Folder& folder, const std::string& name, const kqfixture::File& file) {
    std::string path = folder.File(name);
    kqfixture::SaveBytes(path, kqfixture::Build(file));
    return path;
}

std::vector<std::vector<std::string>> ReadTextSheet(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened as binary, so the carriage return of a CRLF line end is still there
        // and would stick to the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::string field;
        std::istringstream split(line);
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        // getline yields no field after a final tab, so the empty last cell is added by hand: "a",
        // tab, "b", tab gives three fields. An empty line gives a row without fields, which keeps
        // row indexes in step with the lines.
        if (!line.empty() && line.back() == '\t') fields.push_back("");
        rows.push_back(fields);
    }
    return rows;
}

} // namespace xptest
