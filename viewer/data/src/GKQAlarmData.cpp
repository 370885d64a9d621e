/*
 * Represents one alarm interval of a channel: it turns the interval's first and last data indexes
 * into times and orders alarms for the list. An alarm keeps a pointer to its interval record, so
 * the buffer holding that record must outlive it. The label mode and the end time are looked up
 * through the parent chain, alarm to manager to document, on each call; an alarm that is not
 * linked there falls back to label mode 0 and its own off time.
 */
#include "GKQAlarmData.h"

#include "GKQDocument.h"
#include "ViewerHelpers.h"

#include <algorithm>
#include <cstring>
#include <iterator>

GADGET_IMPLEMENT_CLASS(CGKQAlarmData, CGCore);

namespace {

// Names of the alarm types 0 to 8.
const char* const kTypeNames[] = {"Off",   "High", "Low",   "dHigh", "dLow",
                                  "rHigh", "rLow", "tHigh", "tLow"};

// A virtual unit's header word lies from 0x80000000 to 0x8000FFFF.
bool IsVirtualUnitWord(LONG word) {
    // The range is tested unsigned, since as a LONG these words are negative.
    const DWORD w = static_cast<DWORD>(word);
    return w >= 0x80000000u && w <= 0x8000FFFFu;
}

int Sign(double d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

} // namespace

CGKQAlarmData::CGKQAlarmData(CGCore* parent, int id, KQDllAlarmData* interval,
                             const char* channelText, const char* tagNumber, const char* tagComment,
                             const KQFileFifoHeaderR0102& fifo, LONG unitWord)
    : CGCore(parent, id), m_interval(interval), m_channelText(channelText ? channelText : ""),
      m_tagNumber(tagNumber ? tagNumber : ""), m_tagComment(tagComment ? tagComment : "") {
    // Without an interval the times keep their initial values, and GetLevelName gives "Off".
    if (!interval) return;
    KQTime base = fifo.firstTime;
    if (IsVirtualUnitWord(unitWord)) RoundUpTo100ms(base);
    // Widened before the multiplication so that a long interval times a large factor does not
    // overflow 32 bits. An interval of 100 with a factor of 5 gives a step of 500 per index.
    const LONGLONG step = static_cast<LONGLONG>(fifo.interval) * fifo.recordFactor;
    m_onTime = IndexToTime(base.seconds, base.milliseconds, interval->first, step);
    m_offTime = IndexToTime(base.seconds, base.milliseconds, interval->last, step);
}

const CGKQDocument* CGKQAlarmData::Document() const {
    const CGCore* manager = GetParent();
    return manager ? dynamic_cast<const CGKQDocument*>(manager->GetParent()) : nullptr;
}

const char* CGKQAlarmData::GetLevelName() const {
    if (!m_interval) return kTypeNames[0];
    const int type = m_interval->type;
    // A type the table does not name (a damaged or newer file) has no name.
    if (type < 0 || type >= static_cast<int>(std::size(kTypeNames))) return "";
    return kTypeNames[type];
}

// Milliseconds of -1 mark an alarm without an off time of its own; the document's end time stands
// in, so such an alarm sorts and counts as lasting to the end of the data.
KQTime CGKQAlarmData::GetOffTime() const {
    if (m_offTime.milliseconds != -1) return m_offTime;
    const CGKQDocument* document = Document();
    return document ? document->m_facts.endTime : m_offTime;
}

// Both parts are joined into one number of seconds, so 12 s 999 ms against 13 s 0 ms compares
// 12.999 with 13 and gives -1.
int CGKQAlarmData::CompareTimes(LONG seconds1, LONG ms1, LONG seconds2, LONG ms2) {
    const double a = seconds1 + ms1 * 0.001;
    const double b = seconds2 + ms2 * 0.001;
    return Sign(a - b);
}

int CGKQAlarmData::CompareOnTime(const CGKQAlarmData& other) const {
    return CompareTimes(m_onTime.seconds, m_onTime.milliseconds, other.m_onTime.seconds,
                        other.m_onTime.milliseconds);
}

int CGKQAlarmData::CompareOffTime(const CGKQAlarmData& other) const {
    const KQTime a = GetOffTime();
    const KQTime b = other.GetOffTime();
    return CompareTimes(a.seconds, a.milliseconds, b.seconds, b.milliseconds);
}

const char* CGKQAlarmData::GetLabelText(int labelMode) const {
    switch (labelMode) {
    case 1:
        return m_tagComment.c_str();
    case 2:
        return m_tagNumber.c_str();
    default:
        return m_channelText.c_str();
    }
}

// Compares the labels byte by byte under this alarm's label mode. Bytes are read unsigned, so
// those from 0x80 up sort after ASCII whatever the sign of char. The order is textual: "CH10"
// comes before "CH2", and a label comes before a longer one that starts with it.
int CGKQAlarmData::CompareChannel(const CGKQAlarmData& other) const {
    const CGKQDocument* document = Document();
    const int mode = document ? document->m_labelMode : 0;
    const auto* a = reinterpret_cast<const unsigned char*>(GetLabelText(mode));
    const auto* b = reinterpret_cast<const unsigned char*>(other.GetLabelText(mode));
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
}

// A negative key reverses the order by negating the result: levels 3 and 1 give 2 for kKeyLevel
// and -2 for its negative. Equal alarms give 0 either way, and so does an unknown key, which
// leaves a stable sort's order unchanged.
int CGKQAlarmData::Compare(const CGKQAlarmData& other, int key) const {
    const int sign = key < 0 ? -1 : 1;
    switch (key * sign) {
    case kKeyChannel:
        return sign * CompareChannel(other);
    case kKeyLevel:
        return sign * (GetLevel() - other.GetLevel());
    case kKeyType:
        return sign * (GetType() - other.GetType());
    case kKeyOnTime:
        return sign * CompareOnTime(other);
    case kKeyOffTime:
        return sign * CompareOffTime(other);
    default:
        return 0;
    }
}
