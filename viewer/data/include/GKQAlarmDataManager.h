// The alarm list of the opened data file: the buffer of alarm intervals read
// from the file's status words and one CGKQAlarmData child per interval, in
// list order. The data document makes it when the list is first needed and
// keeps it for its life; the list is read once.
#pragma once

#include "GKQAlarmData.h"

#include <string>

class CGKQAlarmDataManager : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    // Intervals the list holds at most.
    static constexpr int kCapacity = 10000;
    // Direction bits of the sort columns: set, the column's next toggle
    // sorts it in descending order.
    enum DirectionBit {
        kDirChannel = 1 << 0,
        kDirLevel = 1 << 1,
        kDirType = 1 << 2,
        kDirOnTime = 1 << 3,
        kDirOffTime = 1 << 4
    };

    CGKQAlarmDataManager(CGCore* parent, int id);
    ~CGKQAlarmDataManager() override;

    void SetPath(const char* path) { m_path = path ? path : ""; }
    const char* GetPath() const { return m_path.c_str(); }

    // Reads the intervals of every channel of the parent document that has
    // an alarm setting, with the Status dialog's progress, and makes one
    // alarm per interval: channel by channel in the document's order, within
    // a channel in the order the intervals opened. At most kCapacity; a
    // file that cannot be opened gives none.
    void ReadAlarms();

    // Stable merge sort of the list by CGKQAlarmData::Compare with the key.
    void Sort(int key);
    // Sorts by the column, descending when its direction bit is set, then
    // flips the bit.
    void ToggleSortChannel();
    void ToggleSortLevel();
    void ToggleSortType();
    void ToggleSortOnTime();
    void ToggleSortOffTime();

    // The alarms whose OFF time (the end time while still on) is not before
    // the first time and whose ON time is not after the second; 0 when
    // either time is missing (milliseconds -1).
    int CountAlarmsBetween(int fromSeconds, int fromMs, int toSeconds, int toMs) const;
    // The same from a's ON time to b's OFF time.
    int CountAlarmsBetweenAlarms(const CGKQAlarmData* a, const CGKQAlarmData* b) const;

    const KQDllAlarmData* GetBuffer() const { return m_buffer; }
    int GetIntervalCount() const { return m_count; }
    CGKQAlarmData* GetAlarm(int n) const { return static_cast<CGKQAlarmData*>(GetChild(n)); }

    DWORD m_directions = kDirChannel;

private:
    void Toggle(int key, DWORD bit);

    std::string m_path;
    KQDllAlarmData* m_buffer;
    int m_count = 0;
};
