/*
 * Writes template files with CTemplateFile and checks them twice, as raw bytes on disk and through
 * a second object that reads them back. Reading takes two steps, OpenRead for the header and then
 * ReadBody, and the refusal test pins down which step rejects which kind of damage. The last test
 * makes single file calls fail through a hook and compares the folder before and after.
 */
#include "DisplaySettingFile.h"
#include "TemplateFile.h"

#include "SettingFileTestSupport.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kqv;

TEST(TemplateFile, WritesHeaderAndBodyAndReadsThemBack) {
    TempFolder folder;
    std::string path = folder.File("default.kqt");
    {
        // The values checked further down come from disk, since this object is gone before the
        // file is read.
        CTemplateFile file;
        PutLong(file.GetBody() + kBodyLabelMode, 2);
        PutLong(file.GetBody() + kBodyFormat, 0x100FF);
        PutLong(file.GetBody() + kBodyCurrentGroup, 49);
        file.GetBody()[kBodyGroups + 49 * kGroupSize] = 'Z';
        // The last byte of the body, which a body written or read short by even one byte would
        // lose.
        file.GetBody()[kBodySize - 1] = 0x5A;
        ASSERT_TRUE(file.Write(path.c_str(), nullptr));
    }
    auto bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), kHeaderSize + kBodySize);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[0]), "KQ Template File");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[160]), "KQ Template File Header");
    EXPECT_EQ(GetLong(&bytes[188]), 0x1000000);
    EXPECT_EQ(GetLong(&bytes[192]), 0x1000000);
    for (size_t i = 32; i < 160; ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    CTemplateFile back;
    ASSERT_TRUE(back.OpenRead(path.c_str(), nullptr));
    EXPECT_EQ(back.GetCheckedType(), kTypeTemplate);
    ASSERT_TRUE(back.ReadBody(0));
    EXPECT_EQ(back.GetDisplayFormat(), 0x100FF);
    EXPECT_EQ(back.GetCurrentGroup(), 49);
    EXPECT_EQ(back.GetGroupRecord(49)[0], 'Z');
    EXPECT_EQ(back.GetBody()[kBodySize - 1], 0x5A);
}

TEST(TemplateFile, RefusesOtherKindsAndShortFiles) {
    TempFolder folder;
    std::string path = folder.File("default.kqt");
    CTemplateFile file;
    ASSERT_TRUE(file.Write(path.c_str(), nullptr));
    // The intact image. The damaged files below are derived from it, and each overwrites the same
    // path.
    auto bytes = ReadAll(path);

    // A display-setting file is not a template.
    std::string kqv = folder.File("x.kqd");
    CDisplaySettingFile setting;
    setting.SetIdentity(GUID{}, 0, 1, 0);
    // The second argument is appended to the path, giving x.kqd.kqv. OpenRead below gets the same
    // pair, so it finds the file and must refuse it for its kind.
    ASSERT_TRUE(setting.Write(kqv.c_str(), ".kqv"));
    CTemplateFile other;
    EXPECT_FALSE(other.OpenRead(kqv.c_str(), ".kqv"));

    // Cut in the body: the header is accepted, the body is not.
    WriteAllBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    {
        CTemplateFile shortBody;
        // An ASSERT, so that the failure expected next can only come from the body.
        ASSERT_TRUE(shortBody.OpenRead(path.c_str(), nullptr));
        EXPECT_FALSE(shortBody.ReadBody(0));
    }

    // Cut in the header.
    WriteAllBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    // The header runs past byte 192, so 100 bytes end inside it and OpenRead itself must fail.
    CTemplateFile shortHeader;
    EXPECT_FALSE(shortHeader.OpenRead(path.c_str(), nullptr));

    // A current group outside 0..49.
    PutLong(&bytes[kHeaderSize + kBodyCurrentGroup], 50);
    // The cut files were built from copies, so bytes still has its full length and differs from
    // the good file only in the group, 50 being the first value past the range.
    WriteAllBytes(path, bytes);
    CTemplateFile badGroup;
    ASSERT_TRUE(badGroup.OpenRead(path.c_str(), nullptr));
    EXPECT_FALSE(badGroup.ReadBody(0));
}

// A template that cannot be written whole leaves the old one as it was (and
// no temporary beside it).
TEST(TemplateFile, FailedWriteKeepsTheOldTemplate) {
    TempFolder folder;
    const std::string path = folder.File("default.kqt");
    CTemplateFile file;
    PutLong(file.GetBody() + kBodyCurrentGroup, 3);
    ASSERT_TRUE(file.Write(path.c_str(), nullptr));
    const auto before = ReadAll(path);
    // One call fails per round. After each, the old file must be unchanged byte for byte and alone
    // in the folder.
    for (const char* failing : {"CreateTemporary", "WriteFile", "CommitTemporary"}) {
        // A nonzero return makes the named call fail with that error; 0 lets the other calls go
        // ahead.
        kq::SetFileFaultHook([failing](const char* call, const char*) -> DWORD {
            return std::strcmp(call, failing) == 0 ? ERROR_DISK_FULL : 0;
        });
        CTemplateFile other;
        // Differs from the stored 3, so a write that got through would show in the bytes.
        PutLong(other.GetBody() + kBodyCurrentGroup, 9);
        const BOOL written = other.Write(path.c_str(), nullptr);
        // Removed before the checks, so that no later file call runs under the fault.
        kq::SetFileFaultHook(nullptr);
        EXPECT_FALSE(written) << failing;
        EXPECT_EQ(ReadAll(path), before) << failing;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"default.kqt"}) << failing;
    }
}
