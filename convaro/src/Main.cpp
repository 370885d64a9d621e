// ConvaroE / ConvaroJ: converts a data file as a conversion request says,
// showing its status dialog while the job runs.
//   ConvaroE <request.ini>
#include "ConvaroDlg.h"

#include "gadget/GRootMaster.h"

#include "platform/Loop.h"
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

    // Without a display the window layer runs offscreen.
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    int code = 0;
    {
        CConvaroDlg dialog;
        code = RunConvaro(static_cast<int>(words.size()), converted.data(), &dialog,
                          CConvaroDlg::NotifyParent);
    }
    return code;
}
