// MoveFileEx: replacing in one rename, and every refusal leaving both files
// as they were.
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// Each test works in a fresh folder holding new.tmp as the source and old.xls as the target, so no
// test sees what another one moved.
class MoveFileExTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kqmove.XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so root can only be taken from
        // pattern after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        Put("new.tmp", "new data");
        Put("old.xls", "old data");
    }
    void TearDown() override {
        // The hook is shared by the whole process. Clearing it here too keeps a test that stopped
        // early from failing the file calls of the next one.
        kq::SetFileFaultHook(nullptr);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Path(const std::string& name) const { return (root / name).string(); }
    void Put(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before a following call opens or moves the file.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Get(const std::string& name) const {
        // A missing file reads as an empty string, so tests that care whether a file is gone ask
        // fs::exists instead.
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    BOOL Move(const std::string& from, const std::string& to, DWORD flags) const {
        return MoveFileEx(Path(from).c_str(), Path(to).c_str(), flags);
    }
    // The share flags say what others may do while the handle is open. The caller checks the
    // handle and closes it.
    HANDLE Hold(const std::string& name, DWORD share) const {
        return CreateFile(Path(name).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    fs::path root;
};

TEST_F(MoveFileExTest, ReplacesAnExistingFileOrMovesToANewName) {
    for (DWORD flags :
         {MOVEFILE_REPLACE_EXISTING, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH}) {
        // A successful move uses up new.tmp and changes old.xls, so both are written again for the
        // second set of flags.
        Put("new.tmp", "new data");
        Put("old.xls", "old data");
        ASSERT_TRUE(Move("new.tmp", "old.xls", flags)) << flags;
        EXPECT_EQ(Get("old.xls"), "new data");
        EXPECT_FALSE(fs::exists(Path("new.tmp")));
    }
    // A name that does not exist yet is simply taken, with or without replace.
    Put("a.tmp", "a");
    EXPECT_TRUE(Move("a.tmp", "fresh.xls", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Get("fresh.xls"), "a");
    Put("b.tmp", "b");
    EXPECT_TRUE(Move("b.tmp", "other.xls", 0));
    EXPECT_EQ(Get("other.xls"), "b");
}

// Each refusal answers its error and leaves the source and the target whole.
TEST_F(MoveFileExTest, RefusalsKeepBothFiles) {
    // Made before the loop because every case checks afterwards that this folder is still a
    // folder, not only the case that aims at it.
    fs::create_directory(Path("folder.xls"));
    struct Case {
        const char* what;
        std::string target;
        DWORD flags;
        DWORD error;
        const char* heldName; // opened without FILE_SHARE_DELETE meanwhile
        DWORD injected;       // answer of the file fault seam
    };
    const Case cases[] = {
        {"existing target without replace", "old.xls", 0, ERROR_ALREADY_EXISTS, nullptr, 0},
        {"a folder is not replaced", "folder.xls", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED,
         nullptr, 0},
        {"held target", "old.xls", MOVEFILE_REPLACE_EXISTING, ERROR_SHARING_VIOLATION, "old.xls",
         0},
        {"held source", "old.xls", MOVEFILE_REPLACE_EXISTING, ERROR_SHARING_VIOLATION, "new.tmp",
         0},
        {"unknown flag", "old.xls", MOVEFILE_REPLACE_EXISTING | 0x2u, ERROR_INVALID_PARAMETER,
         nullptr, 0},
        {"disk full at the rename", "old.xls", MOVEFILE_REPLACE_EXISTING, ERROR_DISK_FULL, nullptr,
         ERROR_DISK_FULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // FILE_SHARE_READ alone doesn't allow deleting, and a rename needs that of the source as
        // well as of a target it replaces.
        HANDLE held = c.heldName ? Hold(c.heldName, FILE_SHARE_READ) : INVALID_HANDLE_VALUE;
        if (c.heldName) {
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        // The hook is asked with the name of each call: an error code makes that call fail, 0 lets
        // it go on. It refers to c, so it must be cleared before the loop moves on.
        if (c.injected)
            kq::SetFileFaultHook([&](const char* call, const char*) -> DWORD {
                return std::string(call) == "MoveFileEx" ? c.injected : 0;
            });
        EXPECT_FALSE(MoveFileEx(Path("new.tmp").c_str(), Path(c.target).c_str(), c.flags));
        // The error is read at once, since the later calls for closing and reading could change
        // it.
        EXPECT_EQ(GetLastError(), c.error);
        kq::SetFileFaultHook(nullptr);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(Get("new.tmp"), "new data");
        EXPECT_EQ(Get("old.xls"), "old data");
        EXPECT_TRUE(fs::is_directory(Path("folder.xls")));
    }
    // A holder that shares deleting lets the file be replaced under it.
    HANDLE sharing = Hold("old.xls", FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_NE(sharing, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Move("new.tmp", "old.xls", MOVEFILE_REPLACE_EXISTING));
    CloseHandle(sharing);
    EXPECT_EQ(Get("old.xls"), "new data");
    // The move above used up new.tmp, so this one must fail for want of a source, even though the
    // target may be replaced.
    EXPECT_FALSE(Move("new.tmp", "old.xls", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
} // namespace
