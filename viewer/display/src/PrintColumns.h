// The printer columns of a sample range: the samples of [first, last] whose
// print x (the time axis' IndexToPrintX) is the same, visited in order as
// (first sample, last sample, x). A column's last sample is estimated from
// the samples a column and then moved until the next sample lies in
// another column, so the walk costs a few axis calls a column.
#pragma once

#include "GXAxis.h"

#include <algorithm>

namespace printcolumns {

// How many columns [first, last] spans on paper.
inline long long Count(CGXAxis* axis, long long first, long long last) {
    int status;
    return static_cast<long long>(axis->IndexToPrintX(last, status)) -
           axis->IndexToPrintX(first, status) + 1;
}

template <typename Visit>
void ForEach(CGXAxis* axis, long long first, long long last, long long columns, Visit visit) {
    int status;
    const long long perColumn = columns > 0 ? (last - first + 1) / columns : 1;
    for (long long a = first; a <= last;) {
        const int x = axis->IndexToPrintX(a, status);
        long long b = std::min(last, a + std::max<long long>(0, perColumn - 1));
        while (b > a && axis->IndexToPrintX(b, status) != x)
            --b;
        while (b < last && axis->IndexToPrintX(b + 1, status) == x)
            ++b;
        visit(a, b, x);
        a = b + 1;
    }
}

} // namespace printcolumns
