// The file a fuzz target hands its input to, for readers that take a path:
// one file per process in a private folder (in memory where /dev/shm is
// writable), removed when the process ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzinput {

// The path of the process's input file `name`; the folder is made on first
// use from `tag` ("kq-<tag>.XXXXXX").
inline const std::string& InputPath(const char* tag, const char* name) {
    struct Folder {
        std::string folder, path;
        ~Folder() {
            unlink(path.c_str());
            rmdir(folder.c_str());
        }
    };
    static Folder made = [&] {
        std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              "/kq-" + tag + ".XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return Folder{pattern, pattern + "/" + name};
    }();
    return made.path;
}

// Writes the input to `path`, whole, or stops the run.
inline void Put(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

} // namespace fuzzinput
