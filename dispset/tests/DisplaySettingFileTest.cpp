/*
 * Tests saving and loading against real files in a temporary folder. Save and Load each use a new
 * object, so what Load returns has passed through the file. Other tests compare raw bytes, change
 * single fields or make file calls fail, and then check what is refused and what remains on disk.
 */
#include "DisplaySettingFile.h"

#include "SettingFileTestSupport.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kqv;

namespace {
const GUID kGuid{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
const LONGLONG kFileNumber = 0x123456789LL;

// The defaults describe one data file, so a test names just the value it wants to differ.
void Identify(CDisplaySettingFile& file, LONG unit, LONGLONG fileNumber = kFileNumber,
              LONG sync = 0, const GUID& guid = kGuid) {
    file.SetIdentity(guid, sync, fileNumber, unit);
}

// Successive byte values from seed onwards, wrapping at 256, so that a shifted or swapped mark
// shows up in a comparison.
std::vector<BYTE> Marks(int count, int seed) {
    std::vector<BYTE> marks(static_cast<size_t>(count) * kMarkSize);
    for (size_t i = 0; i < marks.size(); ++i)
        marks[i] = static_cast<BYTE>(seed + i);
    return marks;
}

// Saves unit's settings; the body's label mode and a byte of group 7 carry
// `tag` so that blocks can be told apart.
bool Save(const std::string& dataPath, LONG unit, int tag, int markCount = 0) {
    CDisplaySettingFile file;
    Identify(file, unit);
    PutLong(file.GetBody() + kBodyLabelMode, tag);
    // The group is stored as 7 so that it differs from the zero of an empty body.
    PutLong(file.GetBody() + kBodyCurrentGroup, 7);
    // With slots of 80 bytes this is byte 4 of slot 1 in group 7, the low byte of its channel
    // field.
    file.GetBody()[kBodyGroups + 7 * kGroupSize + kGroupSlots + 80 + 4] = static_cast<BYTE>(tag);
    auto marks = Marks(markCount, tag);
    file.SetMarks(marks.data(), markCount);
    return file.Write(dataPath.c_str(), ".kqv");
}

// Reads unit's block; answers its tag, or -1 when the file is refused.
int Load(const std::string& dataPath, LONG identityUnit, LONG unit, int* markCount = nullptr) {
    CDisplaySettingFile file;
    Identify(file, identityUnit);
    if (!file.OpenRead(dataPath.c_str(), ".kqv") || !file.ReadBody(unit)) return -1;
    if (markCount) *markCount = file.GetMarkCount();
    return GetLong(file.GetBody() + kBodyLabelMode);
}

std::vector<LONG> UnitList(const std::vector<uint8_t>& bytes) {
    std::vector<LONG> list;
    for (LONG i = 0; i < GetLong(&bytes[kHdrUnitCount]); ++i)
        list.push_back(GetLong(&bytes[kHdrUnitList + 4 * i]));
    return list;
}
} // namespace

// The numeric offsets are spelled out so that a changed constant in the code can't change the file
// layout unnoticed.
TEST(DisplaySettingFile, FreshFileLayoutAndReadBack) {
    TempFolder folder;
    std::string data = folder.File("run01.kqd");
    ASSERT_TRUE(Save(data, 2, 42, 3));
    // The temporary must be gone after a save, leaving one name in the folder.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"run01.kqd.kqv"});

    auto bytes = ReadAll(data + ".kqv");
    // The file is the header, a four-byte size, the body and three marks.
    ASSERT_EQ(bytes.size(), kHeaderSize + 4 + kBodySize + 3 * kMarkSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[0]), "Display Setting File of KQ Data");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[160]), "KQ Data File");
    EXPECT_EQ(std::memcmp(&bytes[32], &kGuid, 16), 0);
    EXPECT_EQ(GetLongLong(&bytes[48]), kFileNumber);
    EXPECT_EQ(GetLong(&bytes[60]), 2);
    EXPECT_EQ(UnitList(bytes), (std::vector<LONG>{2}));
    for (int i = 1; i < kMaxUnits; ++i)
        EXPECT_EQ(GetLong(&bytes[kHdrUnitList + 4 * i]), -1);
    EXPECT_EQ(GetLong(&bytes[188]), 0x1000002);
    EXPECT_EQ(GetLong(&bytes[192]), 0x1000002);
    // The stored size leaves out its own four bytes, so it is four less than the rest of the file
    // behind the header.
    EXPECT_EQ(GetLong(&bytes[kHeaderSize]), LONG(kBodySize + 3 * kMarkSize));
    EXPECT_EQ(GetLong(&bytes[kHeaderSize + 4 + kBodyMarkCount]), 3);

    // A new object reads the file back, so nothing can be left over from the save.
    CDisplaySettingFile file;
    Identify(file, 2);
    ASSERT_TRUE(file.OpenRead(data.c_str(), ".kqv"));
    ASSERT_TRUE(file.ReadBody(2));
    EXPECT_EQ(file.GetCheckedType(), kTypeSetting);
    EXPECT_EQ(file.GetCurrentGroup(), 7);
    EXPECT_EQ(file.GetGroupSlot(7, 1)[4], 42);
    ASSERT_EQ(file.GetMarkCount(), 3);
    auto marks = Marks(3, 42);
    EXPECT_EQ(std::memcmp(file.GetMarks(), marks.data(), marks.size()), 0);
}

TEST(DisplaySettingFile, SecondUnitsAreMergedInAscendingOrder) {
    TempFolder folder;
    std::string data = folder.File("run.kqd");
    // Units 1 and 5 are saved first so that unit 3 has to go between them and not at the end.
    ASSERT_TRUE(Save(data, 1, 10, 1));
    ASSERT_TRUE(Save(data, 5, 50, 2));
    auto before = ReadAll(data + ".kqv");
    ASSERT_TRUE(Save(data, 3, 30));
    auto bytes = ReadAll(data + ".kqv");
    EXPECT_EQ(UnitList(bytes), (std::vector<LONG>{1, 3, 5}));
    EXPECT_EQ(GetLong(&bytes[kHdrLastUnit]), 3);

    // Units 1 and 5 are copied byte for byte, around the new block of unit 3.
    size_t block1 = 4 + kBodySize + kMarkSize, block3 = 4 + kBodySize;
    ASSERT_EQ(bytes.size(), before.size() + block3);
    // Unit 1 comes before the inserted block, so its bytes keep their offset.
    EXPECT_TRUE(std::equal(before.begin() + kHeaderSize, before.begin() + kHeaderSize + block1,
                           bytes.begin() + kHeaderSize));
    // Unit 5 follows the inserted block, so the same bytes lie block3 further on.
    EXPECT_TRUE(std::equal(before.begin() + kHeaderSize + block1, before.end(),
                           bytes.begin() + kHeaderSize + block1 + block3));

    int marks = 0;
    EXPECT_EQ(Load(data, 1, 1, &marks), 10);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(Load(data, 3, 3, &marks), 30);
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(Load(data, 5, 5, &marks), 50);
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(Load(data, 5, 99), 30); // the unit written last
    EXPECT_EQ(Load(data, 5, 4), -1);  // no block for that unit

    // Saving unit 5 again replaces only its block.
    ASSERT_TRUE(Save(data, 5, 55, 0));
    bytes = ReadAll(data + ".kqv");
    EXPECT_EQ(UnitList(bytes), (std::vector<LONG>{1, 3, 5}));
    EXPECT_EQ(Load(data, 1, 1), 10);
    EXPECT_EQ(Load(data, 3, 3), 30);
    EXPECT_EQ(Load(data, 5, 5, &marks), 55);
    EXPECT_EQ(marks, 0);
    // The save of unit 5 also made it the last written unit, so this now gives 55 where it gave 30
    // before.
    EXPECT_EQ(Load(data, 1, 99), 55);
}

TEST(DisplaySettingFile, AnotherDataFilesSettingsAreRefusedAndReplaced) {
    TempFolder folder;
    std::string data = folder.File("run.kqd");
    ASSERT_TRUE(Save(data, 1, 10));
    struct Case {
        LONGLONG fileNumber;
        LONG sync;
        GUID guid;
    } others[] = {
        {kFileNumber + 1, 0, kGuid}, {kFileNumber, 1, kGuid}, {kFileNumber, 0, GUID{1, 2, 3, {}}}};
    for (const auto& other : others) {
        CDisplaySettingFile file;
        file.SetIdentity(other.guid, other.sync, other.fileNumber, 1);
        EXPECT_FALSE(file.OpenRead(data.c_str(), ".kqv"));
        // A refused file must not leave a type behind that ReadBody or the accessors would act on.
        EXPECT_EQ(file.GetCheckedType(), 0u);
    }
    // Saving for another data file does not merge the first file's units.
    CDisplaySettingFile other;
    other.SetIdentity(kGuid, 0, kFileNumber + 1, 2);
    ASSERT_TRUE(other.Write(data.c_str(), ".kqv"));
    auto bytes = ReadAll(data + ".kqv");
    // A merge would have given units 1 and 2. Unit 2 alone shows that the other data file's block
    // was dropped.
    EXPECT_EQ(UnitList(bytes), (std::vector<LONG>{2}));
    EXPECT_EQ(GetLongLong(&bytes[kHdrFileNumber]), kFileNumber + 1);
}

// Write produces the current form only, so the older file is put together by hand: header, body
// without a size in front, then the marks.
TEST(DisplaySettingFile, OlderSingleUnitFormIsReadAndReplacedOnSave) {
    TempFolder folder;
    std::string data = folder.File("old.kqd");
    CDisplaySettingFile old;
    Identify(old, 4);
    old.FillOlderHeader();
    std::vector<uint8_t> bytes(old.GetHeader(), old.GetHeader() + kHeaderSize);
    std::vector<uint8_t> body(kOlderBodySize, 0);
    PutLong(&body[kBodyLabelMode], 77);
    PutLong(&body[kBodyFormat], 0x100FF);
    PutLong(&body[kOldBodyMarkCount], 2);
    PutLong(&body[kOldBodyCurrentGroup], 3);
    // Byte 4 of slot 2 in group 3. It is found again only if the accessors use the older group
    // offset.
    body[kOldBodyGroups + 3 * kGroupSize + kGroupSlots + 2 * kSlotSize + 4] = 0x66;
    bytes.insert(bytes.end(), body.begin(), body.end());
    auto marks = Marks(2, 9);
    bytes.insert(bytes.end(), marks.begin(), marks.end());
    WriteAllBytes(data + ".kqv", bytes);
    EXPECT_EQ(GetLong(&bytes[kOldHdrUnit]), 4);
    EXPECT_EQ(GetLongLong(&bytes[kOldHdrFileNumber]), kFileNumber);

    {
        CDisplaySettingFile file;
        Identify(file, 4);
        ASSERT_TRUE(file.OpenRead(data.c_str(), ".kqv"));
        ASSERT_TRUE(file.ReadBody(4));
        EXPECT_EQ(file.GetCheckedType(), kTypeOlderSetting);
        EXPECT_EQ(file.GetCurrentGroup(), 3);
        EXPECT_EQ(file.GetDisplayFormat(), 0x100FF);
        EXPECT_EQ(file.GetGroupSlot(3, 2)[4], 0x66);
        ASSERT_EQ(file.GetMarkCount(), 2);
        EXPECT_EQ(std::memcmp(file.GetMarks(), marks.data(), marks.size()), 0);
    }

    // Another unit of the same data file does not match the older form.
    EXPECT_EQ(Load(data, 5, 5), -1);
    // Cut in the marks.
    WriteAllBytes(data + ".kqv", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    EXPECT_EQ(Load(data, 4, 4), -1);

    // The next save writes the current form with this unit only.
    ASSERT_TRUE(Save(data, 4, 40));
    auto saved = ReadAll(data + ".kqv");
    EXPECT_EQ(GetLong(&saved[kHdrType2]), 0x1000002);
    EXPECT_EQ(UnitList(saved), (std::vector<LONG>{4}));
    EXPECT_EQ(Load(data, 4, 4), 40);
}

// Each case damages one value or cuts the file at one place, then loads the unit whose reading has
// to notice it.
TEST(DisplaySettingFile, DamagedFilesAreRefused) {
    TempFolder folder;
    std::string data = folder.File("d.kqd");
    ASSERT_TRUE(Save(data, 1, 10, 2));
    ASSERT_TRUE(Save(data, 2, 20, 1));
    const auto good = ReadAll(data + ".kqv");
    // The first block starts right behind the header. It has two marks, which gives the start of
    // the second block.
    size_t block1 = kHeaderSize;
    size_t block2 = block1 + 4 + kBodySize + 2 * kMarkSize;
    // Damage in block 1 is paired with unit 2 where the skipping of blocks is tested, and with
    // unit 1 where the block itself is read. A skip size of -8 would lead backwards into the
    // header, and 0x7FFFFFF0 far beyond the end.
    struct Case {
        const char* what;
        size_t offset; // SIZE_MAX: cut the file at `value` bytes instead
        LONG value;
        LONG unit;
    } cases[] = {
        {"unit count 0", kHdrUnitCount, 0, 1},
        {"unit count 22", kHdrUnitCount, 22, 1},
        {"other type", kHdrType2, 0x1000003, 1},
        {"types differ", kHdrType, 0x1000001, 1},
        {"skipped block beyond the file", block1, 0x7FFFFFF0, 2},
        {"negative skipped block", block1, -8, 2},
        {"block size not the body and marks", block2, LONG(kBodySize), 2},
        {"mark count beyond the file", block2 + 4 + kBodyMarkCount, 1000000, 2},
        {"negative mark count", block2 + 4 + kBodyMarkCount, -1, 2},
        {"current group 50", block2 + 4 + kBodyCurrentGroup, 50, 2},
        {"current group -1", block1 + 4 + kBodyCurrentGroup, -1, 1},
        {"cut in the header", SIZE_MAX, 200, 1},
        {"cut in the body", SIZE_MAX, LONG(block2 + 4 + 1000), 2},
        {"cut in the marks", SIZE_MAX, LONG(good.size() - 5), 2},
    };
    // The undamaged file must load first; otherwise the refusals below would prove nothing.
    ASSERT_EQ(Load(data, 2, 2), 20);
    for (const auto& c : cases) {
        // Each case starts from the good bytes, so damage doesn't add up.
        auto bytes = good;
        if (c.offset == SIZE_MAX)
            bytes.resize(static_cast<size_t>(c.value));
        else
            PutLong(&bytes[c.offset], c.value);
        WriteAllBytes(data + ".kqv", bytes);
        // Load leaves this at -1 when it fails, which the second check confirms.
        int marks = -1;
        EXPECT_EQ(Load(data, c.unit, c.unit, &marks), -1) << c.what;
        EXPECT_EQ(marks, -1) << c.what;
    }
}

TEST(DisplaySettingFile, ReadBodyFailureKeepsNoMarks) {
    TempFolder folder;
    std::string data = folder.File("m.kqd");
    ASSERT_TRUE(Save(data, 1, 10, 2));
    CDisplaySettingFile file;
    Identify(file, 1);
    ASSERT_TRUE(file.OpenRead(data.c_str(), ".kqv"));
    ASSERT_TRUE(file.ReadBody(1));
    EXPECT_EQ(file.GetMarkCount(), 2);
    // The file has one block, so the second call finds no size field at the end of the file and
    // fails. The two marks of the first call must not survive that.
    EXPECT_FALSE(file.ReadBody(1)); // the file position is past the block
    EXPECT_EQ(file.GetMarkCount(), 0);
}

TEST(DisplaySettingFile, PathLimits) {
    TempFolder folder;
    std::string base = folder.File("");
    // path + ".kqv" of 260 characters is refused; 259 is read and written
    // only when the temporary name (".tmp" more) fits as well.
    std::string tooLong = base + std::string(260 - 4 - base.size(), 'a');
    EXPECT_FALSE(Save(tooLong, 1, 1));
    // The path has 247 characters, 251 with the extension and 255 with the temporary ending, so
    // both length checks pass.
    std::string fits = base + std::string(255 - 8 - base.size(), 'b');
    ASSERT_TRUE(Save(fits, 1, 11));
    EXPECT_EQ(Load(fits, 1, 1), 11);
}

TEST(DisplaySettingFile, FailedSaveLeavesTheOldFile) {
    TempFolder folder;
    std::string data = folder.File("keep.kqd");
    ASSERT_TRUE(Save(data, 1, 10));
    const auto before = ReadAll(data + ".kqv");

    // The hook makes WriteFile fail as if the disk were full; 0 lets the other calls through. The
    // failure comes after the temporary exists, so its removal is tested too.
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::strcmp(call, "WriteFile") == 0 ? ERROR_DISK_FULL : 0;
    });
    bool saved = Save(data, 2, 20);
    // The hook is removed before the checks, so the reads and later saves work normally again.
    kq::SetFileFaultHook(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(data + ".kqv"), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.kqd.kqv"});

    // A full unit list takes no further unit.
    for (LONG unit = 2; unit <= kMaxUnits; ++unit)
        ASSERT_TRUE(Save(data, unit, unit));
    const auto full = ReadAll(data + ".kqv");
    EXPECT_EQ(UnitList(full).size(), size_t(kMaxUnits));
    // Unit 40 isn't listed, so MergeUnitList finds no room. The save fails and the file must stay
    // the same to the byte.
    EXPECT_FALSE(Save(data, 40, 40));
    EXPECT_EQ(ReadAll(data + ".kqv"), full);
    EXPECT_TRUE(Save(data, 7, 70)); // a unit already listed still saves
    EXPECT_EQ(Load(data, 7, 7), 70);
}

// Saving never writes through a link: one planted at the old fixed temporary
// name is left alone, and one at the file's own name is replaced by the new
// file while what it pointed at stays as it was. A failed rename leaves the
// old file and no temporary.
TEST(DisplaySettingFile, SaveWritesNoLinkAndReplacesWhole) {
    TempFolder folder;
    const std::string data = folder.File("run.kqd");
    const std::string precious = folder.File("precious.txt");
    WriteAllBytes(precious, {'k', 'e', 'e', 'p'});
    // The link target is relative, so it resolves to the file inside the test folder.
    std::filesystem::create_symlink("precious.txt", data + ".kqv.tmp");
    ASSERT_TRUE(Save(data, 1, 10));
    EXPECT_EQ(ReadAll(precious), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(std::filesystem::is_symlink(data + ".kqv.tmp"));
    EXPECT_EQ(Load(data, 1, 1), 10);

    std::filesystem::remove(data + ".kqv.tmp");
    // The settings file is moved aside and a link takes its name, so the old units can be reached
    // only through the link.
    std::filesystem::rename(data + ".kqv", folder.File("saved.kqv"));
    std::filesystem::create_symlink("saved.kqv", data + ".kqv");
    // Write reads the old file through the link and merges unit 1, but the commit replaces the
    // link itself and not the file behind it.
    ASSERT_TRUE(Save(data, 2, 20));
    EXPECT_FALSE(std::filesystem::is_symlink(data + ".kqv"));
    EXPECT_EQ(Load(data, 2, 1), 10) << "the linked file's unit was merged";
    EXPECT_EQ(Load(data, 2, 2), 20);
    // The file behind the link still lists unit 1 alone, so nothing was written through the link.
    EXPECT_EQ(UnitList(ReadAll(folder.File("saved.kqv"))), (std::vector<LONG>{1}));

    const auto before = ReadAll(data + ".kqv");
    // Here the writes succeed and only the commit fails, so FinishTemporary has a complete
    // temporary to remove.
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::strcmp(call, "CommitTemporary") == 0 ? ERROR_ACCESS_DENIED : 0;
    });
    const bool saved = Save(data, 3, 30);
    kq::SetFileFaultHook(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(data + ".kqv"), before);
    // The full list of names shows that no temporary was left.
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"precious.txt", "run.kqd.kqv", "saved.kqv"}));
}
