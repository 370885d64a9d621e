#include "platform/Files.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class SafeFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kqsafe.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        kq::SetFileFaultHook(nullptr);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Path(const std::string& name) const { return (root / name).string(); }
    void Put(const std::string& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Get(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A temporary for target holding text, written through its descriptor.
    std::string Temporary(const std::string& target, const std::string& text) const {
        int fd = -1;
        std::string temp = kq::CreateTemporaryBeside(target, kq::kTemporaryInfix, &fd);
        EXPECT_FALSE(temp.empty());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        return temp;
    }
    size_t Entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(root), {}));
    }
    fs::path root;
};
} // namespace

TEST_F(SafeFile, TemporariesAreFreshAndBesideTheTarget) {
    const std::string target = Path("out.txt");
    std::string a = kq::CreateTemporaryBeside(target);
    std::string b = kq::CreateTemporaryBeside(target);
    ASSERT_FALSE(a.empty());
    ASSERT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), root);
    EXPECT_TRUE(kq::IsTemporaryOf(a, target));
    EXPECT_EQ(fs::file_size(a), 0u);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(SafeFile, CommitReplacesOrKeepsTheTarget) {
    const std::string target = Path("out.txt");
    Put(target, "old");
    std::string temp = Temporary(target, "new");
    EXPECT_EQ(Get(target), "old");  // nothing changes before the commit

    // Without replace an existing target wins and the temporary stays.
    EXPECT_FALSE(kq::CommitTemporary(temp, target, false));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(Get(target), "old");
    EXPECT_TRUE(fs::exists(temp));

    ASSERT_TRUE(kq::CommitTemporary(temp, target, true));
    EXPECT_EQ(Get(target), "new");
    EXPECT_EQ(Entries(), 1u);

    const std::string fresh = Path("fresh.txt");
    ASSERT_TRUE(kq::CommitTemporary(Temporary(fresh, "x"), fresh, false));
    EXPECT_EQ(Get(fresh), "x");
}

TEST_F(SafeFile, ATemporaryTurnedIntoALinkIsNotCommitted) {
    const std::string target = Path("out.txt");
    const std::string precious = Path("precious.txt");
    Put(target, "old");
    Put(precious, "keep");
    std::string temp = Temporary(target, "new");
    fs::remove(temp);
    fs::create_symlink(precious, temp);
    EXPECT_FALSE(kq::CommitTemporary(temp, target, true));
    EXPECT_EQ(Get(target), "old");
    EXPECT_EQ(Get(precious), "keep");
}

TEST_F(SafeFile, ATargetHeldByAnotherProgramIsNotReplaced) {
    const std::string target = Path("held.kqs");
    Put(target, "old");
    std::string temp = Temporary(target, "new");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        HANDLE h = CreateFile(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        char c = h == INVALID_HANDLE_VALUE ? 'n' : 'y';
        (void)!::write(fds[1], &c, 1);
        ::pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(kq::CommitTemporary(temp, target, true));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(Get(target), "old");
    EXPECT_TRUE(kq::CommitTemporary(temp, target, true));
}

TEST_F(SafeFile, FaultsLeaveTheTargetAlone) {
    const std::string target = Path("out.txt");
    Put(target, "old");
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CreateTemporary" ? ERROR_DISK_FULL : 0;
    });
    int fd = 5;
    EXPECT_TRUE(kq::CreateTemporaryBeside(target, kq::kTemporaryInfix, &fd).empty());
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    kq::SetFileFaultHook(nullptr);
    std::string temp = Temporary(target, "new");
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CommitTemporary" ? ERROR_ACCESS_DENIED : 0;
    });
    EXPECT_FALSE(kq::CommitTemporary(temp, target, true));
    EXPECT_EQ(Get(target), "old");
    EXPECT_TRUE(fs::exists(temp));
}

TEST_F(SafeFile, TemporaryNamesAreRecognised) {
    struct Case {
        const char* name;
        bool matches;
    } cases[] = {
        {"out.txt.~a1b2c3", true},   {"/x/y/out.txt.~zzzzzz", true}, {"out.txt.~a1b2c", false},
        {"out.txt.~a1b2c3d", false}, {"out.txt.~A1B2C3", false},     {"out.txt", false},
        {"other.txt.~a1b2c3", false}, {"out.txt.tmp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kq::IsTemporaryOf(c.name, "/data/out.txt"), c.matches) << c.name;
}

// A process stopped by SIGTERM or SIGINT takes its live temporaries with it
// and still ends by that signal; committed and discarded ones are not
// touched again.
TEST_F(SafeFile, ASignalRemovesTheLiveTemporaries) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string kept = Path("kept.txt"), open = Path("open.txt");
        pid_t pid = fork();
        if (pid == 0) {
            kq::RemoveTemporariesOnSignals();
            std::string done = kq::CreateTemporaryBeside(kept);
            if (!kq::CommitTemporary(done, kept, true)) _exit(2);
            kq::DiscardTemporary(kq::CreateTemporaryBeside(open));
            if (kq::CreateTemporaryBeside(open).empty()) _exit(2);
            ::raise(signal);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(fs::exists(kept));
        EXPECT_EQ(Entries(), 1u);
        fs::remove(kept);
    }
}
