/*
 * Classifies paths by extension, cleans up given paths and finds out whether a data file has
 * related files beside it. For the last task HasRelatedFiles reads a key from the opened file and
 * walks the .kqd files of its folder. IsRelatedFile reads the same kind of key from each
 * candidate, and KeysAreRelated compares the two. The walk stops at the first match.
 */
#include "OpenFileRules.h"

#include "Filacio.h"
#include "ViewerAppResource.h"

#include "platform/Files.h"
#include "platform/Resources.h"

#include <strings.h>

#include <cstring>

namespace {
constexpr int kOtherCreator = 16;
constexpr LONG kDividedPoint = 2;

bool HasExtension(const std::string& path, const std::string& extension) {
    // An empty extension would match the end of every path, so it is refused. This matters because
    // two of the extensions come from string resources.
    if (extension.empty() || path.size() < extension.size()) return false;
    return strcasecmp(path.c_str() + path.size() - extension.size(), extension.c_str()) == 0;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // The slash is kept so that a name or a search pattern can be appended directly. A path
    // without a slash gives an empty folder, and the search then runs in the current directory.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

int ClassifyDataFile(const char* path) {
    if (!path) return kFileNotViewer;
    const std::string text = path;
    // The extension is what follows the name's last dot.
    const size_t slash = text.find_last_of('/');
    const size_t dot = text.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/data.old/run" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return kFileNotViewer;
    for (const char* ext : {".kqd", ".kqs", ".kqc"})
        if (HasExtension(text, ext)) return kFileData;
    if (HasExtension(text, kq::LoadStringText(IDS_EXT_REPORT))) return kFileReport;
    if (HasExtension(text, kq::LoadStringText(IDS_EXT_MANUAL))) return kFileManual;
    return kFileNotViewer;
}

bool NormaliseOpenPath(const char* given, std::string& out) {
    out.clear();
    if (!given) return false;
    std::string text = given;
    if (!text.empty() && text.front() == '"') {
        text.erase(0, 1);
        // With the opening quote gone, the text is cut at the last remaining quote, so anything
        // behind it is dropped too: "/a b.kqd" in quotes followed by more text becomes /a b.kqd.
        const size_t quote = text.find_last_of('"');
        if (quote != std::string::npos) text.erase(quote);
    }
    // The length is checked after the quotes are removed, so they do not count towards the limit.
    // On failure out stays empty.
    if (text.empty() || text.size() > kMaxOpenPath) return false;
    out = text;
    return true;
}

bool DataFileExists(const char* path) {
    if (!path || !*path) return false;
    const DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int ReadRelatedFileKey(const char* path, RelatedFileKey& key) {
    CFilacio access;
    const int opened = access.openReadFileInfo(path);
    if (opened != 0) return opened;
    KQFileFacts facts{};
    if (const int r = access.GetKqFileFacts(&facts); r != 0) return r;
    // Keys are built for creators 1 and 6 only. Another creator gives a nonzero result, which
    // callers treat like a read error.
    if (facts.creator != 1 && facts.creator != 6) return kOtherCreator;
    key.measurement = facts.measurement;
    key.fileNumber = facts.fileNumber;
    key.startCondition = facts.startCondition;
    key.endCondition = facts.endCondition;
    KQFileUnitHeaderR0100 unit{};
    // The key is complete only when this last read succeeds; on failure its other fields are
    // already set, so the result must be checked before the key is used.
    const int read = access.GetKqFileUnitDataHeader(0, &unit);
    if (read == 0) key.unitIdentity = unit.identity;
    return read;
}

bool KeysAreRelated(const RelatedFileKey& k, const RelatedFileKey& f) {
    if (std::memcmp(&k.measurement, &f.measurement, sizeof k.measurement) != 0) return false;
    if (k.unitIdentity != f.unitIdentity) return false;
    const auto low = [](LONGLONG n) { return static_cast<uint32_t>(n); };
    // The file number is compared in two parts, the low 32 bits and the 16 bits above them; the
    // top 16 bits are ignored.
    const auto high = [](LONGLONG n) { return static_cast<uint32_t>((n >> 32) & 0xFFFF); };
    const bool lowEqual = low(k.fileNumber) == low(f.fileNumber);
    const bool highEqual = high(k.fileNumber) == high(f.fileNumber);
    // With different high parts, equal low parts are enough. With equal high parts the low parts
    // must be neighbours: 4 follows 3 if file 3 ended, and file 4 started, with condition 2. A
    // file compared with itself is therefore not related, and the folder walk needs no test for
    // the opened file.
    if (!highEqual) return lowEqual;
    // The found file continues the opened one, or precedes it.
    if (low(f.fileNumber) == low(k.fileNumber) + 1 && k.endCondition == kDividedPoint &&
        f.startCondition == kDividedPoint)
        return true;
    return low(f.fileNumber) + 1 == low(k.fileNumber) && k.startCondition == kDividedPoint &&
           f.endCondition == kDividedPoint;
}

bool IsRelatedFile(const std::string& folder, const std::string& name, bool isFolder,
                   const RelatedFileKey& opened) {
    if (isFolder) return false;
    const std::string path = folder + name;
    if (path.size() > kMaxOpenPath) return false;
    RelatedFileKey found;
    if (ReadRelatedFileKey(path.c_str(), found) != 0) return false;
    return KeysAreRelated(opened, found);
}

bool HasRelatedFiles(const char* path) {
    RelatedFileKey key;
    if (!path || ReadRelatedFileKey(path, key) != 0) return false;
    const std::string folder = FolderOf(path);
    WIN32_FIND_DATA entry{};
    HANDLE find = FindFirstFile((folder + "*.kqd").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool related = false;
    do {
        // The loop is left through its condition and not by a return, so the search handle is
        // closed on a match as well.
        related = IsRelatedFile(folder, entry.cFileName,
                                (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, key);
    } while (!related && FindNextFile(find, &entry));
    FindClose(find);
    return related;
}
