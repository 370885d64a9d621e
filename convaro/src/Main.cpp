// ConvaroE / ConvaroJ: converts a data file as a conversion request says,
// showing its status dialog while the job runs.
//   ConvaroE <request.ini>
// The dialog and the GUI under it are loaded only for a run that needs a
// window (WindowLayer.h); a hidden run starts without them.
#include "WindowLayer.h"

int main(int argc, char** argv) {
    CLazyConvaroStatus status(KQ_CONVARO_WINDOW_MODULE);
    return RunConvaroMain(argc, argv, &status, [&status](LONG window, const std::string& path) {
        status.NotifyParent(window, path);
    });
}
