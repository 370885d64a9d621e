// ConvaroE / ConvaroJ of a build without the window layer: the job runs
// without its status dialog, so that the core tests still run the program.
//   ConvaroE <request.ini>
#include "ConvaroApp.h"

#include "platform/Process.h"

#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // A conversion frees and takes again read buffers and blocks of a few
    // hundred kilobytes thousands of times, on many threads. Kept in the
    // process, they are not handed back to the system and faulted in again
    // each time; what stays is at most what the run used at its peak.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    // The words arrive in UTF-8; the program works in its code page.
    std::vector<std::string> words = kq::ArgumentsFromNative(argc, argv);
    std::vector<char*> converted;
    for (std::string& word : words)
        converted.push_back(word.data());
    converted.push_back(nullptr);
    return RunConvaro(static_cast<int>(words.size()), converted.data());
}
