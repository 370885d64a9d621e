/*
 * Replaces a file by filling a randomly named neighbour and renaming it into place; any failed
 * step skips the rename and removes the neighbour.
 */
#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace unitsim {

bool WriteFileSafely(const std::string& path, const std::string& text) {
    std::random_device seed;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", unsigned(seed()));
        temp = path + suffix;
        // O_EXCL makes a taken name fail with EEXIST, which draws another suffix.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // Flushed before the rename, so the new name never precedes its data.
    ok = ok && fsync(fd) == 0;
    // Closes even after an earlier failure.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

} // namespace unitsim
