// MergelyE / MergelyJ of a build without the window layer: the job runs
// by itself without a status dialog, so that the sync core and its tests
// stand without Qt. The suite's programs are the dialog programs.
#include "MergelyJob.h"

#include "platform/Process.h"

int main(int argc, char** argv) {
    // The words arrive in UTF-8; the program works in its code page.
    std::vector<std::string> arguments = kq::ArgumentsFromNative(argc, argv);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    CHeadlessViewerLink viewer;
    CHeadlessStatusDisplay status;
    return RunMergely(arguments, viewer, status);
}
