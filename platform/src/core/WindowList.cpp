/*
 * Converts window lists between entries and tab-separated lines, and reads such a text from a file
 * with a size limit. Formatting replaces separators inside names, so each entry stays on one line
 * and its fields keep their positions when parsed.
 */
#include "WindowList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kq {
namespace {
std::string Clean(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

unsigned long Number(const std::string& field, int base) {
    // Text that is not a number gives 0 rather than an error.
    return std::strtoul(field.c_str(), nullptr, base);
}
} // namespace

std::vector<WindowListEntry> ParseWindowList(std::string_view text) {
    std::vector<WindowListEntry> entries;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::vector<std::string> f;
        for (size_t at = 0;;) {
            size_t tab = line.find('\t', at);
            // Empty fields are kept, since position alone tells what a field means.
            f.emplace_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
            if (tab == std::string_view::npos) break;
            at = tab + 1;
        }
        // Blank lines end here too, as they split into one empty field. Class and title are
        // optional, and fields after the fifth are ignored.
        if (f.size() < 3) continue;
        WindowListEntry e;
        e.hwnd = static_cast<HWND>(Number(f[0], 16));
        e.tid = static_cast<DWORD>(Number(f[1], 10));
        e.parent = static_cast<HWND>(Number(f[2], 16));
        if (f.size() > 3) e.className = f[3];
        if (f.size() > 4) e.title = f[4];
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string FormatWindowList(const std::vector<WindowListEntry>& entries) {
    std::string text;
    char numbers[64];
    for (const WindowListEntry& e : entries) {
        std::snprintf(numbers, sizeof numbers, "%x\t%u\t%x\t", e.hwnd, e.tid, e.parent);
        text += numbers + Clean(e.className) + "\t" + Clean(e.title) + "\n";
    }
    return text;
}

std::string ReadWindowListFile(const std::string& nativePath) {
    // A FIFO or a device put at the name must not block the reader.
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[16384];
        // The size is checked before each read, so the last one may overshoot by up to a buffer;
        // the resize below trims that, possibly in the middle of a line.
        while (text.size() < kMaxWindowListSize) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        if (text.size() > kMaxWindowListSize) text.resize(kMaxWindowListSize);
    }
    ::close(fd);
    return text;
}

} // namespace kq
