// One mark of the opened data file: the file's 32-byte mark record and the
// mark's time on the file's clock. Marks read from the file and marks the
// user appends alike; the mark list recycles them through the root
// master's stock.
#pragma once

#include "GMarkData.h"

#include "Filacio.h"

// Where a mark lies on the two clocks of a recording: the file's start
// time, its start PC time and the PC milliseconds per file millisecond.
struct KQMarkClock {
    KQTime start{0, 0};
    LONGLONG startPC = 0;
    double ratio = 1.0;

    // start + round((pc - startPC) / ratio) ms, half up, carried (or
    // borrowed) so that the milliseconds lie in 0 to 999.
    KQTime TimeFromPC(LONGLONG pc) const;
    // startPC + round((time - start) * ratio), half up.
    LONGLONG PCFromTime(KQTime time) const;
};

// The flags word of a mark record.
namespace markflags {
constexpr int kTypeMask = 0x000F, kShowTime = 0x0080, kKindMask = 0x0F00, kKindShift = 8,
              kTrigger = 0x8000;
} // namespace markflags

class CGKQMarkData : public CGMarkData {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kTextBytes = 16;

    // A mark of that record: group, colour and text from the record, the
    // time from its PC time.
    CGKQMarkData(CGCore* manager, int id, const KQFileMarkR0100& record, const KQMarkClock& clock);

    // Takes over the whole record (text read from at most its 16 bytes).
    void SetRecord(const KQFileMarkR0100& record, const KQMarkClock& clock);
    // The record's text field cleared and the text copied in, at most 15
    // code-page bytes without splitting a double-byte character, and the
    // label set to the same; none leaves both empty.
    void SetMarkText(const char* text);
    // The 16-byte field as it stands: label and record text from it.
    void SetTextField(const char (&field)[kTextBytes]);
    // The time rounded to 10 ms, 5 ms and above going up (59.996 s gives
    // 60.000 s).
    KQTime GetRoundedTime() const;

    int GetFlags() const { return static_cast<unsigned short>(m_record.flags); }
    int GetKind() const { return (GetFlags() & markflags::kKindMask) >> markflags::kKindShift; }
    bool IsTrigger() const { return (GetFlags() & markflags::kTrigger) != 0; }
    // Milliseconds since the epoch of the mark's time, for exact comparisons.
    LONGLONG TimeMs() const {
        return static_cast<LONGLONG>(m_time.seconds) * 1000 + m_time.milliseconds;
    }
    double TimeSeconds() const { return m_time.seconds + m_time.milliseconds * 0.001; }

    KQFileMarkR0100 m_record{};
    KQTime m_time{0, 0};
};
