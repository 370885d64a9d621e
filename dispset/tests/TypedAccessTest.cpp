// Typed access against a display-setting file that the byte-image code wrote
// (tests/data/written-by-v1.kqv: unit 1 of a file with GUID 11223344-...,
// file number 0x123456789; settings, groups 3 and 49 and two marks filled).
#include "DisplaySettingFile.h"

#include "SettingFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
const GUID kGuid{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
const std::string kFixture = std::string(KQ_DISPSET_DATA) + "/written-by-v1.kqv";

// Opens a private copy of the fixture: a setting file is opened without
// sharing, and the tests run side by side in several processes.
bool Open(CDisplaySettingFile& file, const TempFolder& folder) {
    const std::string path = folder.File("fixture.kqv");
    WriteAllBytes(path, ReadAll(kFixture));
    // The identity the fixture was written with; its last value, unit 1, is also the one passed to
    // ReadBody.
    file.SetIdentity(kGuid, 0, 0x123456789LL, 1);
    // The body is read only once the header has been accepted.
    return file.OpenRead(path.c_str(), nullptr) && file.ReadBody(1);
}

// Stops at the first zero byte or at the field's size, whichever comes first, so a field filled to
// its last byte is read without running past it.
std::string Text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}
} // namespace

TEST(DispsetTypedAccess, ReadsWhatTheByteImageCodeWrote) {
    // Declared before file, so it is destroyed after it and the folder goes last.
    TempFolder folder;
    CDisplaySettingFile file;
    ASSERT_TRUE(Open(file, folder));

    const KqvDisplaySettings s = file.GetSettings();
    EXPECT_EQ(s.cursorA.seconds, 1000);
    EXPECT_EQ(s.cursorA.milliseconds, 250);
    EXPECT_EQ(s.cursorB.seconds, 2000);
    EXPECT_EQ(s.cursorB.milliseconds, -1);
    EXPECT_EQ(s.labelMode, 2);
    EXPECT_EQ(s.displayFormat, 0x100FF);
    EXPECT_EQ(s.layoutMode, 1);
    EXPECT_EQ(s.currentGroup, 3);

    KqvGroup group;
    ASSERT_TRUE(file.GetGroup(3, group));
    EXPECT_EQ(Text(group.name, sizeof group.name), "Pressure");
    EXPECT_EQ(group.channelCount, 2);
    // A reference into group, not a copy: it shows group 3 only until group is filled again with
    // group 49 below, so the comparison with single has to come before that.
    const KQFileDispChR0100& a = group.slots[0];
    EXPECT_EQ(a.shown, 1);
    EXPECT_EQ(a.channel, 1001);
    EXPECT_EQ(a.yAxis, 2);
    EXPECT_EQ(a.scaleForm, 1);
    EXPECT_EQ(a.notation, 1);
    EXPECT_EQ(a.fifth, 5);
    // This and the other fractions here are exact in binary, so comparing doubles for equality is
    // sound.
    EXPECT_EQ(a.scaleLower, -1.5);
    EXPECT_EQ(a.scaleUpper, 250.25);
    EXPECT_EQ(a.zoneLower, 10);
    EXPECT_EQ(a.zoneUpper, 90);
    EXPECT_EQ(a.trip1On, 1);
    EXPECT_EQ(a.trip2On, 0);
    EXPECT_EQ(a.trip1, 12.5);
    EXPECT_EQ(a.trip2, -3.75);
    EXPECT_EQ(a.colour, 0x00FF8040);
    EXPECT_EQ(group.slots[1].channel, 1003);
    // A value in the top byte checks that all 32 bits of the colour are kept.
    EXPECT_EQ(group.slots[1].colour, 0x7F000001);
    // Matches the channel count of 2: the other 30 slots must read -1, not 0.
    for (int slot = 2; slot < 32; ++slot)
        EXPECT_EQ(group.slots[slot].channel, -1) << slot;

    // A single slot reads as the slot of its group; a full 32-byte name has
    // no terminator.
    KQFileDispChR0100 single;
    ASSERT_TRUE(file.GetSlot(3, 0, single));
    // Compares the whole record, so bytes that no field check above looks at count too.
    EXPECT_EQ(std::memcmp(&single, &a, sizeof single), 0);
    ASSERT_TRUE(file.GetGroup(49, group));
    EXPECT_EQ(Text(group.name, sizeof group.name), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");

    const std::vector<KQFileMarkR0100> marks = file.GetMarkRecords();
    ASSERT_EQ(marks.size(), 2u);
    // flags is a signed 16-bit field, so 0x8103 reads as -32509; without the cast it would not
    // equal the positive constant.
    EXPECT_EQ(static_cast<uint16_t>(marks[0].flags), 0x8103);
    EXPECT_EQ(marks[0].group, -1);
    EXPECT_EQ(marks[0].colour, 0x123456);
    // Both mark times need more than 32 bits, so a value cut to a long would fail here.
    EXPECT_EQ(marks[0].pcTime, 0x0000018A2B3C4D5ELL);
    EXPECT_EQ(Text(marks[0].text, 16), "start");
    EXPECT_EQ(marks[1].flags, 2);
    EXPECT_EQ(marks[1].group, 4);
    EXPECT_EQ(marks[1].pcTime, 1700000000123LL);
    // Sixteen characters fill the field and leave no terminator, hence the bounded read.
    EXPECT_EQ(Text(marks[1].text, 16), "16 chars exactly");
}

// Passes everything through the getters and setters once. A field that is dropped, converted with
// loss or stored in the wrong place makes the new file differ from the fixture.
TEST(DispsetTypedAccess, EverythingSetBackAsReadWritesTheSameBytes) {
    TempFolder folder;
    CDisplaySettingFile file;
    ASSERT_TRUE(Open(file, folder));
    file.SetSettings(file.GetSettings());
    for (int g = 0; g < kqv::kGroupCount; ++g) {
        KqvGroup group;
        ASSERT_TRUE(file.GetGroup(g, group));
        ASSERT_TRUE(file.SetGroup(g, group));
    }
    file.SetMarkRecords(file.GetMarkRecords());
    // What was set stays in the object after Close, and Write then puts it into a new file.
    file.Close();

    const std::string copy = folder.File("copy.kqd");
    ASSERT_TRUE(file.Write(copy.c_str(), ".kqv"));
    EXPECT_EQ(ReadAll(copy + ".kqv"), ReadAll(kFixture));
}

TEST(DispsetTypedAccess, ChangesLandLittleEndianAtTheirOffsets) {
    TempFolder folder;
    CDisplaySettingFile file;
    ASSERT_TRUE(Open(file, folder));
    KqvDisplaySettings s = file.GetSettings();
    // Only two members change; the rest go back as they were read.
    s.currentGroup = 49;
    s.displayFormat = 0x200FF;
    file.SetSettings(s);
    KQFileDispChR0100 slot{};
    slot.channel = 0x01020304;
    slot.scaleUpper = 1.0; // 0x3FF0000000000000
    ASSERT_TRUE(file.SetSlot(10, 31, slot));
    KQFileMarkR0100 mark{};
    // 0x8001 is above the largest positive SHORT, so the cast stores it as -32767 with the same
    // bits.
    mark.flags = static_cast<SHORT>(0x8001);
    mark.group = -1;
    mark.pcTime = 0x0102030405060708LL;
    // Replaces the fixture's two marks with one, which is why the file must end one mark record
    // after the body and the count must be 1.
    file.SetMarkRecords({mark});
    file.Close();

    const std::string path = folder.File("changed.kqd");
    ASSERT_TRUE(file.Write(path.c_str(), ".kqv"));
    const std::vector<uint8_t> bytes = ReadAll(path + ".kqv");
    // Header, block size, then the body.
    const size_t body = kqv::kHeaderSize + 4;
    ASSERT_EQ(bytes.size(), body + kqv::kBodySize + kqv::kMarkSize);
    // Compares as many bytes as expected holds, starting at offset. It does no range check of its
    // own, so the size assertion above has to come first.
    auto at = [&](size_t offset, std::vector<uint8_t> expected) {
        return std::vector<uint8_t>(bytes.begin() + offset,
                                    bytes.begin() + offset + expected.size()) == expected;
    };
    EXPECT_TRUE(at(body + kqv::kBodyCurrentGroup, {49, 0, 0, 0}));
    // 0x200FF with its lowest byte first.
    EXPECT_TRUE(at(body + kqv::kBodyFormat, {0xFF, 0x00, 0x02, 0x00}));
    // Skips ten whole groups, then the part of group 10 that precedes its slots, then 31 slots of
    // 80 bytes, which is 2480 bytes.
    const size_t slotAt =
        body + kqv::kBodyGroups + 10 * kqv::kGroupSize + kqv::kGroupSlots + 31 * 80;
    // The channel sits 4 bytes into the slot and the upper scale 32 bytes in; 0x01020304 is stored
    // as 4, 3, 2, 1.
    EXPECT_TRUE(at(slotAt + 4, {4, 3, 2, 1}));
    EXPECT_TRUE(at(slotAt + 32, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    const size_t markAt = body + kqv::kBodySize;
    // Two 16-bit fields side by side: flags 0x8001 as 01 80, then group -1 as FF FF.
    EXPECT_TRUE(at(markAt, {0x01, 0x80, 0xFF, 0xFF}));
    EXPECT_TRUE(at(markAt + 8, {8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(at(body + kqv::kBodyMarkCount, {1, 0, 0, 0}));
}

TEST(DispsetTypedAccess, GroupsAndSlotsOutsideTheTableAreRefused) {
    CDisplaySettingFile file;
    KqvGroup group;
    KQFileDispChR0100 slot{};
    // Each pair is one step outside on one side and valid on the other, so both limits of both
    // indexes are tested separately.
    const struct { int group, slot; } outside[] = {{-1, 0}, {50, 0}, {0, -1}, {0, 32}};
    for (const auto& c : outside) {
        EXPECT_FALSE(file.GetSlot(c.group, c.slot, slot)) << c.group << "/" << c.slot;
        EXPECT_FALSE(file.SetSlot(c.group, c.slot, slot)) << c.group << "/" << c.slot;
    }
    EXPECT_FALSE(file.GetGroup(-1, group));
    EXPECT_FALSE(file.SetGroup(50, group));
    // The last slot of the last group is still inside. It is accepted on an object that never
    // opened a file, so setting a slot works on memory alone.
    EXPECT_TRUE(file.SetSlot(49, 31, slot));
}
