// Where printed PDF files go and how they take their names.
#include "PrintInternal.h"

#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QPrinterInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kq {
namespace {
std::string g_printToFile;

std::string FolderOf(const std::string& path, std::string* name) {
    size_t slash = path.find_last_of('/');
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The document's title as a file name (UTF-8): no separators or control
// bytes, and short enough for a numbered name and its temporary.
std::string FileNameOf(const std::string& title) {
    constexpr size_t kMaxBytes = 200;
    std::string name;
    for (unsigned char c : ToUtf8(title))
        name += (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) ? '_' : static_cast<char>(c);
    if (name.size() > kMaxBytes) {
        size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    if (name.empty() || name == "." || name == "..") name = "Untitled";
    return name;
}

bool IsWritableFolder(const std::string& folder) {
    struct stat st;
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool SyncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Gives the finished temporary its name: over the named file, or the first
// free one of "name.pdf", "name (2).pdf", ... without ever replacing a file,
// also when another program takes a name at the same moment.
std::string PlaceFinished(const std::string& temp, const PrintOutput& out) {
    if (!out.numbered) {
        std::string target = out.folder + out.name;
        return ::rename(temp.c_str(), target.c_str()) == 0 ? target : std::string();
    }
    std::string stem = out.name.substr(0, out.name.size() - 4);
    for (int n = 1; n < 10000; ++n) {
        std::string target =
            out.folder + (n == 1 ? out.name : stem + " (" + std::to_string(n) + ").pdf");
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
            // A file system that cannot rename without replacing: a hard
            // link fails on an existing name.
            if (::link(temp.c_str(), target.c_str()) == 0) {
                ::unlink(temp.c_str());
                return target;
            }
        }
        if (errno != EEXIST) break;
    }
    return {};
}
} // namespace

void SetPrintToFile(const std::string& path) {
    g_printToFile = path;
}

// The named PDF file (tests and scripts), else the default printer, else a
// PDF named after the document in the user's documents folder (the cache
// folder when there is none).
PrintOutput ChoosePrintOutput(const std::string& title) {
    PrintOutput out;
    std::string named = g_printToFile;
    if (named.empty())
        if (const char* env = std::getenv("KQ_PRINT_TO_PDF"); env && *env) named = env;
    if (!named.empty()) {
        out.folder = FolderOf(NativePath(named.c_str()), &out.name);
        return out;
    }
    if (!QPrinterInfo::defaultPrinter().isNull()) return out;
    std::string documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    if (IsWritableFolder(documents)) {
        out.folder = documents + "/";
    } else {
        std::string cache = CacheFolder("Print");
        if (cache.empty()) return out;
        out.folder = NativePath(cache.c_str());
    }
    out.name = FileNameOf(title) + ".pdf";
    out.numbered = true;
    return out;
}

// A new, empty file beside the target that no one else can have opened.
std::string CreatePrintTemporary(const PrintOutput& out) {
    static std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        std::string path = out.folder + "." + out.name + suffix;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

std::string PlacePrintedFile(const std::string& temp, const PrintOutput& out) {
    std::string placed = SyncFile(temp) ? PlaceFinished(temp, out) : std::string();
    if (placed.empty()) ::unlink(temp.c_str());
    return placed;
}

} // namespace kq
