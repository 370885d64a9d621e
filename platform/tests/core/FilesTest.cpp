/*
 * Checks the Win32-style file calls against real files. Each test gets a scratch folder, prepares
 * files there through plain streams, acts on them through the layer, and compares the result,
 * GetLastError and the bytes on disk. Two hooks supply failures that a disk does not yield on
 * demand, one as errno values and one as Win32 numbers. Sharing rules are also tried from forked
 * children, as they must hold between processes. GetLastError holds just the latest number, so it
 * is read right after the call it belongs to.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Owns the scratch folder and the helpers. Put and Get bypass the layer under test, so they
// neither take nor respect its share modes.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kqfiles.XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so the pattern must be writable and
        // root is taken from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // Hooks are set through free functions and would outlive the test. One that captures a
        // local by reference, such as seenPath, must not be called after that test returns.
        kq::SetFileFaultHook(nullptr);
        kq::SetFileErrnoHook(nullptr);
        // The error_code form keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Path(const std::string& name) const { return (root / name).string(); }
    void Put(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next call looks at the file.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // A missing file also reads as an empty string, so an empty result alone does not prove that
    // the file exists.
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The caller has to close the handle; the fixture does not track it, and a handle left open
    // keeps its share mode in force.
    HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition) const {
        return CreateFile(Path(name).c_str(), access, share, nullptr, disposition,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    // Runs body in a forked process and gives back its exit code, so the
    // checks meet this process's open files as another program would.
    static int InChild(const std::function<int()>& body) {
        pid_t pid = fork();
        // _exit ends the child without running the parent's exit handlers or returning into the
        // test, where the teardown would delete the shared folder.
        if (pid == 0) _exit(body());
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal gives -1, which cannot be mistaken for an exit code from 0 to
        // 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root;
};
} // namespace

TEST_F(Files, ErrnoValuesBecomeWin32Numbers) {
    // The file exists and can be read, so the failures in the loop come from the hook alone.
    Put("a.dat", "x");
    struct Case {
        int err;
        DWORD win32;
    } cases[] = {{ENOENT, ERROR_FILE_NOT_FOUND},   {ENOTDIR, ERROR_PATH_NOT_FOUND},
                 {EACCES, ERROR_ACCESS_DENIED},    {EROFS, ERROR_WRITE_PROTECT},
                 {EBUSY, ERROR_SHARING_VIOLATION}, {EHOSTUNREACH, ERROR_BAD_NETPATH},
                 {ENOSPC, ERROR_DISK_FULL},        {EILSEQ, ERROR_BAD_PATHNAME},
                 {EEXIST, ERROR_ALREADY_EXISTS},   {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE}};
    for (auto c : cases) {
        // Returning 0 means no injected error, so calls other than CreateFile go on as usual.
        kq::SetFileErrnoHook([c](const char* call, const char*) {
            return std::string(call) == "CreateFile" ? c.err : 0;
        });
        // Cleared so that the number left by an earlier case cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(Open("a.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.win32) << "errno " << c.err;
    }
    // A missing file in a missing folder is a missing path.
    kq::SetFileErrnoHook([](const char*, const char*) { return ENOENT; });
    // ENOENT alone does not tell which part of the path is missing. The layer must look at the
    // folder: nofolder gives ERROR_PATH_NOT_FOUND, while b.dat in the existing root gives
    // ERROR_FILE_NOT_FOUND. The answer must be the same with an injected and a real ENOENT.
    EXPECT_FALSE(DeleteFile(Path("nofolder/a.dat").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    kq::SetFileErrnoHook(nullptr);
    EXPECT_FALSE(DeleteFile(Path("nofolder/a.dat").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(DeleteFile(Path("b.dat").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, FaultHookFailsOneCallAndLeavesTheHandleUsable) {
    HANDLE h = Open("w.dat", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string seenPath;
    // Unlike the errno hook, this one returns the Win32 number that the caller will see, with no
    // translation.
    kq::SetFileFaultHook([&](const char* call, const char* path) -> DWORD {
        if (std::string(call) != "WriteFile") return 0;
        seenPath = path;
        return ERROR_DISK_FULL;
    });
    // Starts at 99 so that the 0 below proves the failed call itself reset the count.
    DWORD written = 99;
    EXPECT_FALSE(WriteFile(h, "abc", 3, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(seenPath, Path("w.dat"));
    kq::SetFileFaultHook(nullptr);
    // The same handle must work once the hook is gone: an injected failure neither closes it nor
    // moves its position, so the file ends up as exactly "abc".
    EXPECT_TRUE(WriteFile(h, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(Get("w.dat"), "abc");
    // Closing a handle twice must be reported as an error rather than accepted silently.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, DispositionsCreateTruncateAndReport) {
    Put("old.dat", "old contents");
    // CREATE_NEW fails on an existing name with ERROR_FILE_EXISTS, a different number from the
    // ERROR_ALREADY_EXISTS that the successful opens below leave behind.
    HANDLE h = Open("old.dat", GENERIC_WRITE, 0, CREATE_NEW);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    // Here the last error is information, not failure: the handle is valid, and
    // ERROR_ALREADY_EXISTS tells the caller that the file was not newly made. The 12 bytes of "old
    // contents" must survive.
    h = Open("old.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSize(h, nullptr), 12u);
    CloseHandle(h);

    // CREATE_ALWAYS gives the same notice but empties the file, hence size 0.
    h = Open("old.dat", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    CloseHandle(h);

    h = Open("new.dat", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The open before this one left ERROR_ALREADY_EXISTS, so a successful creation must reset the
    // last error itself, or callers would take the new file for an old one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(h);

    EXPECT_EQ(Open("none.dat", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // CREATE_ALWAYS makes the file but not its parent folder, so the missing folder decides the
    // error.
    EXPECT_EQ(Open("none/x.dat", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A folder is not a file.
    EXPECT_EQ(CreateFile(root.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Windows-style separators reach the same file.
    h = CreateFile((root.string() + "\\old.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                   OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

// A FIFO, a socket or a device is not a disk file: every open is refused at
// once with access denied, whatever the access and disposition, and nothing
// waits for a peer (a child process with an alarm proves it).
TEST_F(Files, NamesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    // A plain POSIX open of a FIFO for reading or for writing waits until the other end is opened,
    // which is the hang this test watches for.
    ASSERT_EQ(mkfifo(Path("pipe.kqd").c_str(), 0600), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the path stays terminated even if it is
    // cut.
    std::strncpy(address.sun_path, Path("sock.kqd").c_str(), sizeof address.sun_path - 1);
    // Binding is enough to create the socket's name in the folder; nobody has to listen on it.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        DWORD access, disposition;
    };
    const Case cases[] = {{GENERIC_READ, OPEN_EXISTING},
                          {GENERIC_WRITE, OPEN_EXISTING},
                          {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
                          {GENERIC_WRITE, CREATE_ALWAYS},
                          {GENERIC_WRITE, TRUNCATE_EXISTING}};
    for (const char* name : {"pipe.kqd", "sock.kqd", "/dev/null"}) {
        // The device has an absolute path and lives outside the scratch folder; the other two
        // names are placed inside it.
        const std::string path = name[0] == '/' ? name : Path(name);
        for (const Case& c : cases) {
            const int refused = InChild([&] {
                // If the open waits, SIGALRM ends the child after 5 seconds. InChild then returns
                // -1 and the check fails, where otherwise the whole run would hang.
                alarm(5);
                HANDLE h = CreateFile(path.c_str(), c.access, FILE_SHARE_READ, nullptr,
                                      c.disposition, 0, nullptr);
                return h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED ? 0 : 1;
            });
            EXPECT_EQ(refused, 0) << name << " access " << std::hex << c.access << " disposition "
                                  << c.disposition;
        }
    }
    close(listener);
    // The creating and truncating opens must not have replaced the FIFO with an ordinary file.
    EXPECT_TRUE(fs::is_fifo(Path("pipe.kqd")));
}

// A character the code page cannot hold arrives as '?': such a name, and a
// wildcard, must never reach a file of that literal name.
TEST_F(Files, NamesWithWildcardsAreInvalidNames) {
    // POSIX allows '?' and '*' in file names, so the plain stream really creates these files and
    // gives a careless open something to hit.
    Put("a?.kqd", "other");
    Put("b*.kqd", "other");
    for (const char* name : {"a?.kqd", "b*.kqd", "new?.kqd"}) {
        const std::string path = Path(name);
        SetLastError(0);
        // OPEN_ALWAYS is the telling choice: if the name got through, the two existing files would
        // open and new?.kqd would be created.
        EXPECT_EQ(Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
        EXPECT_EQ(GetFileAttributes(path.c_str()), INVALID_FILE_ATTRIBUTES) << name;
        EXPECT_FALSE(DeleteFile(path.c_str())) << name;
        EXPECT_FALSE(MoveFile(Path("x.kqd").c_str(), path.c_str())) << name;
        EXPECT_FALSE(CreateDirectory(path.c_str(), nullptr)) << name;
        // This number belongs to CreateDirectory, the latest call; the calls before it are judged
        // by their return values.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
    }
    EXPECT_EQ(Get("a?.kqd"), "other");
    EXPECT_FALSE(fs::exists(Path("new?.kqd")));
}

// A descriptor the caller opened becomes a handle with the share mode of a
// CreateFile open; anything but a regular file is refused and closed.
TEST_F(Files, AdoptedDescriptorsActAsOpenedFiles) {
    const int fd = ::open(Path("own.dat").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Share mode 0 is given here because the descriptor carries none of its own; the layer has to
    // register it as CreateFile would.
    HANDLE h = kq::AdoptFileDescriptor(fd, GENERIC_WRITE, 0, Path("own.dat").c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "data", 4, &written, nullptr));
    // This open is willing to share reading and writing, yet it must fail, since the adopted
    // handle shares nothing.
    EXPECT_EQ(Open("own.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(Get("own.dat"), "data");

    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    // O_NONBLOCK lets the read end of the FIFO open without a writer; otherwise this line would
    // wait forever.
    const int pipe = ::open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe, 0);
    EXPECT_EQ(kq::AdoptFileDescriptor(pipe, GENERIC_READ, FILE_SHARE_READ, Path("pipe").c_str()),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Ownership passes even when adoption fails, so the caller must not close the descriptor
    // again. The check comes before any other open, which could reuse the same number.
    EXPECT_EQ(fcntl(pipe, F_GETFD), -1) << "the refused descriptor is closed";
}

TEST_F(Files, ReadWriteAndSeekInBothForms) {
    HANDLE h = Open("rw.dat", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Large enough that the count must cover a big transfer. Multiplying by 7 makes neighbouring
    // bytes differ, so an offset wrong by one is noticed.
    std::vector<char> data(200000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr));
    EXPECT_EQ(n, data.size());

    // The three origins in turn: 100 from the start, 100 - 50 = 50 from the current position, and
    // 200000 - 10 = 199990 from the end.
    EXPECT_EQ(SetFilePointer(h, 100, nullptr, FILE_BEGIN), 100u);
    EXPECT_EQ(SetFilePointer(h, -50, nullptr, FILE_CURRENT), 50u);
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_END), data.size() - 10);
    char tail[32];
    ASSERT_TRUE(ReadFile(h, tail, sizeof tail, &n, nullptr));
    EXPECT_EQ(n, 10u); // end of file: fewer bytes and success
    EXPECT_EQ(tail[0], data[data.size() - 10]);
    // At the end of the file a read still succeeds and reports 0 bytes, so callers must test the
    // count and not just the result.
    ASSERT_TRUE(ReadFile(h, tail, sizeof tail, &n, nullptr));
    EXPECT_EQ(n, 0u);

    // Before the start: refused, position kept.
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), data.size());

    // The 64-bit form: high part in, high part of the new position out.
    LONG high = 1;
    // High part 1 and low part 5 make position 0x1'0000'0005, far beyond the 200000 bytes written;
    // a seek past the end is allowed.
    EXPECT_EQ(SetFilePointer(h, 5, &high, FILE_BEGIN), 5u);
    EXPECT_EQ(high, 1);
    // Past 4 GiB without a high part cannot be answered in 32 bits.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // High -1 with low -5 forms the 64-bit number -5, so 0x1'0000'0005 becomes 0x1'0000'0000. The
    // low half returned is then 0 and the high half 1.
    high = -1;
    EXPECT_EQ(SetFilePointer(h, -5, &high, FILE_CURRENT), 0u); // back to 0x1'0000'0000
    EXPECT_EQ(high, 1);
    LARGE_INTEGER to, at;
    to.QuadPart = 3;
    EXPECT_TRUE(SetFilePointerEx(h, to, &at, FILE_BEGIN));
    EXPECT_EQ(at.QuadPart, 3);
    // Reading 2 bytes from position 3 gives bytes 3 and 4 and leaves the position at 5, which the
    // cut below depends on.
    ASSERT_TRUE(ReadFile(h, tail, 2, &n, nullptr));
    EXPECT_EQ(tail[1], data[4]);

    // Cuts the file at the current position, so 200000 bytes shrink to 5.
    EXPECT_TRUE(SetEndOfFile(h));
    // Starts at 7 to show that GetFileSize stores the high part even when it is 0.
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 5u);
    EXPECT_EQ(sizeHigh, 0u);
    CloseHandle(h);

    HANDLE readOnly = Open("rw.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // The access asked for at open time decides this, not the permissions of the file, which was
    // written through another handle just before.
    EXPECT_FALSE(WriteFile(readOnly, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(readOnly);
}

TEST_F(Files, ReadSharedFileIsProtectedFromOtherProcessesUntilClosed) {
    Put("held.kqd", "measurement");
    Put("other.tmp", "new");
    HANDLE h = Open("held.kqd", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);

    // Each attempt reports the error it met, one bit of the exit code per
    // attempt that did not see ERROR_SHARING_VIOLATION.
    auto attempts = [this]() {
        // For example, an exit code of 5 would mean that the write open (1) and the deletion (4)
        // did not meet the expected error.
        int failures = 0;
        HANDLE w = Open("held.kqd", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
        if (!(w == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION))
            failures |= 1;
        // CREATE_ALWAYS has to be refused before it truncates; otherwise the open would fail but
        // the contents would already be gone. The parent checks the text afterwards.
        HANDLE c = Open("held.kqd", GENERIC_WRITE, 0, CREATE_ALWAYS);
        if (!(c == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION))
            failures |= 2;
        if (!(!DeleteFile(Path("held.kqd").c_str()) && GetLastError() == ERROR_SHARING_VIOLATION))
            failures |= 4;
        if (!(!MoveFile(Path("held.kqd").c_str(), Path("moved.kqd").c_str()) &&
              GetLastError() == ERROR_SHARING_VIOLATION))
            failures |= 8;
        // Reading alongside is what the share mode allows.
        HANDLE r = Open("held.kqd", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        if (r == INVALID_HANDLE_VALUE) failures |= 16;
        return failures;
    };
    // The child inherits the parent's open descriptors through fork, yet it must still be treated
    // as another opener.
    EXPECT_EQ(InChild(attempts), 0);
    EXPECT_EQ(Get("held.kqd"), "measurement");

    CloseHandle(h);
    // Once the handle is closed the same actions must work, so the protection ends with the
    // handle. Exit code 1 means the open failed, 2 that the deletion did.
    EXPECT_EQ(InChild([this]() {
                  HANDLE w = Open("held.kqd", GENERIC_WRITE, 0, CREATE_ALWAYS);
                  if (w == INVALID_HANDLE_VALUE) return 1;
                  CloseHandle(w);
                  return DeleteFile(Path("held.kqd").c_str()) ? 0 : 2;
              }),
              0);
    EXPECT_FALSE(fs::exists(Path("held.kqd")));
}

TEST_F(Files, WriterExcludesOtherWritersButAllowsSharedReaders) {
    Put("log.txt", "");
    // Sharing is checked in both directions: a new open must ask for access the holder shares, and
    // must itself share the access the holder already has. This writer shares reading only.
    HANDLE w = Open("log.txt", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    // A reader that would not share writing is refused; one that does, not.
    EXPECT_EQ(Open("log.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    HANDLE r = Open("log.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    EXPECT_NE(r, INVALID_HANDLE_VALUE);
    // This one shares everything, but it asks for write access, which the first writer does not
    // share.
    EXPECT_EQ(Open("log.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
              INVALID_HANDLE_VALUE);
    CloseHandle(r);
    CloseHandle(w);
}

TEST_F(Files, ExclusiveOpensNeverOverlapAcrossProcesses) {
    // Four zero bytes are the counter's starting value; the length is given explicitly because a
    // literal would end at the first zero.
    Put("counter.dat", std::string(4, '\0'));
    // Each process adds to the counter only while it holds the file alone;
    // an overlap would lose increments.
    std::vector<pid_t> children;
    for (int c = 0; c < 4; ++c) {
        pid_t pid = fork();
        if (pid == 0) {
            // Refused opens count as tries and not as work done. The limit of 100000 ends a child
            // that never gets the file with exit code 1, so the parent's wait cannot last forever.
            for (int done = 0, tries = 0; done < 25; ++tries) {
                if (tries > 100000) _exit(1);
                HANDLE h = Open("counter.dat", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
                if (h == INVALID_HANDLE_VALUE) {
                    // Losing the race is the one error expected here; any other ends the child
                    // with code 2.
                    if (GetLastError() != ERROR_SHARING_VIOLATION) _exit(2);
                    continue;
                }
                DWORD value = 0, n = 0;
                ReadFile(h, &value, 4, &n, nullptr);
                ++value;
                // The read moved the position to 4, so without this rewind the new value would be
                // added behind the old one and the counter would stay at its first value.
                SetFilePointer(h, 0, nullptr, FILE_BEGIN);
                WriteFile(h, &value, 4, &n, nullptr);
                CloseHandle(h);
                ++done;
            }
            // Leaves directly, so that the child neither forks further children in the outer loop
            // nor runs the teardown.
            _exit(0);
        }
        children.push_back(pid);
    }
    // All children must have ended before the file is read, or the sum could be incomplete.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string bytes = Get("counter.dat");
    DWORD value = 0;
    std::memcpy(&value, bytes.data(), 4);
    // 4 processes times 25 increments. Two overlapping holders could read the same value and store
    // the same successor, leaving fewer than 100.
    EXPECT_EQ(value, 100u);
}

TEST_F(Files, MoveFileNeverReplaces) {
    Put("src.tmp", "new data");
    Put("dst.kqd", "old data");
    // A plain POSIX rename replaces an existing target without a word, so the layer has to refuse
    // this itself and leave both files untouched.
    EXPECT_FALSE(MoveFile(Path("src.tmp").c_str(), Path("dst.kqd").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Get("dst.kqd"), "old data");
    EXPECT_EQ(Get("src.tmp"), "new data");

    EXPECT_TRUE(DeleteFile(Path("dst.kqd").c_str()));
    EXPECT_TRUE(MoveFile(Path("src.tmp").c_str(), Path("dst.kqd").c_str()));
    EXPECT_EQ(Get("dst.kqd"), "new data");
    EXPECT_FALSE(fs::exists(Path("src.tmp")));
    // The source went away with the successful move, so a repeat reports the missing file.
    EXPECT_FALSE(MoveFile(Path("src.tmp").c_str(), Path("x.kqd").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, FoldersAndAttributes) {
    EXPECT_TRUE(CreateDirectory(Path("Conv").c_str(), nullptr));
    // An existing folder is a failure and not a silent success, so callers that merely want it to
    // be there must accept ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CreateDirectory(Path("Conv").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last part of a path is created: "a" is missing, so "a/b" fails.
    EXPECT_FALSE(CreateDirectory(Path("a/b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    Put("f.txt", "x");
    EXPECT_TRUE(GetFileAttributes(Path("Conv").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(GetFileAttributes(Path("f.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // INVALID_FILE_ATTRIBUTES has all bits set, so test for it before testing
    // FILE_ATTRIBUTE_DIRECTORY, which a missing file would otherwise appear to have.
    EXPECT_EQ(GetFileAttributes(Path("g.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Folders are refused even when empty, as this one is.
    EXPECT_FALSE(DeleteFile(Path("Conv").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Files, FindFirstFileMarksFoldersAndOrdersNames) {
    for (auto name : {"b.kqd", "A.KQD", "c.txt", "a2.kqd", "Zeta.Kqd"})
        Put(name, "x");
    fs::create_directory(Path("folder.kqd"));
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    // The mask ignores case, so A.KQD and Zeta.Kqd match while c.txt does not.
    HANDLE find = FindFirstFile((root.string() + "\\*.kqd").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFile has already filled data with the first match, so the body runs before
    // FindNextFile is asked for more.
    do {
        const bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        names.push_back(std::string(folder ? "dir:" : "") + data.cFileName);
        if (!folder) {
            EXPECT_EQ(data.nFileSizeLow, 1u);
        }
    } while (FindNextFile(find, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    // The order ignores case as well: by byte value Zeta.Kqd would come before a2.kqd. A.KQD
    // precedes a2.kqd because '.' sorts before '2'.
    EXPECT_EQ(names,
              (std::vector<std::string>{"A.KQD", "a2.kqd", "b.kqd", "dir:folder.kqd", "Zeta.Kqd"}));

    // One character before the dot fits A.KQD, b.kqd and c.txt; the first in order is returned.
    find = FindFirstFile(Path("?.*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "A.KQD");
    FindClose(find);

    // Everything, but never "." or "..".
    int count = 0;
    find = FindFirstFile(Path("*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        EXPECT_NE(data.cFileName[0], '.');
        ++count;
    } while (FindNextFile(find, &data));
    FindClose(find);
    // Five files and one folder.
    EXPECT_EQ(count, 6);

    // An empty result and a missing folder both return INVALID_HANDLE_VALUE; only the last error
    // tells them apart.
    EXPECT_EQ(FindFirstFile(Path("*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFile(Path("missing/*.kqd").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, TempFileNamesAreCreatedAndNeverReused) {
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        char name[MAX_PATH];
        // Number 0 asks the layer to pick a number and create the file. Of the prefix "ctaXYZ"
        // just the first three characters are used.
        UINT number = GetTempFileName(root.c_str(), "ctaXYZ", 0, name);
        ASSERT_NE(number, 0u);
        const std::string path = name;
        EXPECT_EQ(fs::path(path).filename().string().substr(0, 3), "cta");
        EXPECT_EQ(path.substr(path.size() - 4), ".TMP");
        EXPECT_TRUE(fs::exists(path));
        // insert reports false for a name seen before, so one repeat among the 300 fails the test.
        EXPECT_TRUE(seen.insert(path).second) << path;
        // Even once the file is gone, its name does not come back.
        DeleteFile(name);
    }
    // A name already on disk is skipped: occupy the next numbers first.
    char name[MAX_PATH];
    UINT number = GetTempFileName(root.c_str(), "cta", 0, name);
    ASSERT_NE(number, 0u);
    std::set<std::string> occupied;
    for (UINT k = 1; k <= 3; ++k) {
        // Steps through the numbers after the last one and wraps within 1 to 0xFFFF: 10 is
        // followed by 11, and 0xFFFF by 1. It cannot yield 0, which would ask for a picked number
        // instead.
        const UINT following = (number + k - 1) % 0xFFFF + 1;
        char next[MAX_PATH];
        EXPECT_EQ(GetTempFileName(root.c_str(), "cta", following, next), following);
        EXPECT_FALSE(fs::exists(next)); // a given number only makes the name
        // Put adds the scratch folder itself, so it gets just the file name. This makes the number
        // really occupied on disk.
        Put(fs::path(next).filename().string(), "taken");
        occupied.insert(next);
    }
    ASSERT_NE(GetTempFileName(root.c_str(), "cta", 0, name), 0u);
    EXPECT_EQ(occupied.count(name), 0u);
    // Empty contents show that the call did not hand out one of the files holding "taken".
    EXPECT_EQ(Get(fs::path(name).filename().string()), "");
    EXPECT_EQ(GetTempFileName(Path("missing").c_str(), "cta", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, CopyFileHonoursFailIfExists) {
    Put("a.txt", "alpha");
    Put("b.txt", "beta");
    // TRUE asks the copy to fail if the target exists; with FALSE below the same copy replaces it.
    EXPECT_FALSE(CopyFile(Path("a.txt").c_str(), Path("b.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFile(Path("a.txt").c_str(), Path("b.txt").c_str(), FALSE));
    EXPECT_EQ(Get("b.txt"), "alpha");
}
