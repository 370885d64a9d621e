// MergelyE / MergelyJ: synchronises the data files of one measurement. Run
// without a viewer window, it starts its job itself and ends with the job's
// result as its exit code.
#include "MergelyJob.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CHeadlessViewerLink viewer;
    CHeadlessStatusDisplay status;
    return RunMergely(arguments, viewer, status);
}
