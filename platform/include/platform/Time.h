// Calendar time and spans in whole seconds, and the system clock calls.
// CTime is a point in time (seconds since 1970 UTC) shown in local time;
// CTimeSpan a signed number of seconds.
#pragma once

#include "platform/WinTypes.h"
#include "platform/CString.h"

#include <ctime>

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(time_t seconds) : m_span(seconds) {}
    CTimeSpan(LONG days, int hours, int minutes, int seconds)
        : m_span(((static_cast<LONGLONG>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

    // Whole days, then the remainders (hours 0-23, minutes and seconds 0-59;
    // negative for a negative span).
    LONGLONG GetDays() const { return m_span / 86400; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() % 24); }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() % 60); }
    LONG GetSeconds() const { return static_cast<LONG>(m_span % 60); }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONGLONG GetTotalSeconds() const { return m_span; }
    time_t GetTimeSpan() const { return m_span; }

    // %D the total days, %H %M %S the two-digit remainders, %% a percent
    // sign; everything else is copied.
    CString Format(LPCTSTR format) const;

    CTimeSpan operator+(CTimeSpan o) const { return m_span + o.m_span; }
    CTimeSpan operator-(CTimeSpan o) const { return m_span - o.m_span; }
    CTimeSpan& operator+=(CTimeSpan o) { return m_span += o.m_span, *this; }
    CTimeSpan& operator-=(CTimeSpan o) { return m_span -= o.m_span, *this; }
    CTimeSpan operator-() const { return -m_span; }
    auto operator<=>(const CTimeSpan&) const = default;

private:
    time_t m_span = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(time_t t) : m_time(t) {}
    // Local time; nDST < 0 lets the C library decide on daylight saving.
    // A time that cannot be represented gives -1.
    CTime(int year, int month, int day, int hour, int minute, int second, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);

    static CTime GetCurrentTime();

    time_t GetTime() const { return m_time; }
    // Local-time fields; 0 when the time cannot be converted.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday
    // Fills tm with local time (GetLocalTm) or UTC (GetGmtTm); false when
    // the time cannot be converted.
    bool GetLocalTm(struct tm* out) const;
    bool GetGmtTm(struct tm* out) const;
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;

    // strftime in local time (Format) or UTC (FormatGmt); an empty text when
    // the time cannot be converted.
    CString Format(LPCTSTR format) const;
    CString FormatGmt(LPCTSTR format) const;

    CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan s) { return m_time += s.GetTimeSpan(), *this; }
    CTime& operator-=(CTimeSpan s) { return m_time -= s.GetTimeSpan(), *this; }
    auto operator<=>(const CTime&) const = default;

private:
    time_t m_time = 0;
};

void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);
// Milliseconds of a monotonic clock (wraps after 49.7 days as DWORD).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
