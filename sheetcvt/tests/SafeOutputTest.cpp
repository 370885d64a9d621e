// How every file type reaches the disk: through a temporary beside the
// target that takes its name only when the file is complete, with paths in
// the program's code page and the platform's share modes and fault seam.
#include "SheetTestSupport.h"

#include "platform/Files.h"
#include "platform/Flavour.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sheetcvt::test {
namespace {

namespace fs = std::filesystem;

const int kTypes[] = {SHEETCVT_TEXT, SHEETCVT_LOTUS, SHEETCVT_EXCEL};

class SafeOutputTest : public testing::TestWithParam<int> {
protected:
    ~SafeOutputTest() override {
        kq::SetFileFaultHook(nullptr);
        kq::SetBuildFlavour(kq::BuildFlavour::English);
    }
    // A small sheet with a late cell, so the text type merges as well.
    int WriteSheet(const std::string& path) {
        int16_t h = FCvtOpen(path.c_str(), GetParam());
        if (h < 0) return -1;
        EXPECT_EQ(FCvtInit(h, 0, 0, 3000, 2), 0);
        for (int32_t r = 1; r < 3000; ++r)
            EXPECT_EQ(FCvtWriteDouble(h, r, 1, r, 0), 0);
        EXPECT_EQ(FCvtWriteString(h, 0, 0, "first"), 0);
        return FCvtClose(h);
    }
    TempFolder folder_;
};

// Names in the program's code page reach the disk as the same names in
// UTF-8, in both flavours: the data under the requested name, no stray file.
TEST_P(SafeOutputTest, CodePageNamesGetTheData) {
    struct Case {
        kq::BuildFlavour flavour;
        const char* codePageName;
        const char* diskName;
    };
    const Case cases[] = {
        {kq::BuildFlavour::English, "r\xE9sum\xE9", "r\xC3\xA9sum\xC3\xA9"},
        {kq::BuildFlavour::Japanese, "\x91\xaa\x92\xe8", "\xE6\xB8\xAC\xE5\xAE\x9A"}, // 測定
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diskName);
        kq::SetBuildFlavour(c.flavour);
        TempFolder folder;
        const std::string base = folder.File("");
        ASSERT_EQ(WriteSheet(base + c.codePageName + ".out"), 0);
        const std::string onDisk = base + c.diskName + ".out";
        ASSERT_TRUE(fs::exists(onDisk));
        EXPECT_GT(fs::file_size(onDisk), 100u);
        EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 1);
    }
}

// An existing file is replaced only by a complete one: a failed sheet, a
// failed rename or a target another program holds leave it as it was, and
// no temporary stays behind.
TEST_P(SafeOutputTest, AFailureLeavesTheOldFileWhole) {
    const std::string path = folder_.File("kept.out");
    WriteBytes(path, "old");

    int16_t h = FCvtOpen(path.c_str(), GetParam());
    ASSERT_GT(h, 0);
    FCvtInit(h, 0, 0, 2, 2);
    EXPECT_EQ(FCvtWriteString(h, 5, 0, "x") & 0xFFFF, SHEETCVT_E_RANGE);
    EXPECT_EQ(FCvtClose(h), SHEETCVT_E_RANGE);
    EXPECT_EQ(ReadBytes(path), "old");

    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CommitTemporary" ? ERROR_DISK_FULL : 0;
    });
    EXPECT_EQ(WriteSheet(path), SHEETCVT_E_WRITE);
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CreateTemporary" ? ERROR_ACCESS_DENIED : 0;
    });
    EXPECT_LT(FCvtOpen(path.c_str(), GetParam()), 0);
    kq::SetFileFaultHook(nullptr);
    EXPECT_EQ(ReadBytes(path), "old");

    HANDLE held = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteSheet(path), SHEETCVT_E_WRITE);
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_TRUE(TemporariesOf(path).empty());

    ASSERT_EQ(WriteSheet(path), 0);
    EXPECT_NE(ReadBytes(path), "old");
    EXPECT_TRUE(TemporariesOf(path).empty());
}

// A link at the target's name is replaced, never written through.
TEST_P(SafeOutputTest, ALinkAtTheNameIsNotFollowed) {
    const std::string precious = folder_.File("precious.txt");
    const std::string path = folder_.File("linked.out");
    WriteBytes(precious, "precious");
    fs::create_symlink(precious, path);
    ASSERT_EQ(WriteSheet(path), 0);
    EXPECT_EQ(ReadBytes(precious), "precious");
    EXPECT_FALSE(fs::is_symlink(path));
}

INSTANTIATE_TEST_SUITE_P(Types, SafeOutputTest, testing::ValuesIn(kTypes));

} // namespace
} // namespace sheetcvt::test
