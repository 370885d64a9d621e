// ConvaroE / ConvaroJ: converts a data file as a conversion request says,
// showing its status dialog while the job runs.
//   ConvaroE <request.ini>
#include "ConvaroDlg.h"

#include "gadget/GRootMaster.h"

#include "platform/Loop.h"

int main(int argc, char** argv) {
    // Without a display the window layer runs offscreen.
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CConvaroDlg dialog;
    return RunConvaroMain(argc, argv, &dialog, CConvaroDlg::NotifyParent);
}
