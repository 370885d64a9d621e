/*
 * Writes small data files with known raw samples, reads them back through CConvChannel and checks
 * the values, statuses and label texts. The path is the same throughout: a file is opened, a
 * channel record is fetched and attached, a window of records is loaded, and only then are values
 * asked for by record number. GetValue is first checked against fixed numbers and then serves as
 * the reference for the faster ways, GetValues for a run and CConvChunkReader for several
 * channels. The chunk reader needs its Plan before the first Load.
 */
#include "ConvChannel.h"
#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace xptest;

namespace {
// A one-channel file of the given type with the given raw values.
kqfixture::File OneChannel(int32_t type, int32_t decimals, std::vector<kqfixture::Sample> samples) {
    kqfixture::File f = SmallFile();
    // Keeps the int16 channel of the small file, so the comment, tag and unit that the label test
    // expects are those of channel 1000, although the number is changed below.
    f.channels = {f.channels[1]};
    f.channels[0].type = type;
    f.channels[0].decimals = decimals;
    f.channels[0].number = 1007;
    f.channels[0].scanPosition = 0;
    auto& fifo = f.units[0].fifos[0];
    // The FIFO's channel count has to agree with the single sample stored in each scan.
    fifo.word52 = 1;
    // The ring's capacity stays at the small file's 13, so a caller with more samples must raise
    // it before saving.
    fifo.scans.resize(samples.size());
    for (size_t k = 0; k < samples.size(); ++k)
        fifo.scans[k].samples = {samples[k]};
    // The second FIFO and the groups go because the channels they served are no longer in the
    // file.
    f.units[0].fifos.resize(1);
    f.groups.clear();
    return f;
}
} // namespace

TEST(ConvChannel, DecodesEachTypeWithItsScale) {
    struct Case {
        const char* what;
        int32_t type, decimals, raw;
        // Raw values are stored as 32 bits and read according to type: 0xFFFF as uint16 is 65535,
        // and one decimal makes it 6553.5, while -1 as uint32 is 4294967295. Type 0x0C02 without
        // bits 10 and 11 is 0x0002, plain int16.
        double value;
    } cases[] = {
        {"int16 decimals 2", 0x0002, 2, 12345, 123.45},
        {"int16 all bits", 0x0002, 1, -1, -0.1},
        {"uint16 all bits", 0x0202, 1, 0xFFFF, 6553.5},
        {"int32", 0x0004, 3, -1234567, -1234.567},
        {"uint32 all bits", 0x0204, 0, -1, 4294967295.0},
        {"float ignores decimals", 0x0104, 2, std::bit_cast<int32_t>(1.5f), 1.5},
        {"flag bits 10 and 11 ignored", 0x0C02, 0, 7, 7},
    };
    Folder folder;
    for (const auto& c : cases) {
        std::string path = Save(folder, "one.kqd", OneChannel(c.type, c.decimals, {{0, c.raw}}));
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0) << c.what;
        KQFileChannelR0102 record;
        ASSERT_EQ(file.GetKqFileChannelInfo(0, &record), 0);
        CConvChannel channel;
        channel.Attach(&record);
        ASSERT_EQ(channel.Load(file, 1, 0), 0) << c.what;
        // A start value that no good sample has, so the check below proves that GetValue wrote the
        // status.
        int status = -1;
        // Scaled decimals such as 123.45 have no exact binary form, hence the tolerance.
        EXPECT_NEAR(channel.GetValue(0, &status), c.value, 1e-9) << c.what;
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(channel.GetDecimals(), c.decimals);
    }
}

TEST(ConvChannel, LabelsStatusesAndTheLoadedWindow) {
    Folder folder;
    std::string path =
        Save(folder, "one.kqd", OneChannel(0x0002, 0, {{0, 1}, {0x0100, 2}, {0x8700, 3}}));
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0);
    KQFileChannelR0102 record;
    ASSERT_EQ(file.GetKqFileChannelInfo(0, &record), 0);
    CConvChannel channel;
    channel.Attach(&record);
    char text[64];
    channel.GetLabelText(0, text);
    // The label shows the stored number plus one in five digits: 1007 becomes CH01008.
    EXPECT_STREQ(text, "CH01008");
    channel.GetLabelText(1, text);
    EXPECT_STREQ(text, "int16 channel");
    channel.GetLabelText(2, text);
    EXPECT_STREQ(text, "TAG1000");
    EXPECT_EQ(channel.GetUnitText(text), 5);
    EXPECT_STREQ(text, "degC");

    // Load takes the count before the start, so this holds records 1 and 2 of the three.
    ASSERT_EQ(channel.Load(file, 2, 1), 0);
    int status;
    // Values are addressed by record number in the file, not by place in the window: record 1 is
    // the first one loaded and has raw value 2.
    EXPECT_EQ(channel.GetValue(1, &status), 2);
    EXPECT_EQ(status, 6);
    EXPECT_STREQ(CConvChannel::GetStatusText(status), "+OVER");
    EXPECT_EQ(channel.GetValue(2, &status), 3);
    EXPECT_STREQ(CConvChannel::GetStatusText(status), "INVALID");
    // Outside the loaded records: no data and an empty status text.
    for (LONGLONG outside : {0LL, 3LL, -1LL}) {
        EXPECT_EQ(channel.GetValue(outside, &status), 0);
        EXPECT_EQ(status, 3);
        EXPECT_STREQ(CConvChannel::GetStatusText(status), "");
    }
    // A read beyond the FIFO fails and shows nothing.
    EXPECT_NE(channel.Load(file, 2, 2), 0);
    EXPECT_EQ(channel.GetValue(1, &status), 0);
    EXPECT_EQ(status, 3);

    // Without a display slot a group channel is not shown as an exponent; with one, notation 1
    // makes it so.
    CConvGroupChannel exponent(nullptr);
    EXPECT_EQ(exponent.IsExponent(), 0);
    KQFileDispChR0100 slot{};
    slot.notation = 1;
    CConvGroupChannel shown(&slot);
    EXPECT_EQ(shown.IsExponent(), 1);
    EXPECT_EQ(channel.IsExponent(), 0);
}

// GetValues of any run of records, inside the loaded window, around it or
// beyond it, equals GetValue of each record, for every type.
TEST(ConvChannel, ValuesOfARunEqualTheSingleValues) {
    std::vector<kqfixture::Sample> samples;
    // The values run from -20000 to 19039, which fits int16, and every fifth record has a status
    // other than normal.
    for (int k = 0; k < 40; ++k)
        samples.push_back({k % 5 == 0 ? uint16_t{0x0100} : uint16_t{0}, k * 1001 - 20000});
    Folder folder;
    for (int32_t type : {0x0002, 0x0202, 0x0004, 0x0204, 0x0104, 0x0304}) {
        kqfixture::File f = OneChannel(type, 2, samples);
        f.units[0].fifos[0].capacity = 45; // room for every record
        std::string path = Save(folder, "one.kqd", f);
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0) << type;
        KQFileChannelR0102 record;
        ASSERT_EQ(file.GetKqFileChannelInfo(0, &record), 0);
        CConvChannel channel;
        channel.Attach(&record);
        ASSERT_EQ(channel.Load(file, 12, 10), 0) << type; // records 10..21 loaded
        // With records 10 to 21 loaded, the runs cover the exact window, one that overlaps both
        // sides, ones that start before it or wholly after it, and steps that leave it: 12, 17, 22
        // ends one record outside, and 10, 23 steps over the rest.
        struct Run {
            LONGLONG first, step;
            size_t count;
        } runs[] = {{10, 1, 12}, {0, 1, 40}, {3, 4, 9}, {12, 5, 3}, {21, 1, 5},
                    {25, 2, 4},  {0, 7, 6},  {9, 1, 1}, {10, 13, 2}};
        for (const Run& run : runs) {
            std::vector<double> values(run.count);
            std::vector<int> statuses(run.count);
            channel.GetValues(run.first, run.step, run.count, values.data(), statuses.data());
            for (size_t i = 0; i < run.count; ++i) {
                int status = -1;
                double value =
                    channel.GetValue(run.first + static_cast<LONGLONG>(i) * run.step, &status);
                EXPECT_EQ(statuses[i], status) << type << " " << run.first << " " << i;
                // Bits are compared because NaN never equals itself: small negative raw values
                // read as float are NaN. The comparison also tells -0.0 from 0.0.
                EXPECT_EQ(std::bit_cast<uint64_t>(values[i]), std::bit_cast<uint64_t>(value))
                    << type << " " << run.first << " " << i;
            }
        }
    }
}

// Chunks read for a set of channels at once hold what each channel read on
// its own holds: any order or subset of a ring's channels (4- and 6-byte
// fields, unselected fields in between), a channel asked for twice, a
// channel of another FIFO, reads across the ring's wrap, and refusals.
TEST(ConvChannel, ChunkReadEqualsChannelReads) {
    Folder folder;
    // The small file has 11 records, so 5 + 7 reaches one past the end, and 11000 + 1001 does the
    // same with 12000.
    struct FileCase {
        const char* what;
        kqfixture::File file;
        std::vector<std::pair<int, int>> loads; // start, count
    } files[] = {
        {"small", SmallFile(), {{0, 11}, {3, 8}, {7, 4}, {10, 1}, {5, 7}, {-1, 2}}},
        {"many", ManyRecordsFile(12000), {{0, 5000}, {5000, 5000}, {10000, 2000}, {11000, 1001}}},
    };
    // These are indexes into the file's channel list. Index 5 lies in the other FIFO, which has
    // only two records, so a load such as 0 to 10 must be refused the same way by both.
    const std::vector<std::vector<int>> selections = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {0, 4}, {2},
                                                      {1, 1},          {2, 5, 0},       {5}};
    for (auto& fc : files) {
        std::string path = Save(folder, "chunk.kqd", fc.file);
        CConvFile file, reference;
        ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0);
        ASSERT_EQ(reference.openReadFileInfo(path.c_str()), 0);
        // Sized once and never grown, so the addresses given to Attach stay valid for all
        // selections.
        std::vector<KQFileChannelR0102> records(6);
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(file.GetKqFileChannelInfo(i, &records[i]), 0);
        for (const auto& selection : selections) {
            // Each channel is allocated on its own, so the raw pointers handed to the reader
            // survive the growth of the vector.
            std::vector<std::unique_ptr<CConvChannel>> together, alone;
            std::vector<CConvChannel*> pointers;
            for (int index : selection) {
                together.push_back(std::make_unique<CConvChannel>());
                together.back()->Attach(&records[index]);
                pointers.push_back(together.back().get());
                alone.push_back(std::make_unique<CConvChannel>());
                alone.back()->Attach(&records[index]);
            }
            CConvChunkReader reader;
            reader.Plan(file, pointers);
            for (auto [start, count] : fc.loads) {
                const std::string where = std::string(fc.what) + " from " + std::to_string(start) +
                                          " selection of " + std::to_string(selection.size());
                // The expected result is that of the first channel to fail, in selection order;
                // the channels after it are not loaded.
                int expected = 0;
                for (auto& channel : alone)
                    if (expected == 0) expected = channel->Load(reference, count, start);
                ASSERT_EQ(reader.Load(file, count, start), expected) << where;
                if (expected != 0) continue;
                // The records run from one before the window to one after it, so the answers
                // outside it are compared too.
                for (size_t c = 0; c < selection.size(); ++c)
                    for (LONGLONG r = start - 1; r <= start + count; ++r) {
                        // The two start values differ, so a status left unset by both calls would
                        // still show up as a mismatch.
                        int s1 = -1, s2 = -2;
                        double v1 = together[c]->GetValue(r, &s1);
                        double v2 = alone[c]->GetValue(r, &s2);
                        ASSERT_EQ(s1, s2) << where << " channel " << c << " record " << r;
                        ASSERT_EQ(std::bit_cast<uint64_t>(v1), std::bit_cast<uint64_t>(v2))
                            << where << " channel " << c << " record " << r;
                    }
            }
        }
    }
}
