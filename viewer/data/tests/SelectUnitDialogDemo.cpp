// viewer_select_unit_demo [units]: runs the Select Unit No. dialog on that
// many units (default 9) and prints the chosen position, for a look at it on
// a display.
#include "SelectUnitDialog.h"

#include "gadget/GRootMaster.h"
#include "platform/Loop.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 9;
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    std::vector<std::string> texts;
    std::vector<const char*> list;
    for (int i = 0; i < n; ++i) texts.push_back("Unit " + std::to_string(i + 1));
    for (const std::string& t : texts) list.push_back(t.c_str());
    int result, chosen;
    {
        CSelectUnitDialog dlg;
        dlg.SetUnits(n, list.data());
        result = static_cast<int>(dlg.DoModal());
        chosen = dlg.GetSelection();
    }
    std::printf("%s position %d\n", result == IDOK ? "OK" : "Cancel", chosen);
    return 0;
}
