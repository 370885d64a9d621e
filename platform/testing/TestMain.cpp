// Entry point of every test program. Each test process gets its own HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR, so that profiles,
// work folders, single-instance locks and the window bus of tests running in
// parallel never meet. The folders are removed when the process ends.
// Tests also run headless, answer every message box by default, send
// network traffic to loopback only, and find the suite's programs in the
// build's bin folder, unless the caller's environment says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
std::filesystem::path g_root;

void MakePrivateFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kqtest.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    g_root = pattern;
    const char* names[][2] = {{"HOME", "home"},
                              {"XDG_CONFIG_HOME", "config"},
                              {"XDG_CACHE_HOME", "cache"},
                              {"XDG_RUNTIME_DIR", "runtime"}};
    for (auto& n : names) {
        auto dir = g_root / n[1];
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        setenv(n[0], dir.c_str(), 1);
    }
}
void SetDefaultEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("KQ_TEST_LOOPBACK_ONLY", "1", 0);
    setenv("KQ_NONINTERACTIVE", "1", 0);
    setenv("KQ_SOURCE_DIR", KQ_SOURCE_DIR_DEFAULT, 0);
    setenv("KQ_BIN_DIR", KQ_BIN_DIR_DEFAULT, 0);
}
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    SetDefaultEnvironment();
    MakePrivateFolders();
    int rc = RUN_ALL_TESTS();
    if (!g_root.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    }
    return rc;
}
