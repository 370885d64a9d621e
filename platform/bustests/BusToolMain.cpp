// A small program that the process tests start:
//   args <file>            writes each argument after "args <file>" on a line
//   exit <code>            ends with that code
//   sleep <ms> <code>      sleeps, then ends with the code
//   mutex <name> <file>    creates the named mutex, writes "1" to the file
//                          when it existed already and "0" otherwise, then
//                          holds it until killed
//   hidden <file>          writes "1" when started hidden, "0" otherwise
#include "platform/Mutex.h"
#include "platform/Process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
void WriteFile(const char* path, const std::string& text) {
    std::string tmp = std::string(path) + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        std::rename(tmp.c_str(), path);
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    std::string mode = argv[1];
    if (mode == "args") {
        std::string text;
        for (int i = 3; i < argc; ++i)
            text += std::string(argv[i]) + "\n";
        WriteFile(argv[2], text);
        return 0;
    }
    if (mode == "exit") return std::atoi(argv[2]);
    if (mode == "sleep" && argc >= 4) {
        usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
        return std::atoi(argv[3]);
    }
    if (mode == "mutex" && argc >= 4) {
        HANDLE h = CreateMutex(nullptr, FALSE, argv[2]);
        WriteFile(argv[3], !h ? "E" : GetLastError() == ERROR_ALREADY_EXISTS ? "1" : "0");
        for (;;)
            pause();
    }
    if (mode == "hidden") {
        WriteFile(argv[2], kq::StartedHidden() ? "1" : "0");
        return 0;
    }
    return 101;
}
