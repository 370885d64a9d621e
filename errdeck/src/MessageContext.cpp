#include "MessageContext.h"

#include <dlfcn.h>
#include <memory>
#include <new>

namespace errdeck {
namespace {

int g_anchor; // an address inside this library, to find the library's file

// Made when the library is loaded and destroyed when it is unloaded.
const std::unique_ptr<CMessageContext> g_context(new (std::nothrow) CMessageContext);

} // namespace

CMessageContext::CMessageContext()
    : m_systemLocale(GetSystemDefaultLCID()), m_userLocale(GetUserDefaultLCID()) {
    Dl_info info{};
    if (dladdr(&g_anchor, &info) && info.dli_fname) {
        m_module = info.dli_fbase;
        std::string path = info.dli_fname;
        size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash + 1 < 260) m_folder = path.substr(0, slash + 1);
    }
}

CMessageContext::~CMessageContext() = default;

const CMessageContext* Context() {
    return g_context.get();
}

} // namespace errdeck
