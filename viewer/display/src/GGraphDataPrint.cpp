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
#include "PrintColumns.h"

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
    const long long columns = printcolumns::Count(m_timeAxis, first, last);
    // A few samples a column: every sample is drawn.
    if (columns <= 0 || last - first + 1 <= 2 * columns) return false;
    const CPoint o = ScreenPrintOrigin();
    bool joined = false; // the current position is the previous column's last sample
    int previousX = 0, previousY = 0;
    // The print y of a sample, or false when it is not drawn.
    auto sampleY = [&](long long index, int& y) {
        double v;
        int status;
        ReadSample(index, v, status);
        if (!IsDrawn(status)) return false;
        y = std::clamp(m_valueAxis->ValueToPrintY(v, status) + o.y, kLow, kHigh);
        return status != GAS_NONE;
    };
    printcolumns::ForEach(m_timeAxis, first, last, columns, [&](long long a, long long b, int x) {
        double lo, hi;
        int status;
        ReadMinMax(a, b, lo, hi, status);
        int loStatus = GAS_NONE, hiStatus = GAS_NONE;
        int yLo = 0, yHi = 0;
        if (status == GAS_VALUE) {
            yLo = PrintYOfExtreme(lo, loStatus);
            yHi = PrintYOfExtreme(hi, hiStatus);
        }
        if (loStatus == GAS_NONE || hiStatus == GAS_NONE) {
            joined = false;
            return;
        }
        yLo = std::clamp(yLo + o.y, kLow, kHigh);
        yHi = std::clamp(yHi + o.y, kLow, kHigh);
        int y;
        if (joined && sampleY(a, y)) {
            if (x == previousX + 1) {
                // The step from the neighbouring column is part of this
                // column's span.
                yLo = std::max(yLo, std::max(previousY, y));
                yHi = std::min(yHi, std::min(previousY, y));
            } else {
                dc->MoveTo(previousX + o.x, previousY);
                dc->LineTo(x + o.x, y);
            }
        }
        // The column's span, its last pixel included.
        const int top = std::min(yLo, yHi), bottom = std::max(yLo, yHi);
        dc->MoveTo(x + o.x, top);
        dc->LineTo(x + o.x, bottom + 1);
        joined = sampleY(b, y);
        previousX = x;
        previousY = y;
    });
    return true;
}
