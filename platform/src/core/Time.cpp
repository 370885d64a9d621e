/*
 * Turns time values into calendar fields, text and tick counts, and puts threads to sleep. CTime
 * holds whole seconds; its getters and formatters convert them afresh on each call and answer 0 or
 * empty text when the conversion fails. Wall-clock reads use the realtime clock and ticks the
 * monotonic one. Sleep alternates between the wait pump and short naps on a thread where the pump
 * applies.
 */
#include "platform/Time.h"
#include "platform/WaitPump.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {
// strftime into a text; an empty format or a conversion failure gives "".
CString FormatTm(const struct tm& tm, LPCTSTR format) {
    if (!format || !*format) return CString();
    std::string out(256, '\0');
    // A result of 0 may mean that the buffer was too small, so it grows fourfold from 256 bytes.
    // The limit of eight tries, the last with 4 MB, ends the loop for formats that yield no text.
    for (int attempt = 0; attempt < 8; ++attempt) {
        size_t n = strftime(out.data(), out.size(), format, &tm);
        if (n > 0) {
            out.resize(n);
            return CString(std::move(out));
        }
        out.resize(out.size() * 4);
    }
    // strftime also answers 0 for a format that produces no text.
    return CString();
}

void FillSystemTime(const struct tm& tm, WORD ms, SYSTEMTIME* st) {
    // struct tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. Weekdays
    // start at Sunday = 0 on both sides and need no shift.
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec);
    st->wMilliseconds = ms;
}
} // namespace

CString CTimeSpan::Format(LPCTSTR format) const {
    CString out;
    if (!format) return out;
    for (const char* p = format; *p; ++p) {
        // A percent sign at the very end has no code after it and is copied as it stands.
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        char field[32];
        switch (*++p) {
        case 'D':
            std::snprintf(field, sizeof field, "%lld", static_cast<long long>(GetDays()));
            break;
        case 'H':
            std::snprintf(field, sizeof field, "%02d", static_cast<int>(GetHours()));
            break;
        case 'M':
            std::snprintf(field, sizeof field, "%02d", static_cast<int>(GetMinutes()));
            break;
        case 'S':
            std::snprintf(field, sizeof field, "%02d", static_cast<int>(GetSeconds()));
            break;
        case '%':
            std::snprintf(field, sizeof field, "%%");
            break;
        default:
            // Unknown codes are kept together with their percent sign, so "%x" comes out as "%x".
            std::snprintf(field, sizeof field, "%%%c", *p);
            break;
        }
        out += field;
    }
    return out;
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int nDST) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative nDST lets mktime work out whether summer time applies; otherwise the caller's
    // word is taken.
    tm.tm_isdst = nDST < 0 ? -1 : nDST > 0 ? 1 : 0;
    // The fields are read as local time, and mktime carries over those out of range: April 31
    // becomes May 1. It answers -1 for a time it cannot represent.
    m_time = mktime(&tm);
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

CTime CTime::GetCurrentTime() {
    return CTime(time(nullptr));
}

bool CTime::GetLocalTm(struct tm* out) const {
    return localtime_r(&m_time, out) != nullptr;
}
bool CTime::GetGmtTm(struct tm* out) const {
    return gmtime_r(&m_time, out) != nullptr;
}

int CTime::GetYear() const {
    struct tm tm;
    return GetLocalTm(&tm) ? tm.tm_year + 1900 : 0;
}
int CTime::GetMonth() const {
    struct tm tm;
    return GetLocalTm(&tm) ? tm.tm_mon + 1 : 0;
}
int CTime::GetDay() const {
    struct tm tm;
    return GetLocalTm(&tm) ? tm.tm_mday : 0;
}
int CTime::GetHour() const {
    struct tm tm;
    return GetLocalTm(&tm) ? tm.tm_hour : 0;
}
int CTime::GetMinute() const {
    struct tm tm;
    return GetLocalTm(&tm) ? tm.tm_min : 0;
}
int CTime::GetSecond() const {
    struct tm tm;
    return GetLocalTm(&tm) ? tm.tm_sec : 0;
}
int CTime::GetDayOfWeek() const {
    struct tm tm;
    // Counts from Sunday = 1, so 0 is left to signal failure, unlike the wDayOfWeek field, where
    // Sunday is 0.
    return GetLocalTm(&tm) ? tm.tm_wday + 1 : 0;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
    struct tm tm;
    // These are the years a SYSTEMTIME may hold. On FALSE, st is left untouched.
    if (!GetLocalTm(&tm) || tm.tm_year + 1900 < 1601 || tm.tm_year + 1900 > 30827) return FALSE;
    FillSystemTime(tm, 0, &st);
    return TRUE;
}

CString CTime::Format(LPCTSTR format) const {
    struct tm tm;
    return GetLocalTm(&tm) ? FormatTm(tm, format) : CString();
}

CString CTime::FormatGmt(LPCTSTR format) const {
    struct tm tm;
    return GetGmtTm(&tm) ? FormatTm(tm, format) : CString();
}

void GetLocalTime(SYSTEMTIME* st) {
    if (!st) return;
    struct timespec ts;
    // Seconds and milliseconds come from one reading, so they belong to the same instant.
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    localtime_r(&ts.tv_sec, &tm);
    FillSystemTime(tm, static_cast<WORD>(ts.tv_nsec / 1000000), st);
}

void GetSystemTime(SYSTEMTIME* st) {
    if (!st) return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    gmtime_r(&ts.tv_sec, &tm);
    FillSystemTime(tm, static_cast<WORD>(ts.tv_nsec / 1000000), st);
}

ULONGLONG GetTickCount64() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying, so the product does not overflow a narrower type. 12 s and
    // 345678901 ns give 12345.
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u +
           static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u;
}

DWORD GetTickCount() {
    // Keeps the low 32 bits, which wrap after about 49.7 days. Unsigned subtraction of two
    // readings still gives the right interval if it is shorter than that.
    return static_cast<DWORD>(GetTickCount64());
}

void Sleep(DWORD milliseconds) {
    // On the GUI thread the windows stay painted through the sleep.
    if (milliseconds == 0 || milliseconds == 0xFFFFFFFFu || !kq::WaitPumpAppliesHere()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    // The deadline is fixed up front, so time spent inside the pump counts towards the sleep.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Pumping comes before the deadline check, so even a very short sleep pumps once.
        kq::PumpWhileWaiting();
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(
                end - now, std::chrono::milliseconds(kq::kWaitPumpSliceMs)));
    }
}
