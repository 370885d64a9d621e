// A waveform on paper when the page has fewer columns than the range has
// samples: each printer column is drawn from the minimum and maximum of the
// samples that fall in it, read from the channel's block summaries, instead
// of one line segment per sample. A polyline through the samples of one
// column covers exactly that column's span from minimum to maximum, so the
// picture is the same, at a cost that follows the page's width, not the
// file's length.
#include "GGraphData.h"

#include "GChannel.h"
#include "GTrendAxis.h"
#include "GYAxis.h"

#include <algorithm>

namespace {
bool g_printColumns = true;
constexpr int kLow = -32767, kHigh = 32766;

bool IsDrawn(int status) {
    return status == GAS_VALUE || status == GAS_PLUS_OVER || status == GAS_MINUS_OVER;
}
} // namespace

void CGGraphData::SetPrintColumnsEnabled(bool enabled) {
    g_printColumns = enabled;
}

bool CGGraphData::PrintColumnsEnabled() {
    return g_printColumns;
}

// The print y of a minimum or maximum: the largest float stands for an
// over-range sample and is pinned to the axis' edge, as the sample would be.
int CGGraphData::PrintYOfExtreme(double value, int& status) {
    status = GAS_NONE;
    int y = m_valueAxis->ValueToPrintY(value, status);
    if (status == GAS_NONE) {
        status = GAS_VALUE;
        y = m_valueAxis->ValueToPrintY(value, status);
    }
    return y;
}

bool CGGraphData::PrintColumns(CDC* dc, long long first, long long last) {
    int status;
    const int x0 = m_timeAxis->IndexToPrintX(first, status);
    const int x1 = m_timeAxis->IndexToPrintX(last, status);
    const long long columns = static_cast<long long>(x1) - x0 + 1;
    // A few samples a column: every sample is drawn.
    if (columns <= 0 || last - first + 1 <= 2 * columns) return false;
    const double perColumn = static_cast<double>(last - first + 1) / static_cast<double>(columns);
    const CPoint o = ScreenPrintOrigin();
    bool joined = false; // the current position is the previous column's last sample
    int previousX = 0, previousY = 0;
    for (long long a = first; a <= last;) {
        const int x = m_timeAxis->IndexToPrintX(a, status);
        // The column's last sample: estimated, then moved until the next
        // sample lies in another column.
        long long b = std::min(last, a + std::max<long long>(0, static_cast<long long>(perColumn) - 1));
        while (b > a && m_timeAxis->IndexToPrintX(b, status) != x)
            --b;
        while (b < last && m_timeAxis->IndexToPrintX(b + 1, status) == x)
            ++b;
        double lo, hi;
        ReadMinMax(a, b, lo, hi, status);
        if (status != GAS_VALUE) {
            joined = false;
            a = b + 1;
            continue;
        }
        int loStatus, hiStatus;
        int yLo = PrintYOfExtreme(lo, loStatus);
        int yHi = PrintYOfExtreme(hi, hiStatus);
        if (loStatus == GAS_NONE || hiStatus == GAS_NONE) {
            joined = false;
            a = b + 1;
            continue;
        }
        yLo = std::clamp(yLo + o.y, kLow, kHigh);
        yHi = std::clamp(yHi + o.y, kLow, kHigh);
        double v;
        ReadSample(a, v, status);
        if (joined && IsDrawn(status)) {
            int s = status;
            const int y = std::clamp(m_valueAxis->ValueToPrintY(v, s) + o.y, kLow, kHigh);
            if (s != GAS_NONE) {
                if (x == previousX + 1) {
                    // The step from the neighbouring column is part of
                    // this column's span.
                    yLo = std::max(yLo, std::max(previousY, y));
                    yHi = std::min(yHi, std::min(previousY, y));
                } else {
                    dc->MoveTo(previousX, previousY);
                    dc->LineTo(x, y);
                }
            }
        }
        // The column's span, its last pixel included.
        const int top = std::min(yLo, yHi), bottom = std::max(yLo, yHi);
        dc->MoveTo(x, top);
        dc->LineTo(x, bottom + 1);
        ReadSample(b, v, status);
        joined = false;
        if (IsDrawn(status)) {
            int s = status;
            const int y = std::clamp(m_valueAxis->ValueToPrintY(v, s) + o.y, kLow, kHigh);
            if (s != GAS_NONE) {
                joined = true;
                previousX = x;
                previousY = y;
            }
        }
        a = b + 1;
    }
    return true;
}
