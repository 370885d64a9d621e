// Time and interval texts of the display-format word.
#include "gadget/GTimeFormat.h"

#include "gadget/GCellStrings.h"

#include "platform/Time.h"

#include <cstdio>

namespace {

// A string-table text, or the English text when the table has none.
CString LoadText(UINT id, const char* fallback) {
    CString text;
    if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
    return text;
}

// Puts a count into a unit pattern from the string table: the first "%d"
// takes the number, "%%" gives a percent sign, anything else is copied.
// The pattern is never handed to printf, so a 64-bit count needs no
// special conversion and a translated pattern cannot ask for arguments
// that are not there.
CString PutCount(const CString& pattern, long long count) {
    char number[32];
    std::snprintf(number, sizeof number, "%lld", count);
    CString out;
    bool placed = false;
    const char* p = pattern.GetString();
    for (; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 'd' && !placed) {
            out += number;
            placed = true;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

CString DatePattern(int code) {
    switch (code) {
    case 1:
        return LoadText(IDS_GS_DATE_DAYS, "%D");
    case 2:
        return LoadText(IDS_GS_DATE_MD, "%m/%d");
    case 3:
        return LoadText(IDS_GS_DATE_YMD, "%Y/%m/%d");
    default:
        return CString();
    }
}

CString TimePattern(int code) {
    switch (code) {
    case 1:
        return LoadText(IDS_GS_TIME_HM, "%H:%M");
    case 2:
    case 3:
        return LoadText(IDS_GS_TIME_HMS, "%H:%M:%S");
    default:
        return CString();
    }
}

} // namespace

int GetDateFormatCode(int word) {
    switch (word & GDF_DATE) {
    case 0x10:
        return 1;
    case 0x30:
        return 2;
    case 0x70:
        return 3;
    default:
        return 0;
    }
}

int GetTimeFormatCode(int word) {
    switch (word & GDF_TIME) {
    case 0xC:
        return 1;
    case 0xE:
        return 2;
    case 0xF:
        return 3;
    default:
        return 0;
    }
}

void FormatInterval(int intervalMs, int count, CString& out) {
    long long total = static_cast<long long>(intervalMs) * count;
    if (intervalMs >= 3600000)
        out = PutCount(LoadText(IDS_GS_HOUR, "%dhour"), total / 3600000);
    else if (intervalMs >= 60000)
        out = PutCount(LoadText(IDS_GS_MIN_UNIT, "%dmin"), total / 60000);
    else if (intervalMs >= 1000)
        out = PutCount(LoadText(IDS_GS_SEC, "%dsec"), total / 1000);
    else
        out = PutCount(LoadText(IDS_GS_MSEC, "%dmsec"), total);
}

void FormatDisplayTime(CString& out, int word, long long seconds, int milliseconds,
                       long long dataNumber) {
    out.Empty();
    int mode = word & GDF_TIME_MODE;
    if (mode == GDF_ABSOLUTE || mode == GDF_RELATIVE) {
        CString date = DatePattern(GetDateFormatCode(word));
        CString time = TimePattern(GetTimeFormatCode(word));
        CString pattern;
        if (!date.IsEmpty() && !time.IsEmpty())
            pattern.Format("%s %s", date.GetString(), time.GetString());
        else
            pattern = date.IsEmpty() ? time : date;
        if (mode == GDF_ABSOLUTE) {
            CTime at(static_cast<time_t>(seconds));
            struct tm check;
            if (!at.GetLocalTm(&check)) return;
            out = at.Format(pattern);
        } else {
            out = CTimeSpan(static_cast<time_t>(seconds)).Format(pattern);
        }
        if (GetTimeFormatCode(word) == 3) out.AppendFormat(".%03d", milliseconds);
    }
    if (word & GDF_DATA_NUMBER) out.AppendFormat("[%08lld]", dataNumber);
}
