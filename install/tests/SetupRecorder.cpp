// A stand-in for a set-up program: writes its folder and then each argument
// on a line of its own to the file $INSTALL_RECORD (through a temporary
// beside it, so a reader never sees half a record). With
// INSTALL_RECORDER_WAIT=1 it then waits until its standard input ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* record = std::getenv("INSTALL_RECORD");
    if (!record) return 2;
    char folder[4096];
    std::string text = getcwd(folder, sizeof folder) ? folder : "?";
    text += "\n";
    for (int i = 1; i < argc; ++i)
        text += std::string(argv[i]) + "\n";
    std::string temporary = std::string(record) + ".part";
    FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f) return 3;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    std::rename(temporary.c_str(), record);
    const char* wait = std::getenv("INSTALL_RECORDER_WAIT");
    if (wait && std::strcmp(wait, "1") == 0) {
        char c;
        while (read(0, &c, 1) > 0) {
        }
    }
    return 0;
}
