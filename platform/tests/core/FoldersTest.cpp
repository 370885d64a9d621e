/*
 * Checks where the config, cache and runtime folders lie and that the ones made are closed to
 * other users. The expected paths are built from the XDG variables of the test process, so these
 * must be set before the tests run: a std::string may not be built from a null getenv answer.
 */
#include "platform/Errors.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A path that stat can't read gives 0, so a missing folder fails the comparison with 0700 too.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
} // namespace

TEST(Folders, ConfigAndCacheFollowXdgAndArePrivate) {
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(kq::ConfigFolder(), config + "/");
    const std::string cache = std::getenv("XDG_CACHE_HOME");
    const std::string work = kq::CacheFolder("Maker Product/Conv");
    EXPECT_EQ(work, cache + "/Maker Product/Conv/");
    EXPECT_EQ(ModeOf(work), 0700u);
    // The name has two levels, and the outer one must be as private as the inner one.
    EXPECT_EQ(ModeOf(cache + "/Maker Product"), 0700u);
    EXPECT_EQ(kq::CacheFolder("../escape"), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Without the variables the home folder's defaults apply.
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(kq::ConfigFolder(), std::string(std::getenv("HOME")) + "/.config/");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(Folders, RuntimeFolderIsPrivateAndChecked) {
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = kq::RuntimeFolder();
    EXPECT_EQ(folder, runtime + "/kqsuite/");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(kq::RuntimeFolder(), folder);

    // A folder others can write into is refused, as is a file in its place.
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(kq::RuntimeFolder(), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    std::filesystem::remove(folder);
    // /tmp is a real folder, so a check that followed the link would find a directory here.
    std::filesystem::create_symlink("/tmp", runtime + "/kqsuite");
    EXPECT_EQ(kq::RuntimeFolder(), "");
    std::filesystem::remove(runtime + "/kqsuite");
}
