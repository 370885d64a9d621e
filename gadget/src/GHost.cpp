/*
 * Holds one process-wide host pointer, swapped atomically, with the previous one returned.
 */
#include "gadget/GHost.h"

#include <atomic>

namespace {
std::atomic<CGHost*> g_host{nullptr};
} // namespace

CGHost* SetGadgetHost(CGHost* host) {
    return g_host.exchange(host);
}

CGHost* GetGadgetHost() {
    return g_host.load();
}
