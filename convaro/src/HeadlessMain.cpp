// ConvaroE / ConvaroJ of a build without the window layer: the job runs
// without its status dialog, so that the core tests still run the program.
//   ConvaroE <request.ini>
#include "ConvaroApp.h"

int main(int argc, char** argv) {
    return RunConvaroMain(argc, argv);
}
