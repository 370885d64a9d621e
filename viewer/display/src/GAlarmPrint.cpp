// An alarm strip on paper when the page has fewer columns than the range
// has samples: a column is filled when any of its samples has the alarm,
// asked of the channel's range query, instead of reading every sample's
// status. A column holding an on-sample is filled either way, so the
// picture is the same.
#include "GAlarm.h"

#include "GGraphData.h"
#include "GXAxis.h"
#include "PrintColumns.h"

bool CGAlarm::PrintColumns(CDC* dc, long long first, long long last, const CRect& strip,
                           const CRect& graph, CBrush& brush) {
    if (!CGGraphData::PrintColumnsEnabled()) return false;
    const long long columns = printcolumns::Count(m_timeAxis, first, last);
    if (columns <= 0 || last - first + 1 <= 2 * columns) return false;
    int runLeft = 0, runRight = -1; // the run of filled columns, right edge inclusive
    auto fill = [&] {
        if (runRight < runLeft) return;
        CRect run(runLeft + graph.left, strip.top + 1, runRight + graph.left + 1,
                  strip.top + GetPrintHeight());
        dc->FillRect(&run, &brush);
        runRight = runLeft - 1;
    };
    printcolumns::ForEach(m_timeAxis, first, last, columns, [&](long long a, long long b, int x) {
        if (AnyAlarmInRange(a, b) == 0) {
            fill();
            return;
        }
        if (runRight < runLeft) runLeft = x;
        runRight = x;
    });
    fill();
    return true;
}
