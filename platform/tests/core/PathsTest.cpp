/*
 * Checks how paths with either separator are split, joined and resolved, and how names in code
 * page 932 reach the disk. The build flavour decides how the bytes of a name are read and is
 * shared by the whole process, so the tests that switch to Japanese go back to English at their
 * end. The tests that touch the disk or the environment clean up after themselves.
 */
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Flavour.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// The extension starts at the last dot after the last separator: mixed.name.ini gives ".ini",
// while the dot in "folder.d/" belongs to the folder. A name that is only a dot and letters is all
// extension.
TEST(Paths, SplitPathAcceptsBothSeparators) {
    struct Case {
        const char* path;
        const char* dir;
        const char* fname;
        const char* ext;
    } cases[] = {
        {"/home/user/data/run1.kqd", "/home/user/data/", "run1", ".kqd"},
        {"C:\\data\\run1.kqd", "C:\\data\\", "run1", ".kqd"},
        {"conv\\sub/mixed.name.ini", "conv\\sub/", "mixed.name", ".ini"},
        {"noext", "", "noext", ""},
        {"folder.d/", "folder.d/", "", ""},
        {".hidden", "", "", ".hidden"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        // The drive starts as "x" so that the check shows it was really emptied. A "C:" is not
        // split off but stays at the front of the folder part.
        char drive[_MAX_DRIVE] = "x", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, "") << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(Paths, MakePathAddsMissingSeparatorAndDot) {
    struct Case {
        const char* dir;
        const char* fname;
        const char* ext;
        const char* path;
    } cases[] = {
        {"/data/", "run1", ".kqd", "/data/run1.kqd"},
        {"/data", "run1", "kqd", "/data/run1.kqd"},
        {"C:\\data", "run1", ".kqd", "C:\\data\\run1.kqd"},
        {"", "run1", "", "run1"},
        {nullptr, "a", nullptr, "a"},
    };
    for (const auto& c : cases) {
        char path[_MAX_PATH];
        // The added separator follows the folder's own style: "C:\data" gets a backslash, "/data"
        // a slash. An empty or null folder gets none, or the name would turn into a path from the
        // root.
        _makepath(path, "", c.dir, c.fname, c.ext);
        EXPECT_STREQ(path, c.path);
    }
}

TEST(Paths, JapanesePathKeepsTrailBytesThatLookLikeBackslash) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    // 0x95 0x5C is one double-byte character whose trail byte is '\'.
    char dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    // Read byte by byte, 0x5C would be the last separator: the folder part would take in the whole
    // character and the file name would be empty. The null drive shows that a part nobody wants
    // may be left out.
    _splitpath("data\\\x95\x5C.kqd", nullptr, dir, fname, ext);
    EXPECT_STREQ(dir, "data\\");
    EXPECT_STREQ(fname, "\x95\x5C");
    // Only the real separator turns into a slash; the two bytes after it become one UTF-8
    // character of three bytes.
    EXPECT_EQ(kq::NativePath("data\\\x95\x5C.kqd"), "data/\xE8\xA1\xA8.kqd");
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST(Paths, ModuleFileNameAndFolders) {
    char name[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, name, sizeof name);
    ASSERT_GT(n, 0u);
    const std::string folder = kq::ExecutableFolder();
    EXPECT_EQ(std::string(name).substr(0, folder.size()), folder);
    EXPECT_EQ(folder.back(), '/');

    char small[4];
    // A buffer of 4 takes three characters and the NUL, yet the answer is 4, the buffer's size. A
    // caller can tell a cut name by an answer equal to the size.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small).size(), 3u);

    setenv("KQ_BIN_DIR", "/opt/kq/bin", 1);
    EXPECT_EQ(kq::SuiteBinFolder(), "/opt/kq/bin/");
    // Without the variable the answer falls back to the folder of the running program.
    unsetenv("KQ_BIN_DIR");
    EXPECT_EQ(kq::SuiteBinFolder(), folder);
}

TEST(Paths, FullPathResolvesDots) {
    char full[MAX_PATH];
    ASSERT_NE(_fullpath(full, "/a/b/../c/./d.txt", sizeof full), nullptr);
    EXPECT_STREQ(full, "/a/c/d.txt");
    char* part = nullptr;
    // The answer 8 is the length of "/x/z.ini" without its NUL. The ".." takes away "y", and part
    // points into full at the file name.
    EXPECT_EQ(GetFullPathName("\\x\\y\\..\\z.ini", sizeof full, full, &part), 8u);
    EXPECT_STREQ(full, "/x/z.ini");
    EXPECT_STREQ(part, "z.ini");
}

// A name with bytes code page 932 does not define is no name: every file
// call refuses it with ERROR_INVALID_NAME, so two such names never open one
// file and nothing is made on the disk. A listing of a folder still gives a
// Japanese name back as it was made.
TEST(Paths, UndefinedBytesAreInvalidNames) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    char folder[] = "/tmp/kqpaths.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string base = std::string(folder) + "/";
    for (const char* name :
         {"a\x80.kqd", "a\xA0.kqd", "a\xFD.kqd", "y\x85\x40.kqd", "y\x86\x40.kqd"}) {
        SCOPED_TRACE(name);
        const std::string path = base + name;
        // CREATE_ALWAYS would make the file if the name got through, and the listing below would
        // then show it.
        HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_NAME});
        EXPECT_FALSE(CreateDirectory(path.c_str(), nullptr));
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_NAME});
        EXPECT_EQ(kq::CreateTemporaryBeside(path), "");
    }
    const std::string japanese = "\x91\xaa\x92\xe8.kqd"; // 測定
    HANDLE h = CreateFile((base + japanese).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    std::vector<std::string> listed;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((base + "*").c_str(), &found);
    // FindFirstFile already delivers the first entry, so FindNextFile runs only after that entry
    // is taken.
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFile(find, &found))
        if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..")
            listed.push_back(found.cFileName);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    // One single entry shows both things: none of the refused names left a file, and the valid
    // name came back with the same bytes.
    EXPECT_EQ(listed, std::vector<std::string>{japanese});
    // rmdir takes only an empty folder, so the file goes first. The flavour is switched back last
    // because deleting still needs the Japanese reading of the name.
    DeleteFile((base + japanese).c_str());
    rmdir(folder);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}
