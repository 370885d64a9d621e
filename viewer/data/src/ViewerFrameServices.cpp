#include "ViewerFrameServices.h"

#include "MessageHelper.h"

namespace {
// Until the main frame registers: messages owned by the main window, no
// progress, no status bar.
class DefaultServices : public CViewerFrameServices {
public:
    int ShowMessage(int row, const char* extra) override { return m_helper.Show(row, extra); }
    CStatusDisplay* GetStatusDisplay() override { return nullptr; }
    void ShowStatusText(const char*) override {}

private:
    CMessageHelper m_helper;
};

DefaultServices g_default;
CViewerFrameServices* g_services = nullptr;
} // namespace

CViewerFrameServices* SetViewerFrameServices(CViewerFrameServices* services) {
    CViewerFrameServices* previous = g_services;
    g_services = services;
    return previous;
}

CViewerFrameServices& ViewerFrameServices() {
    return g_services ? *g_services : g_default;
}
