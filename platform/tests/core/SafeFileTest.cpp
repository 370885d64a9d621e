/*
 * Saves files through a temporary beside the target: CreateTemporaryBeside makes it, the test
 * fills it, and CommitTemporary moves it onto the target or fails and leaves the old text there.
 * Each test works in a fresh directory of its own, so counting the entries shows what was left
 * behind. Failures are provoked with a fault hook, a symbolic link, a child process that holds the
 * target open, and signals. Tests that fork wait on a pipe or on waitpid, so that the parent
 * checks only once the child has reached a known state.
 */
#include "platform/Files.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <vector>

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
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a
        // writable string and root is set only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // A hook stays installed until it is replaced. FaultsLeaveTheTargetAlone ends with one
        // still set, and without this reset later commits in the same process would fail with its
        // error.
        kq::SetFileFaultHook(nullptr);
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up does not fail the
        // test.
        fs::remove_all(root, ec);
    }
    std::string Path(const std::string& name) const { return (root / name).string(); }
    void Put(const std::string& path, const std::string& text) const {
        // The stream lives only for this statement, so the text is flushed and the file closed
        // before Put returns. An existing file is truncated first.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Get(const std::string& path) const {
        // A file that cannot be opened reads as an empty string, so a test that must tell missing
        // from empty also calls fs::exists.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A temporary for target holding text, written through its descriptor.
    std::string Temporary(const std::string& target, const std::string& text) const {
        // Starts at -1 so that the check below fails if the call leaves it unset. The descriptor
        // belongs to the caller, which closes it here before the path is handed on for a commit.
        int fd = -1;
        std::string temp = kq::CreateTemporaryBeside(target, kq::kTemporaryInfix, &fd);
        EXPECT_FALSE(temp.empty());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        return temp;
    }
    // Counts everything directly in root, temporaries included: 1 after a commit means that only
    // the target is left.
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
    // The size is read after b was made, so this also shows that the second call left the first
    // temporary in place.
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
    // The error code is read straight after the failed call, before other file calls could change
    // it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(Get(target), "old");
    EXPECT_TRUE(fs::exists(temp));

    ASSERT_TRUE(kq::CommitTemporary(temp, target, true));
    EXPECT_EQ(Get(target), "new");
    // One entry means the temporary was moved onto the target, not copied.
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
    // The temporary's name now leads to another file. The commit has to refuse it even with
    // replace set; had the link been moved onto the target, Get(target) would read "keep".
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
        // The child shares the file for reading only, so replacing it conflicts with the open
        // handle for as long as the child lives.
        HANDLE h = CreateFile(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        // The byte tells the parent whether the open succeeded; the pause after it keeps the
        // handle open until the parent kills the child.
        char c = h == INVALID_HANDLE_VALUE ? 'n' : 'y';
        (void)!::write(fds[1], &c, 1);
        ::pause();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried to open the file. Without this wait the commit could run
    // first and succeed.
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(kq::CommitTemporary(temp, target, true));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(Get(target), "old");
    // Once the child is dead and reaped its hold is gone. The same temporary is used again, so the
    // refused commit must have left it intact.
    EXPECT_TRUE(kq::CommitTemporary(temp, target, true));
}

TEST_F(SafeFile, FaultsLeaveTheTargetAlone) {
    const std::string target = Path("out.txt");
    Put(target, "old");
    // The hook gets the name of the call and returns the error to fail it with, or 0 to let it go
    // ahead.
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CreateTemporary" ? ERROR_DISK_FULL : 0;
    });
    // Starts as a plausible descriptor, so that reading -1 afterwards proves the failed call reset
    // it.
    int fd = 5;
    EXPECT_TRUE(kq::CreateTemporaryBeside(target, kq::kTemporaryInfix, &fd).empty());
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    // The hook has to be off here, or Temporary could not create the file that the second half
    // tries to commit.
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
    // The accepted form is the target's file name, ".~", a process id other than 0, a dot and
    // exactly six characters, with upper-case letters refused. Only file names are compared:
    // "/x/y/out.txt.~4194304.zzzzzz" matches "/data/out.txt". The last row is a temporary of a
    // temporary, which does not count as one of the target's own.
    struct Case {
        const char* name;
        bool matches;
    } cases[] = {
        {"out.txt.~12.a1b2c3", true},    {"/x/y/out.txt.~4194304.zzzzzz", true},
        {"out.txt.~12.a1b2c", false},    {"out.txt.~12.a1b2c3d", false},
        {"out.txt.~12.A1B2C3", false},   {"out.txt.~a1b2c3", false},
        {"out.txt.~0.a1b2c3", false},    {"out.txt.~.a1b2c3", false},
        {"out.txt", false},              {"other.txt.~12.a1b2c3", false},
        {"out.txt.tmp", false},          {"out.txt.~12.a1b2c3.~13.d4e5f6", false},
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
            // Called in the child, so the signal handling of the test process itself is not
            // changed.
            kq::RemoveTemporariesOnSignals();
            std::string done = kq::CreateTemporaryBeside(kept);
            // Exit code 2 means the preparation failed and 3 that the signal did not end the
            // process. Either way WIFSIGNALED is false and the parent's assertion stops the test.
            if (!kq::CommitTemporary(done, kept, true)) _exit(2);
            kq::DiscardTemporary(kq::CreateTemporaryBeside(open));
            // Of the three temporaries made here, this is the only one neither committed nor
            // discarded when the signal arrives.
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
        // Removed so that the next round cannot pass its check on the file this round left.
        fs::remove(kept);
    }
}

// Saving over a file keeps who may read it: a private file stays 0600 and a
// shared one keeps its own bits, whatever the umask gives a new file.
TEST_F(SafeFile, TheReplacementKeepsTheReplacedFilesMode) {
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
        SCOPED_TRACE(mode);
        const std::string target = Path("settings.kqv");
        Put(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        const std::string temp = Temporary(target, "new");
        ASSERT_TRUE(kq::CommitTemporary(temp, target, true));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The mask drops the file type from st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(Get(target), "new");
    }
    // A new file gets the usual mode (0666 less the umask).
    const mode_t mask = ::umask(022);
    const std::string fresh = Path("fresh.kqv");
    ASSERT_TRUE(kq::CommitTemporary(Temporary(fresh, "x"), fresh, true));
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // The umask was set to 022 above so that the result does not depend on the caller's: 0666
    // without 022 is 0644.
    EXPECT_EQ(st.st_mode & 07777, mode_t{0644});
    ::umask(mask);
}

// A writer killed with SIGKILL leaves its temporary; the next temporary of
// the same target removes it (and one made beside it), while the
// temporaries of a live process, of another target and of other forms stay.
TEST_F(SafeFile, TemporariesOfKilledWritersAreRemovedByTheNext) {
    const std::string target = Path("out.txt");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = -1;
        const std::string temp = kq::CreateTemporaryBeside(target, kq::kTemporaryInfix, &fd);
        // The name of this one carries two suffixes, so IsTemporaryOf does not match it to the
        // target, yet it has to be removed as well.
        const std::string nested = kq::CreateTemporaryBeside(temp);
        const char done = temp.empty() || nested.empty() ? 'x' : 'k';
        (void)!::write(pipeFds[1], &done, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char done = 0;
    ASSERT_EQ(::read(pipeFds[0], &done, 1), 1);
    ::close(pipeFds[0]);
    ASSERT_EQ(done, 'k');
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // The child has to be reaped before the next temporary is made: until then it is a zombie and
    // its process id still exists.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The temporary and the nested one; the target itself has not been created yet.
    ASSERT_EQ(Entries(), 2u);

    // A live process's temporary (this one's parent stands in for it: it
    // outlives the test) and files of other forms.
    const std::string live = target + ".~" + std::to_string(::getppid()) + ".abcdef";
    Put(live, "live");
    // The number is beyond the process ids Linux hands out, so no live process protects this file.
    // It stays because it belongs to another target.
    Put(Path("other.txt.~999999999.abcdef"), "other");
    Put(Path("out.txt.~notapid"), "form");
    // The name has the full form, down to six lower-case characters, and no live process. It stays
    // because it is a directory.
    fs::create_directory(Path("out.txt.~999999998.folder"));

    // Creating this temporary is the step that clears the dead child's files.
    const std::string temp = Temporary(target, "new");
    ASSERT_TRUE(kq::CommitTemporary(temp, target, true));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root))
        left.push_back(entry.path().filename().string());
    std::vector<std::string> kept = {"other.txt.~999999999.abcdef", "out.txt",
                                     fs::path(live).filename().string(),
                                     "out.txt.~999999998.folder", "out.txt.~notapid"};
    // A directory lists its entries in no fixed order, so both lists are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
}
