/*
 * Holds one atomic process-wide build flavour, English until set, and answers code page 932 or
 * 1252.
 */
#include "platform/Flavour.h"

#include <atomic>

namespace {
std::atomic<kq::BuildFlavour> g_flavour{kq::BuildFlavour::English};
}

namespace kq {
void SetBuildFlavour(BuildFlavour flavour) { g_flavour.store(flavour); }
BuildFlavour GetBuildFlavour() { return g_flavour.load(); }
} // namespace kq

UINT GetACP() { return kq::IsJapaneseBuild() ? 932u : 1252u; }
