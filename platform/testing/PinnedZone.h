// Pins the local time zone (TZ) for the life of one object, for tests whose
// texts or times depend on it; the zone before it comes back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace kqtest {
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
} // namespace kqtest
