// viewer_mark_demo [editable]: runs the Mark dialog filled for a Flag mark
// of the group on display and prints what came back, for a look at it on a
// display.
#include "MarkDialog.h"

#include "platform/Loop.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    kq::StartGui();
    CMarkDialog dlg;
    dlg.Fill("Valve open", 1, 4, 1, argc > 1 ? std::atoi(argv[1]) : 1);
    const int result = dlg.DoModal();
    std::printf("%s text \"%s\" scope %d kind %d time %d\n", result == IDOK ? "OK" : "Cancel",
                dlg.m_text.GetString(), dlg.m_groupScope, dlg.GetKind(), dlg.m_showTime);
    return 0;
}
