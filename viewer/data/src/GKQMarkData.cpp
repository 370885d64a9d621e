#include "GKQMarkData.h"

#include "platform/Text.h"

#include <climits>
#include <cmath>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGKQMarkData, CGMarkData);

namespace {

// Half up: 0.5 and above rounds towards +infinity. Values beyond the range
// of a 64-bit count are held at its ends.
LONGLONG RoundHalfUp(double x) {
    const double r = std::floor(x + 0.5);
    if (!(r > -9.2e18)) return LLONG_MIN / 2; // NaN too
    if (r > 9.2e18) return LLONG_MAX / 2;
    return static_cast<LONGLONG>(r);
}

// A ratio that is no usable number places marks on the file's own clock.
double UsableRatio(double ratio) {
    return std::isfinite(ratio) && ratio > 0.0 ? ratio : 1.0;
}

} // namespace

KQTime KQMarkClock::TimeFromPC(LONGLONG pc) const {
    const double offset =
        (static_cast<double>(pc) - static_cast<double>(startPC)) / UsableRatio(ratio);
    const __int128 ms = static_cast<__int128>(start.milliseconds) + RoundHalfUp(offset);
    __int128 seconds = start.seconds + ms / 1000;
    LONG rest = static_cast<LONG>(ms % 1000);
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    if (seconds > INT32_MAX) return KQTime{INT32_MAX, 999};
    if (seconds < INT32_MIN) return KQTime{INT32_MIN, 0};
    return KQTime{static_cast<LONG>(seconds), rest};
}

LONGLONG KQMarkClock::PCFromTime(KQTime time) const {
    const LONGLONG offset = (static_cast<LONGLONG>(time.seconds) - start.seconds) * 1000 +
                            (static_cast<LONGLONG>(time.milliseconds) - start.milliseconds);
    return startPC + RoundHalfUp(static_cast<double>(offset) * UsableRatio(ratio));
}

CGKQMarkData::CGKQMarkData(CGCore* manager, int id, const KQFileMarkR0100& record,
                           const KQMarkClock& clock)
    : CGMarkData(manager, id, record.group, 0, nullptr, record.colour) {
    SetRecord(record, clock);
}

void CGKQMarkData::SetRecord(const KQFileMarkR0100& record, const KQMarkClock& clock) {
    m_record = record;
    m_group = record.group;
    m_colour = record.colour;
    m_dataIndex = 0;
    SetTextField(record.text);
    m_time = clock.TimeFromPC(record.pcTime);
}

void CGKQMarkData::SetMarkText(const char* text) {
    std::memset(m_record.text, 0, sizeof m_record.text);
    if (text) kq::CopyText(m_record.text, sizeof m_record.text, text);
    SetText(m_record.text);
}

void CGKQMarkData::SetTextField(const char (&field)[kTextBytes]) {
    // A field filled to its end has no terminator: it is read as its 16
    // bytes and never past them.
    std::memcpy(m_record.text, field, sizeof m_record.text);
    m_text = CString(field, static_cast<int>(strnlen(field, sizeof m_record.text)));
}

KQTime CGKQMarkData::GetRoundedTime() const {
    KQTime t = m_time;
    const LONG digit = t.milliseconds % 10;
    t.milliseconds -= digit;
    if (digit >= 5) t.milliseconds += 10;
    if (t.milliseconds >= 1000) {
        if (t.seconds == INT32_MAX) return KQTime{INT32_MAX, 990};
        t.milliseconds -= 1000;
        ++t.seconds;
    }
    return t;
}
