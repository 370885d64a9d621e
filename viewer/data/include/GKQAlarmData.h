// One alarm of the opened data file: an interval of the file's alarm list
// with the texts of its channel and its ON and OFF times. The alarm manager
// makes one per interval; the alarm/mark list window shows, sorts and
// exports them.
#pragma once

#include "gadget/GCore.h"

#include "Filacio.h"

#include <string>

class CGKQDocument;

class CGKQAlarmData : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    // Sort keys of Compare; the negative keys compare the other way round.
    enum SortKey { kKeyChannel = 1, kKeyLevel, kKeyType, kKeyOnTime, kKeyOffTime };

    // Keeps the interval (which lives in the manager's buffer) and the
    // texts; the times come from the interval's FIFO header and the word of
    // its unit's header (a virtual unit's first scan time is rounded up to
    // 100 ms).
    CGKQAlarmData(CGCore* parent, int id, KQDllAlarmData* interval, const char* channelText,
                  const char* tagNumber, const char* tagComment, const KQFileFifoHeaderR0102& fifo,
                  LONG unitWord);

    // The name of the interval's alarm type: "Off" without an interval, an
    // empty text for a type that has no name.
    const char* GetLevelName() const;
    // The OFF time; an alarm still on at the end of the data gives the
    // document's end time.
    KQTime GetOffTime() const;

    // seconds + milliseconds / 1000 compared as doubles: -1, 0 or 1.
    static int CompareTimes(LONG seconds1, LONG ms1, LONG seconds2, LONG ms2);
    int CompareOnTime(const CGKQAlarmData& other) const;
    int CompareOffTime(const CGKQAlarmData& other) const;
    // The texts of the document's label mode (0 channel label, 1 tag
    // comment, 2 tag number) byte by byte as unsigned characters, a text
    // before every longer text it begins.
    int CompareChannel(const CGKQAlarmData& other) const;
    // By a SortKey, or its negative for the reverse; 0 for any other key.
    int Compare(const CGKQAlarmData& other, int key) const;

    const KQDllAlarmData* GetInterval() const { return m_interval; }
    int GetLevel() const { return m_interval ? m_interval->level : 0; }
    int GetType() const { return m_interval ? m_interval->type : 0; }
    const char* GetChannelText() const { return m_channelText.c_str(); }
    const char* GetTagNumber() const { return m_tagNumber.c_str(); }
    const char* GetTagComment() const { return m_tagComment.c_str(); }
    // The text shown for the channel in that label mode.
    const char* GetLabelText(int labelMode) const;

    KQTime m_onTime{0, -1};
    KQTime m_offTime{0, -1};

private:
    const CGKQDocument* Document() const;

    KQDllAlarmData* m_interval;
    std::string m_channelText, m_tagNumber, m_tagComment;
};
