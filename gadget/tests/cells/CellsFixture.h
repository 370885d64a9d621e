// Shared pieces of the sheet cells tests: a pinned time zone, a sheet
// fixture on the standard root, and sources of marks and samples.
#pragma once

#include "StandardFixture.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace gtest_cells {

using namespace gtest_gadget;

// Pins the local time zone for one test.
class PinnedZone {
public:
    explicit PinnedZone(const char* zone) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedZone() {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    PinnedZone(const PinnedZone&) = delete;
    PinnedZone& operator=(const PinnedZone&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

} // namespace gtest_cells
