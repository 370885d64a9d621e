// MergelyE / MergelyJ: synchronises the data files of one measurement. Run
// without a viewer window, it starts its job itself and ends with the job's
// result as its exit code.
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
