// The first byte chooses the reader. Even: the rest is a path as the viewer
// is given one (command line, drop, recent list, job result), normalised
// and classified as the open does. Odd: the rest is a data file whose
// related-file key is read, as the open reads every data file of a folder.
#include "OpenFileRules.h"

#include "platform/Folders.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
void ReadPath(const uint8_t* data, size_t size) {
    const std::string given(reinterpret_cast<const char*>(data), size);
    std::string path;
    if (NormaliseOpenPath(given.c_str(), path)) {
        // Never longer than the viewer opens, never empty, and never a
        // shortened form of a name that did not begin with a quote.
        if (path.empty() || path.size() > kMaxOpenPath) std::abort();
        if (given.c_str()[0] != '"' && path != given.c_str()) std::abort();
    }
    const int kind = ClassifyDataFile(path.c_str());
    if (kind < kFileNotViewer || kind > kFileManual) std::abort();
}

void ReadKey(const uint8_t* data, size_t size) {
    static const std::string file = kq::CacheFolder("fuzz") + "key.kqd";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    RelatedFileKey key;
    if (ReadRelatedFileKey(file.c_str(), key) == 0) (void)KeysAreRelated(key, key);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0)
        ReadPath(data + 1, size - 1);
    else
        ReadKey(data + 1, size - 1);
    return 0;
}
