#include "WindowLayer.h"

#include "platform/Flavour.h"

#include <cstdio>
#include <dlfcn.h>

CLazyConvaroStatus::CLazyConvaroStatus(std::string module) : m_module(std::move(module)) {}

// The dialog goes before the program ends, while the GUI under it still
// runs. The module stays loaded: the GUI libraries are not made to be
// unloaded.
CLazyConvaroStatus::~CLazyConvaroStatus() = default;

bool CLazyConvaroStatus::NeedsWindow(const ConversionRequest& request) {
    // The result is told only to a named window and only when there is a
    // result file (CGKQCVDocument::RunJob).
    return request.showProgress || (request.parentWindow != -1 && !request.resultPath.empty());
}

namespace {
// The module sits beside the program's own libraries: in the folder of the
// platform library this program runs with. A bare name (the usual library
// search) when that folder cannot be told.
std::string ModulePath(const std::string& module) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&kq::SetBuildFlavour), &info) && info.dli_fname) {
        const std::string library = info.dli_fname;
        const std::size_t slash = library.rfind('/');
        if (slash != std::string::npos) return library.substr(0, slash + 1) + module;
    }
    return module;
}
} // namespace

HWND CLazyConvaroStatus::Open(const ConversionRequest& request) {
    if (!NeedsWindow(request)) return 0;
    void* module = ::dlopen(ModulePath(m_module).c_str(), RTLD_NOW | RTLD_LOCAL);
    auto make = module ? reinterpret_cast<ConvaroMakeWindowLayer>(
                             ::dlsym(module, "KqConvaroMakeWindowLayer"))
                       : nullptr;
    if (!make) {
        // The job still runs, without a status window, as it does when
        // memory for the window runs out.
        const char* why = ::dlerror();
        std::fprintf(stderr, "cannot load the status window (%s): %s\n", m_module.c_str(),
                     why ? why : "no entry");
        return 0;
    }
    m_layer.reset(make());
    return m_layer ? m_layer->Status().Open(request) : 0;
}

void CLazyConvaroStatus::JobDone(int result) {
    if (m_layer) m_layer->Status().JobDone(result);
}

void CLazyConvaroStatus::Run(const CGKQCVDocument& document,
                             const std::function<bool()>& jobEnded) {
    if (m_layer) m_layer->Status().Run(document, jobEnded);
}

void CLazyConvaroStatus::NotifyParent(LONG window, const std::string& resultPath) {
    if (m_layer) m_layer->NotifyParent(window, resultPath);
}
