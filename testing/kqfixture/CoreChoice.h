// Keeps the calling thread to the first core it may run on, or lets it run
// on all it had, for the life of the object; tests compare what a run gives
// on one core and on several.
#pragma once

#include <sched.h>

namespace kqfixture {

class CoreChoice {
public:
    explicit CoreChoice(bool oneCore) {
        m_saved = ::sched_getaffinity(0, sizeof m_all, &m_all) == 0;
        if (!m_saved || !oneCore) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_all)) {
                CPU_SET(cpu, &one);
                break;
            }
        m_pinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~CoreChoice() {
        if (m_saved) ::sched_setaffinity(0, sizeof m_all, &m_all);
    }
    CoreChoice(const CoreChoice&) = delete;
    CoreChoice& operator=(const CoreChoice&) = delete;

    // False when one core was asked for and the thread could not be kept to it.
    bool Pinned() const { return m_pinned; }

private:
    cpu_set_t m_all;
    bool m_saved = false;
    bool m_pinned = false;
};

} // namespace kqfixture
