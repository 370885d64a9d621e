// Texts of times and sample intervals as the viewer's time columns show
// them: the display-format word that chooses absolute or relative time, the
// date and time parts and the data number; the date and time codes of that
// word; and the text of a sample interval. Window-free, so the viewer's
// data document uses them as well as the sheet's time column.
#pragma once

#include "platform/CString.h"

// Bits of the display-format word.
enum GDisplayFormat : int {
    GDF_ABSOLUTE = 0x10000,
    GDF_RELATIVE = 0x20000,
    GDF_TIME_MODE = 0x30000,
    GDF_DATE = 0x70,
    GDF_TIME = 0x0F,
    GDF_DATA_NUMBER = 0x80,
    GDF_DEFAULT = 0x100FF, // absolute, year/month/day, milliseconds, data number
};

// The date part's code: 1 days, 2 month/day, 3 year/month/day, 0 none.
int GetDateFormatCode(int word);
// The time part's code: 1 hours:minutes, 2 with seconds, 3 with
// milliseconds, 0 none.
int GetTimeFormatCode(int word);

// "<n>hour", "<n>min", "<n>sec" or "<n>msec" of interval x count (in 64
// bits), the unit chosen by the interval alone.
void FormatInterval(int intervalMs, int count, CString& out);

// The time text of a display-format word for a time in whole seconds and
// milliseconds: absolute mode formats the seconds as local date and time,
// relative mode as an elapsed span ("%D" the whole days); milliseconds
// follow when the time part asks for them, the data number in eight digits
// when the word has GDF_DATA_NUMBER. Other modes, and an absolute time that
// local time cannot convert, give an empty text.
void FormatDisplayTime(CString& out, int word, long long seconds, int milliseconds,
                       long long dataNumber);
