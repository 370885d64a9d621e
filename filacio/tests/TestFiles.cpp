/*
 * Compares an opened file with the description it was built from, and turns raw sample bytes into
 * numbers that tests can compare. ExpectMatches starts with the header and then goes through the
 * tables to the unit and FIFO headers, taking its index ranges from the description, not from the
 * counts the reader reports. A getter that fails ends the check at once, while a wrong value is
 * recorded and the check goes on. Sample data is left to Decode, which works on the buffer a read
 * has filled.
 */
#include "TestFiles.h"

namespace filacio_test {

using kqfixture::File;

// The file must already be open. A fatal failure returns from this function alone, so the calling
// test continues unless it checks for one.
void ExpectMatches(CFilacio& file, const File& d) {
    int order;
    LONG version, processing, creator, startCond, endCond, reserved, commentLength;
    SHORT type, flags;
    KQFileTimeZoneR0100 tz;
    GUID guid, refGuid;
    LONGLONG number, startPC, endPC;
    KQTime start, end;
    LONG counts[19];
    LONG refCount, unitCount;
    // The header call gets no size for this buffer, so a description's comment must be shorter
    // than 256 characters including the terminator.
    char comment[256] = {};
    // The variables above have no initial values, so the call has to succeed before they are
    // compared. It fills the first 16 count words in the order of `expected` below.
    ASSERT_EQ(file.GetKqFileHeader(&order, &version, &type, &flags, &tz, &processing, &creator,
                                   &guid, &number, &startCond, &endCond, &startPC, &endPC, &start,
                                   &end, &reserved, comment, &commentLength, &counts[0], &counts[1],
                                   &counts[2], &counts[3], &counts[4], &counts[5], &counts[6],
                                   &counts[7], &counts[8], &counts[9], &counts[10], &counts[11],
                                   &counts[12], &counts[13], &counts[14], &counts[15], &refGuid,
                                   &refCount, &unitCount),
              0);
    EXPECT_EQ(order, d.order == kqfixture::Order::Big ? 0 : 1);
    EXPECT_EQ(static_cast<DWORD>(version), d.version);
    EXPECT_EQ(file.GetKqFileVersion(), static_cast<LONG>(d.version));
    EXPECT_EQ(type, d.fileType);
    EXPECT_EQ(flags, d.flags);
    EXPECT_EQ(tz.words[0], d.timeZone[0]);
    EXPECT_EQ(tz.words[1], d.timeZone[1]);
    EXPECT_EQ(processing, d.processing);
    EXPECT_EQ(creator, d.creator);
    EXPECT_EQ(std::memcmp(&guid, d.guid.data(), 16), 0);
    EXPECT_EQ(number, d.fileNumber);
    EXPECT_EQ(startCond, d.startCondition);
    EXPECT_EQ(endCond, d.endCondition);
    EXPECT_EQ(startPC, d.startPC);
    EXPECT_EQ(endPC, d.endPC);
    EXPECT_EQ(start.seconds, d.startTime[0]);
    EXPECT_EQ(start.milliseconds, d.startTime[1]);
    EXPECT_EQ(end.seconds, d.endTime[0]);
    EXPECT_EQ(end.milliseconds, d.endTime[1]);
    EXPECT_EQ(reserved, d.reserved96);
    EXPECT_EQ(commentLength, static_cast<LONG>(d.comment.size()));
    EXPECT_EQ(std::string(comment), d.comment);
    // The reader keeps a null pointer, not an empty string, when the file has no comment.
    if (!d.comment.empty()) {
        ASSERT_STREQ(file.m_pComment, d.comment.c_str());
    } else {
        EXPECT_EQ(file.m_pComment, nullptr);
    }

    // Marks with zero flags are dropped by the reader, so the count it reports can be lower than
    // the number of records in the description.
    int kept = 0;
    for (const auto& m : d.marks)
        kept += m.flags != 0;
    // Counts alternate with record sizes in bytes. The sizes are written out as numbers, so a
    // changed format constant does not change the expectation. They fit together: a group of 2592
    // bytes is 32 slots of 80 bytes plus 32 more.
    const LONG expected[16] = {static_cast<LONG>(d.channels.size()),
                               d.channelRecordSize,
                               d.alarmsPerChannel,
                               24,
                               static_cast<LONG>(d.constants.size()),
                               16,
                               static_cast<LONG>(d.math.size()),
                               136,
                               static_cast<LONG>(d.timers.size()),
                               16,
                               static_cast<LONG>(d.groups.size()),
                               2592,
                               80,
                               32,
                               kept,
                               32};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(counts[i], expected[i]) << "count word " << i;
    EXPECT_EQ(std::memcmp(&refGuid, d.refGuid.data(), 16), 0);
    EXPECT_EQ(refCount, static_cast<LONG>(d.refFiles.size()));
    EXPECT_EQ(unitCount, static_cast<LONG>(d.units.size()));

    // Channels.
    for (std::size_t i = 0; i < d.channels.size(); ++i) {
        const auto& c = d.channels[i];
        KQFileChannelR0102 r{};
        ASSERT_EQ(file.GetKqFileChannelInfo(static_cast<int>(i), &r), 0);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.number, c.number);
        // A text that fills its field has no terminator, so the length is limited to the field: 16
        // bytes for the tag, 32 for the comment and 8 for the unit text.
        EXPECT_EQ(std::string(r.tag, strnlen(r.tag, 16)), c.tag);
        EXPECT_EQ(std::string(r.comment, strnlen(r.comment, 32)), c.comment);
        EXPECT_EQ(std::string(r.unitText, strnlen(r.unitText, 8)), c.unitText);
        EXPECT_EQ(r.unitIndex, c.unit);
        EXPECT_EQ(r.fifoIndex, c.fifo);
        EXPECT_EQ(r.scanPosition, c.scanPosition);
        EXPECT_EQ(r.decimals, c.decimals);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(r.values[k], c.values[k]);
        // Four alarm settings are compared for records of 232 bytes, two for other sizes.
        const int held = d.channelRecordSize == 232 ? 4 : 2;
        for (int k = 0; k < held; ++k) {
            EXPECT_EQ(r.alarms[k].type, c.alarms[k].type);
            EXPECT_EQ(r.alarms[k].value1, c.alarms[k].value1);
            EXPECT_EQ(r.alarms[k].value2, c.alarms[k].value2);
        }
        // Records of 176 bytes are left out because `extra` is not compared for them.
        if (d.channelRecordSize != 176) {
            EXPECT_EQ(r.extra, c.extra);
        }
    }
    // Constants, math, timers.
    if (d.constants.empty()) {
        // An empty table is answered with code 3 instead of success, so no buffer is needed here.
        EXPECT_EQ(file.GetKqFileConstants(nullptr), 3);
    } else {
        // The getter copies the whole table and is not told the room available, so the vector must
        // have space for all records beforehand. The timers below work the same way.
        std::vector<KQFileConstantR0100> cs(d.constants.size());
        ASSERT_EQ(file.GetKqFileConstants(cs.data()), 0);
        for (std::size_t i = 0; i < cs.size(); ++i) {
            EXPECT_EQ(std::memcmp(cs[i].data, d.constants[i].data.data(), 12), 0);
            EXPECT_EQ(cs[i].value, d.constants[i].value);
        }
    }
    for (std::size_t i = 0; i < d.math.size(); ++i) {
        KQFileMathR0100 m{};
        ASSERT_EQ(file.GetKqFileMathChExpression(static_cast<int>(i), &m), 0);
        EXPECT_EQ(m.word0, d.math[i].word0);
        EXPECT_EQ(m.word1, d.math[i].word1);
        EXPECT_EQ(std::string(m.expression), d.math[i].expression);
    }
    if (!d.timers.empty()) {
        std::vector<KQFileTimerR0100> ts(d.timers.size());
        ASSERT_EQ(file.GetKqFileTimers(ts.data()), 0);
        for (std::size_t i = 0; i < ts.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(ts[i].words[k], d.timers[i][k]);
    }
    // Display groups, through the slot accessor and the whole block.
    std::vector<KQFileGroupR0100> all(d.groups.size());
    // One call fills all groups. It is skipped without groups, when the vector has no storage to
    // offer.
    if (!d.groups.empty()) {
        ASSERT_EQ(file.GetKqFileGroupInfo(reinterpret_cast<char*>(all.data())), 0);
    }
    for (std::size_t g = 0; g < d.groups.size(); ++g) {
        char name[32];
        ASSERT_EQ(file.GetKqFileGroupName(static_cast<int>(g), name), 0);
        EXPECT_EQ(std::string(name), d.groups[g].name);
        // All 32 slots are read, unused ones too, so the description must hold 32 entries for each
        // group.
        for (int s = 0; s < 32; ++s) {
            KQFileDispChR0100 slot{};
            ASSERT_EQ(file.GetKqFileGroupChInfo(static_cast<int>(g), s, &slot), 0);
            const auto& e = d.groups[g].slots[s];
            EXPECT_EQ(slot.shown, e.shown);
            EXPECT_EQ(slot.channel, e.channel);
            EXPECT_EQ(slot.notation, e.notation);
            EXPECT_EQ(slot.fifth, e.fifth);
            EXPECT_EQ(slot.scaleLower, e.lower);
            EXPECT_EQ(slot.scaleUpper, e.upper);
            EXPECT_EQ(slot.zoneUpper, e.zoneUpper);
            EXPECT_EQ(slot.trip2On, e.trip2On);
            EXPECT_EQ(slot.trip1, e.trip1);
            EXPECT_EQ(slot.trip2, e.trip2);
            EXPECT_EQ(slot.colour, e.colour);
            // The slot read alone and the same slot in the block must agree byte for byte, which
            // also covers bytes that no field comparison above looks at.
            EXPECT_EQ(std::memcmp(&slot, &all[g].slots[s], sizeof slot), 0);
        }
    }
    // Marks: empty records are dropped, the others kept in file order.
    int k = 0;
    for (const auto& m : d.marks) {
        if (!m.flags) continue;
        KQFileMarkR0100 r{};
        ASSERT_EQ(file.GetKqFileMarkData(k++, &r), 0);
        EXPECT_EQ(r.flags, m.flags);
        EXPECT_EQ(r.group, m.group);
        EXPECT_EQ(r.colour, m.colour);
        EXPECT_EQ(r.pcTime, m.pcTime);
        EXPECT_EQ(std::string(r.text), m.text);
    }
    for (std::size_t i = 0; i < d.refFiles.size(); ++i) {
        LONGLONG n = 0;
        ASSERT_EQ(file.GetKqFileRefFileNo(static_cast<int>(i), &n), 0);
        EXPECT_EQ(n, d.refFiles[i]);
    }
    // Units and FIFOs.
    for (std::size_t u = 0; u < d.units.size(); ++u) {
        const auto& unit = d.units[u];
        KQFileUnitHeaderR0100 uh{};
        ASSERT_EQ(file.GetKqFileUnitDataHeader(static_cast<int>(u), &uh), 0);
        EXPECT_EQ(uh.size, 24);
        EXPECT_EQ(uh.word, unit.word);
        EXPECT_EQ(uh.identity, unit.identity);
        EXPECT_EQ(uh.word16, unit.word16);
        EXPECT_EQ(uh.fifoCount, static_cast<LONG>(unit.fifos.size()));
        for (std::size_t f = 0; f < unit.fifos.size(); ++f) {
            const auto& fi = unit.fifos[f];
            KQFileFifoHeaderR0102 fh{};
            ASSERT_EQ(file.GetKqFileFifoHeader(static_cast<int>(u), static_cast<int>(f), &fh), 0);
            // Made signed so that the scan numbers below are calculated with signed values.
            const LONGLONG n = static_cast<LONGLONG>(fi.scans.size());
            EXPECT_EQ(fh.size, 72);
            // Bit 0 of the flags tells a ring from a FIFO of channel blocks; the other bits are
            // not compared.
            EXPECT_EQ(fh.flags & 0x01, fi.ring ? 1 : 0);
            EXPECT_EQ(fh.interval, fi.interval);
            // Without scans both numbers must be -1. Otherwise the last one is inclusive: five
            // scans from number 100 on end at 104.
            EXPECT_EQ(fh.firstScan, n ? fi.firstScan : -1);
            EXPECT_EQ(fh.lastScan, n ? fi.firstScan + n - 1 : -1);
            EXPECT_EQ(fh.firstTime.seconds, fi.firstTime[0]);
            EXPECT_EQ(fh.lastTime.milliseconds, fi.lastTime[1]);
            EXPECT_EQ(fh.recordFactor, fi.recordFactor);
            EXPECT_EQ(fh.bytesPerScan,
                      kqfixture::BytesPerScan(d, static_cast<int>(u), static_cast<int>(f)));
            EXPECT_EQ(fh.oldest, fi.oldest);
        }
    }
}

// The size must be 4 or 6 and the values already in the host's byte order. A size of 0 would never
// let the loop advance.
std::vector<Read> Decode(const std::vector<char>& samples, int sampleSize) {
    std::vector<Read> out;
    // A remainder shorter than a sample is ignored, but a spare element at the end is decoded too:
    // 30 bytes of 6-byte samples give five results even if the read asked for four.
    for (std::size_t i = 0; i + sampleSize <= samples.size(); i += sampleSize) {
        SHORT status;
        // Copied bytewise because a 6-byte step leaves values at addresses that need not be
        // aligned for their type.
        std::memcpy(&status, samples.data() + i, 2);
        long value;
        // A 4-byte sample holds a signed 16-bit value, so stored bits 0xFFFF come out as -1 even
        // for an unsigned channel; callers must compare with the same narrowing.
        if (sampleSize == 4) {
            SHORT v;
            std::memcpy(&v, samples.data() + i + 2, 2);
            value = v;
        } else {
            LONG v;
            std::memcpy(&v, samples.data() + i + 2, 4);
            value = v;
        }
        // The cast keeps a status such as 0x8600 positive, where the signed type would make it
        // negative.
        out.push_back(Read{static_cast<USHORT>(status), value});
    }
    return out;
}

} // namespace filacio_test
