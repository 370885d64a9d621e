/*
 * Keeps two process-wide callbacks in atomics, so that threads can pump or ask whether pumping
 * applies to them; an unset callback answers false.
 */
#include "platform/WaitPump.h"

#include <atomic>

namespace kq {
namespace {
std::atomic<WaitPump> g_pump{nullptr};
std::atomic<WaitPumpApplies> g_applies{nullptr};
} // namespace

void SetWaitPump(WaitPump pump, WaitPumpApplies applies) {
    g_applies.store(applies);
    g_pump.store(pump);
}

bool PumpWhileWaiting() {
    WaitPump pump = g_pump.load();
    return pump && pump();
}

bool WaitPumpAppliesHere() {
    WaitPumpApplies applies = g_applies.load();
    return applies && applies();
}
} // namespace kq
