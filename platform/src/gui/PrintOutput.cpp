// Where printed PDF files go and how they take their names.
#include "PrintInternal.h"

#include "../core/FileInternal.h"
#include "platform/SafeFile.h"

#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QPrinterInfo>
#include <QStandardPaths>

#include <cstdlib>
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

// Gives the finished temporary its name: over the named file, or the first
// free one of "name.pdf", "name (2).pdf", ... without ever replacing a file,
// also when another program takes a name at the same moment.
std::string PlaceFinished(const std::string& temp, const PrintOutput& out) {
    if (!out.numbered) {
        std::string target = out.folder + out.name;
        return detail::CommitNativeTemporary(temp, target, true) ? target : std::string();
    }
    std::string stem = out.name.substr(0, out.name.size() - 4);
    for (int n = 1; n < 10000; ++n) {
        std::string target =
            out.folder + (n == 1 ? out.name : stem + " (" + std::to_string(n) + ").pdf");
        if (detail::CommitNativeTemporary(temp, target, false)) return target;
        if (GetLastError() != ERROR_FILE_EXISTS) break;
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

std::string CreatePrintTemporary(const PrintOutput& out) {
    return detail::CreateNativeTemporary(out.folder + out.name, kTemporaryInfix, nullptr);
}

void DiscardPrintTemporary(const std::string& temp) {
    if (!temp.empty()) detail::DiscardNativeTemporary(temp);
}

std::string PlacePrintedFile(const std::string& temp, const PrintOutput& out) {
    std::string placed = PlaceFinished(temp, out);
    if (placed.empty()) DiscardPrintTemporary(temp);
    return placed;
}

} // namespace kq
