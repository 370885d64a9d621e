// Reads the input as a profile file: lists its sections and keys, reads
// every value as text and as a number, then rewrites one value and checks
// that it reads back.
#include "platform/Profile.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// The profile in the run's private folder (memory-backed when possible:
// every write is flushed to disk); the temporaries of its rewrites go there
// too, and the helper removes the folder when the process ends.
const std::string& TempPath() {
    static const std::string path = fuzzinput::InputPath("ini-fuzz", "fuzz.ini");
    return path;
}

std::vector<std::string> SplitList(const char* list) {
    std::vector<std::string> names;
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        names.emplace_back(p);
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = TempPath();
    fuzzinput::Put(path, data, size);

    static char sections[4096], keys[4096], value[64];
    GetPrivateProfileString(nullptr, nullptr, "", sections, sizeof sections, path.c_str());
    for (const auto& section : SplitList(sections)) {
        GetPrivateProfileString(section.c_str(), nullptr, "", keys, sizeof keys, path.c_str());
        for (const auto& key : SplitList(keys)) {
            GetPrivateProfileString(section.c_str(), key.c_str(), "d", value, sizeof value,
                                    path.c_str());
            GetPrivateProfileInt(section.c_str(), key.c_str(), 0, path.c_str());
        }
    }
    // Small buffers take the truncation paths.
    char tiny[3];
    GetPrivateProfileString(nullptr, nullptr, "", tiny, sizeof tiny, path.c_str());
    GetPrivateProfileString("a", "b", "default", tiny, sizeof tiny, path.c_str());

    if (WritePrivateProfileString("Fuzz Section", "Fuzz Key", "written", path.c_str())) {
        GetPrivateProfileString("fuzz section", "fuzz key", "", value, sizeof value, path.c_str());
        if (std::strcmp(value, "written") != 0) std::abort();
    }
    return 0;
}
