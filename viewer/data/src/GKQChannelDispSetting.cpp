/*
 * Holds how one channel is drawn in a display slot (scale, zone, trip lines, colour) and forwards
 * data queries to the channel bound to that slot. The binding is a pointer found through the
 * document's channel manager, by number or by position, and it may be null, so each query has its
 * own answer for that case. Settings come from defaults, from a channel's record or from a slot
 * record, and go back out as a slot record. Normalise brings scale, zone and trip values into a
 * drawable range and relies on the binding being settled.
 */
#include "GKQChannelDispSetting.h"

#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelManager.h"
#include "GKQDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGKQChannelDispSetting, CGChannel);

namespace {
constexpr double kScaleLimit = 1e16;
// Serves twice in Normalise: as the lowest end a form 1 scale may have, and as the distance below
// which two ends count as equal.
constexpr double kSmallest = 1e-15;

// COLORREF keeps red in the lowest byte, so the first entry, 0x000000FF, is pure red.
constexpr COLORREF kSlotColours[32] = {
    0x000000FF, 0x000055FF, 0x0000AAFF, 0x0000FFFF, 0x0000FFAA, 0x0000FF55, 0x0000FF00, 0x0055FF00,
    0x00AAFF00, 0x00FFFF00, 0x00FFAA00, 0x00FF5500, 0x00FF0000, 0x00FF0055, 0x00FF00AA, 0x00FF00FF,
    0x00AA00FF, 0x005500FF, 0x008080FF, 0x0080BFFF, 0x0080FFFF, 0x0080FFBF, 0x0080FF80, 0x00BFFF80,
    0x00FFFF80, 0x00FFBF80, 0x00FF8080, 0x00FF80BF, 0x00FF80FF, 0x00BF80FF, 0x00FFFFFF, 0x00C8C8C8};

double Clamp(double v, double lo, double hi) {
    return std::min(std::max(v, lo), hi);
}

// A value read from a file that is not a number would pass every clamp.
double Finite(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

// The integer field carries the bit pattern of a double, so the bytes are copied; a cast would
// convert the integer's value instead.
double RecordDouble(const LONGLONG& bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

COLORREF DefaultSlotColour(int slot) {
    return slot >= 0 && slot < 32 ? kSlotColours[slot] : kSlotColours[0];
}

CGKQChannelDispSetting::CGKQChannelDispSetting(CGCore* parent, int id) : CGChannel(parent, id) {}

CGKQDocument* CGKQChannelDispSetting::Document() {
    return static_cast<CGKQDocument*>(FindAncestorOfKind(GRECORD(CGKQDocument)));
}

int CGKQChannelDispSetting::GetSampleCount() {
    CGKQChannelData* d = m_channel ? m_channel->GetChannelData() : nullptr;
    return d ? d->GetSampleCount() : 0;
}

LONGLONG CGKQChannelDispSetting::GetSampleCount64() {
    return GetSampleCount();
}

// Notation 1 fixes four decimals whatever the channel has.
int CGKQChannelDispSetting::GetDecimals() {
    if (m_notation == 1) return 4;
    return m_channel ? m_channel->GetDecimals() : 0;
}

// Without a channel neither output is written, so a caller has to preset both.
void CGKQChannelDispSetting::GetValue(LONGLONG index, double* value, int* status) {
    if (m_channel) m_channel->GetValue(index, value, status);
}

void CGKQChannelDispSetting::GetMinMax(LONGLONG first, LONGLONG last, double* min, double* max,
                                       int* status) {
    if (m_channel)
        m_channel->GetMinMax(first, last, min, max, status);
    else
        *status = kqformat::kStateNoValue;
}

// Without a channel only the statuses are filled, and min and max keep what the caller put there.
// A negative count is taken as zero, since the fill needs an end that is not before its start.
void CGKQChannelDispSetting::GetMinMaxColumns(LONGLONG first, LONGLONG step, LONGLONG length,
                                              int count, double* min, double* max, int* status) {
    if (m_channel)
        m_channel->GetMinMaxColumns(first, step, length, count, min, max, status);
    else
        std::fill(status, status + std::max(count, 0), kqformat::kStateNoValue);
}

void CGKQChannelDispSetting::GetUnitText(CString& text) {
    if (m_channel) m_channel->GetUnitText(text);
}

bool CGKQChannelDispSetting::HasAlarmInRange(LONGLONG first, LONGLONG last, int mask) {
    return m_channel && m_channel->HasAlarmInRange(first, last, mask);
}

int CGKQChannelDispSetting::GetAlarmBitsInRange(LONGLONG first, LONGLONG last) {
    return m_channel ? m_channel->GetAlarmBitsInRange(first, last) : 0;
}

void CGKQChannelDispSetting::GetStatusAt(LONGLONG index, int* alarms, int* status) {
    if (m_channel) return m_channel->GetStatusAt(index, alarms, status);
    *alarms = 0;
    *status = kqformat::kStateNoValue;
}

void CGKQChannelDispSetting::GetLabel(int kind, CString& text) {
    if (m_channel)
        m_channel->GetLabel(kind, text);
    else
        text = "";
}

void CGKQChannelDispSetting::SetDefaults() {
    m_shown = 0;
    m_number = -1;
    m_yAxis = 0;
    m_scaleForm = 0;
    m_notation = 0;
    m_fifth = 0;
    m_scaleLower = -22.0;
    m_scaleUpper = 22.0;
    m_zoneLower = 0;
    m_zoneUpper = 100;
    m_trip1On = 0;
    m_trip2On = 0;
    m_trip1 = 22.0;
    m_trip2 = -22.0;
    m_colour = 0x02C0C0C0;
    m_channel = nullptr;
}

// The steps build on each other: non-numbers go first because clamps let them through, then the
// scale is settled, and the trip values come last because they are held inside the final scale.
void CGKQChannelDispSetting::Normalise() {
    m_scaleLower = Finite(m_scaleLower, -22.0);
    m_scaleUpper = Finite(m_scaleUpper, 22.0);
    m_trip1 = Finite(m_trip1, 22.0);
    m_trip2 = Finite(m_trip2, -22.0);
    if (!m_channel) m_shown = 0;

    double lower = Clamp(m_scaleLower, -kScaleLimit, kScaleLimit);
    double upper = Clamp(m_scaleUpper, -kScaleLimit, kScaleLimit);
    // Form 1 needs ascending ends above zero, so unlike a linear scale it is swapped when
    // reversed. Ends 100 and -5 become 1e-15 and 100.
    if (m_scaleForm == 1) {
        if (upper < lower) std::swap(upper, lower);
        lower = std::max(lower, kSmallest);
        upper = std::max(upper, kSmallest);
        // Equal ends are spread by a factor of ten each way: 5 and 5 become 0.5 and 50. Two ends
        // raised to 1e-15 become 1e-15 and 1e-14, as the lower one may not sink further.
        if (std::fabs(upper - lower) < kSmallest) {
            upper *= 10;
            lower = std::max(lower * 0.1, kSmallest);
        }
    } else if (std::fabs(upper - lower) < kSmallest) {
        // A reversed linear scale stays reversed; an empty one is widened.
        const double d = std::fabs(upper) > 100 ? std::fabs(upper * 0.01) : 1;
        // Ends 200 and 200 have d = 2 and become 198 and 202; ends 5 and 5 have d = 1 and become 4
        // and 6.
        upper += d;
        lower -= d;
    }
    // Widening can pass the limit again: two ends at 1e16 turn into 9.9e15 and 1.01e16, and the
    // upper one is cut back here.
    m_scaleLower = Clamp(lower, -kScaleLimit, kScaleLimit);
    m_scaleUpper = Clamp(upper, -kScaleLimit, kScaleLimit);

    if (m_zoneUpper < m_zoneLower) std::swap(m_zoneUpper, m_zoneLower);
    if (m_zoneUpper == m_zoneLower) {
        m_zoneLower -= 1;
        m_zoneUpper += 1;
    }
    // The two ranges are offset by one so that the lower end stays below the upper after clamping.
    // A zone of 100 and 100 is widened to 99 and 101 and ends as 99 and 100.
    m_zoneLower = std::clamp(m_zoneLower, 0, 99);
    m_zoneUpper = std::clamp(m_zoneUpper, 1, 100);

    // A linear scale may run downwards, so the limits for the trip values are sorted first.
    const double lo = std::min(m_scaleLower, m_scaleUpper);
    const double hi = std::max(m_scaleLower, m_scaleUpper);
    m_trip1 = Clamp(m_trip1, lo, hi);
    m_trip2 = Clamp(m_trip2, lo, hi);
}

// m_number changes only when the channel is found; after a failed search the pointer is null and
// the old number stays.
void CGKQChannelDispSetting::BindChannel(int number) {
    CGKQDocument* doc = Document();
    CGKQChannelManager* manager = doc ? doc->GetChannelManager() : nullptr;
    m_channel = manager ? manager->FindChannel(number) : nullptr;
    if (m_channel) m_number = number;
}

// Takes a position among the manager's children, not a channel number. A position out of range
// clears both pointer and number, unlike a failed BindChannel.
CGKQChannel* CGKQChannelDispSetting::BindChannelByIndex(int index) {
    CGKQDocument* doc = Document();
    CGKQChannelManager* manager = doc ? doc->GetChannelManager() : nullptr;
    const int kept = manager ? manager->GetChildCount() : 0;
    if (index < 0 || index >= kept) {
        m_channel = nullptr;
        m_number = -1;
        return nullptr;
    }
    m_channel = manager->ChannelAt(index);
    m_number = m_channel->GetNumber();
    return m_channel;
}

// Returns 0 and leaves the setting as it was when the record cannot be read. The values go
// straight into the fields without Normalise.
int CGKQChannelDispSetting::ReadSlotRecord(CFilacio& access, int group, int slot) {
    KQFileDispChR0100 r{};
    if (access.GetKqFileGroupChInfo(group, slot, &r) != 0) return 0;
    m_shown = r.shown;
    m_number = r.channel;
    m_yAxis = r.yAxis;
    m_scaleForm = r.scaleForm;
    m_notation = r.notation;
    m_fifth = r.fifth;
    m_scaleLower = r.scaleLower;
    m_scaleUpper = r.scaleUpper;
    m_zoneLower = r.zoneLower;
    m_zoneUpper = r.zoneUpper;
    m_trip1On = r.trip1On;
    m_trip2On = r.trip2On;
    m_trip1 = r.trip1;
    m_trip2 = r.trip2;
    m_colour = static_cast<COLORREF>(r.colour);
    BindChannel(r.channel);
    return 1;
}

// The channel must not be null. Y axis, scale form, notation, zone and trip switches are not
// touched, so they keep whatever was set before the call.
int CGKQChannelDispSetting::InitFromChannel(CGKQChannel* channel, int slotIndex) {
    const KQFileChannelR0102& r = channel->GetRecord();
    m_shown = 1;
    m_number = channel->GetNumber();
    m_channel = channel;
    m_colour = DefaultSlotColour(slotIndex);
    m_scaleLower = RecordDouble(r.values[2]); // offset 96
    m_scaleUpper = RecordDouble(r.values[3]); // offset 104
    // The trip values are crossed in the record: value 5 belongs to trip 1 and value 4 to trip 2.
    m_trip1 = RecordDouble(r.values[5]);      // offset 120
    m_trip2 = RecordDouble(r.values[4]);      // offset 112
    return 1;
}

void CGKQChannelDispSetting::ApplySlotRecord(const KQFileDispChR0100& r) {
    // The number stays even when this file has no such channel, so that
    // storing the settings again does not lose it.
    m_number = r.channel;
    BindChannel(r.channel);
    SetShown(r.shown);
    SetYAxis(r.yAxis);
    SetScaleForm(r.scaleForm);
    SetScaleLower(r.scaleLower);
    SetScaleUpper(r.scaleUpper);
    SetZoneLower(r.zoneLower);
    SetZoneUpper(r.zoneUpper);
    SetTrip1Enable(r.trip1On);
    SetTrip2Enable(r.trip2On);
    SetTrip1Value(r.trip1);
    SetTrip2Value(r.trip2);
    SetColour(static_cast<COLORREF>(r.colour));
    SetNotation(r.notation);
    SetFifthWord(r.fifth);
}

// Writes the same set of fields that ApplySlotRecord reads, including the number of a channel that
// was not found; a field added to one has to be added to the other.
void CGKQChannelDispSetting::StoreSlotRecord(KQFileDispChR0100& r) {
    r.shown = IsShown();
    r.channel = GetNumber();
    r.yAxis = GetYAxis();
    r.scaleForm = GetScaleForm();
    r.notation = GetNotation();
    r.fifth = GetFifthWord();
    r.scaleLower = GetScaleLower();
    r.scaleUpper = GetScaleUpper();
    r.zoneLower = GetZoneLower();
    r.zoneUpper = GetZoneUpper();
    r.trip1On = GetTrip1Enable();
    r.trip2On = GetTrip2Enable();
    r.trip1 = GetTrip1Value();
    r.trip2 = GetTrip2Value();
    r.colour = static_cast<LONG>(GetColour());
}
