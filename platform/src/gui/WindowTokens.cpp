// Window tokens that are unique among all programs of the user: each process
// reserves blocks of tokens by holding a lock on one block file per block in
// the private runtime folder. A token written on a command line therefore
// names the same window in every program, and a token of a window that has
// gone is not handed out again soon (blocks are taken round the ring).
#include "WindowInternal.h"

#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kq {
namespace {

constexpr std::uint32_t kBlockCount = 0x3FFF;
constexpr std::uint32_t kBlockSize = 0x10000;

struct HeldBlock {
    std::uint32_t number;
    int fd; // the lock on the block file; -1 without a runtime folder
};

struct Blocks {
    std::mutex mutex;
    std::vector<HeldBlock> held;
    std::string folder;
};

Blocks& TheBlocks() {
    static Blocks* blocks = new Blocks;
    return *blocks;
}

int Lock(int fd, int op) {
    int r;
    while ((r = flock(fd, op)) != 0 && errno == EINTR) {
    }
    return r;
}

std::string BlockPath(const std::string& folder, std::uint32_t number) {
    return folder + "token-block-" + std::to_string(number);
}

// Gives the block files back at exit. Taking and giving back both happen
// under the lock of the ring file, so no one locks a file that is about to
// be removed.
void ReleaseBlocks() {
    Blocks& b = TheBlocks();
    std::lock_guard lock(b.mutex);
    if (b.folder.empty()) return;
    int ring = open((b.folder + "token-blocks").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (ring >= 0) Lock(ring, LOCK_EX);
    for (HeldBlock& h : b.held) {
        if (h.fd < 0) continue;
        if (ring >= 0) unlink(BlockPath(b.folder, h.number).c_str());
        close(h.fd);
        h.fd = -1;
    }
    if (ring >= 0) close(ring);
}

// The block files whose holders ended without giving them back (killed, or
// ended by a signal): no one holds their lock. Called under the ring's lock,
// under which blocks are also taken, so no file is removed while being taken.
void RemoveUnheldBlockFiles(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = dirfd(dir);
    while (dirent* d = readdir(dir)) {
        if (std::strncmp(d->d_name, "token-block-", 12) != 0) continue;
        int fd = openat(dirFd, d->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Lock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirFd, d->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// Takes the next free block after the one taken last by anyone; a block
// whose holder has ended is free again (the kernel drops its lock).
bool TakeBlockFromFolder(Blocks& b, std::uint32_t* number) {
    int ring =
        open((b.folder + "token-blocks").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (ring < 0 || Lock(ring, LOCK_EX) != 0) {
        if (ring >= 0) close(ring);
        return false;
    }
    if (b.held.empty()) RemoveUnheldBlockFiles(b.folder);
    char text[32] = {};
    ssize_t n = pread(ring, text, sizeof(text) - 1, 0);
    std::uint32_t next =
        n > 0 ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) % kBlockCount : 0;
    bool taken = false;
    for (std::uint32_t i = 0; i < kBlockCount && !taken; ++i) {
        std::uint32_t candidate = (next + i) % kBlockCount;
        int fd = open(BlockPath(b.folder, candidate).c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) continue;
        if (Lock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            continue;
        }
        b.held.push_back({candidate, fd});
        *number = candidate;
        taken = true;
        std::string out = std::to_string((candidate + 1) % kBlockCount) + "\n";
        if (ftruncate(ring, 0) == 0) (void)!pwrite(ring, out.data(), out.size(), 0);
    }
    close(ring);
    return taken;
}

} // namespace

HWND ReserveTokenBlock() {
    Blocks& b = TheBlocks();
    std::lock_guard lock(b.mutex);
    if (b.held.empty()) {
        b.folder = RuntimeFolder();
        if (!b.folder.empty()) std::atexit(ReleaseBlocks);
    }
    std::uint32_t number = 0;
    if (b.folder.empty() || !TakeBlockFromFolder(b, &number)) {
        // Without a usable runtime folder there is no bus either; a range
        // after the process id keeps tokens apart as far as it can.
        number = (static_cast<std::uint32_t>(getpid()) + 7919u * b.held.size()) % kBlockCount;
        b.held.push_back({number, -1});
    }
    // Token 0 of a block is never a window: tokens start at 1.
    return kFirstWindowToken + number * kBlockSize + 1;
}

HWND TokenBlockEnd(HWND first) {
    return first - 1 + kBlockSize;
}

bool IsTokenOfThisProcess(HWND hwnd) {
    if (hwnd < kFirstWindowToken) return false;
    std::uint32_t number = (hwnd - kFirstWindowToken) / kBlockSize;
    Blocks& b = TheBlocks();
    std::lock_guard lock(b.mutex);
    for (const HeldBlock& h : b.held)
        if (h.number == number) return true;
    return false;
}

} // namespace kq
