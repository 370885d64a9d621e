// Entry point of every test program. Every test case gets its own HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR, made fresh when the
// case starts and removed when it ends, so that profiles, work folders,
// single-instance locks and the window bus of cases running one after
// another in one process, or in parallel processes, never meet. What a case
// changes in the environment and the working folder is put back when it
// ends, for the same reason.
// Tests also run headless, answer every message box by default, send
// network traffic to loopback only, and find the suite's programs in the
// build's bin folder, unless the caller's environment says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {
using Environment = std::map<std::string, std::string>;

Environment ReadEnvironment() {
    Environment env;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        size_t eq = text.find('=');
        if (eq == std::string::npos) continue;
        env.emplace(text.substr(0, eq), text.substr(eq + 1));
    }
    return env;
}

// Makes `was` the environment again: variables added since are removed,
// changed or removed ones get their old value back.
void RestoreEnvironment(const Environment& was) {
    for (const auto& [name, value] : ReadEnvironment()) {
        if (was.find(name) == was.end()) unsetenv(name.c_str());
    }
    for (const auto& [name, value] : was) {
        const char* now = std::getenv(name.c_str());
        if (!now || value != now) setenv(name.c_str(), value.c_str(), 1);
    }
}

std::filesystem::path MakePrivateFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kqtest.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    std::filesystem::path root = pattern;
    const char* names[][2] = {{"HOME", "home"},
                              {"XDG_CONFIG_HOME", "config"},
                              {"XDG_CACHE_HOME", "cache"},
                              {"XDG_RUNTIME_DIR", "runtime"}};
    for (auto& n : names) {
        auto dir = root / n[1];
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        setenv(n[0], dir.c_str(), 1);
    }
    return root;
}

void RemoveFolders(const std::filesystem::path& root) {
    if (root.empty()) return;
    std::error_code ec;
    // A case may leave a folder without write or search permission behind.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root, ec);
}

void SetDefaultEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("KQ_TEST_LOOPBACK_ONLY", "1", 0);
    setenv("KQ_NONINTERACTIVE", "1", 0);
    setenv("KQ_SOURCE_DIR", KQ_SOURCE_DIR_DEFAULT, 0);
    setenv("KQ_BIN_DIR", KQ_BIN_DIR_DEFAULT, 0);
}

// Gives each test case fresh private folders and hands back the
// environment and working folder the case started with.
class CaseIsolation : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        env_ = ReadEnvironment();
        std::error_code ec;
        cwd_ = std::filesystem::current_path(ec);
        root_ = MakePrivateFolders();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::error_code ec;
        if (!cwd_.empty()) std::filesystem::current_path(cwd_, ec);
        RestoreEnvironment(env_);
        RemoveFolders(root_);
        root_.clear();
    }

private:
    Environment env_;
    std::filesystem::path cwd_;
    std::filesystem::path root_;
};
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    SetDefaultEnvironment();
    // Code that runs outside any case (static set-up, a suite's SetUpTestSuite)
    // also finds private folders.
    std::filesystem::path root = MakePrivateFolders();
    testing::UnitTest::GetInstance()->listeners().Append(new CaseIsolation);
    int rc = RUN_ALL_TESTS();
    RemoveFolders(root);
    return rc;
}
