// The files a fuzz target hands its input to, for readers that take a path:
// one private folder per process (in memory where /dev/shm is writable),
// removed with everything in it when the process ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzinput {

// The process's private folder, made on first use from `tag`
// ("kq-<tag>.XXXXXX"). The folder goes when the process ends normally,
// whatever the reader under test left in it (settings saved beside a data
// file, temporaries, outputs).
inline const std::string& Folder(const char* tag) {
    struct Made {
        std::string path;
        ~Made() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Made made = [&] {
        std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              "/kq-" + tag + ".XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return Made{pattern};
    }();
    return made.path;
}

// The path of the file `name` in the process's folder.
inline std::string InputPath(const char* tag, const char* name) {
    return Folder(tag) + "/" + name;
}

// Writes the input to `path`, whole, or stops the run.
inline void Put(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

} // namespace fuzzinput
