// A value axis that can also be logarithmic (scale kind 1): the range ends
// are kept as decades, values at or below 0 have no position and the grid
// and labels fall on decades and their 2 and 5 multiples. With the linear
// kind every operation is CGYAxis's.
#pragma once

#include "GYAxis.h"

class CGComboYAxis : public CGYAxis {
    GADGET_DECLARE_CLASS()

public:
    CGComboYAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 COLORREF colour);

    // 0 linear, 1 logarithmic; the range is set again for the new kind.
    void SetScaleKind(int kind);

    void SetDoubleRange(double low, double high) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void DrawGrid(CDC* dc, int from, int to, COLORREF colour) override;
    void PrintGrid(CDC* dc, int from, int to, COLORREF colour) override;
    int YToValue(int y, double& value) override;
    void ValueRangeToY(double minimum, double maximum, int& y1, int& y2, int& status) override;
    int ValueToY(double value, int& status) override;
    void UpdateLabelFormat() override;
    int ValueToPrintY(double value, int& status) override;

    double GetLogLow() const { return m_logLow; }
    double GetLogHigh() const { return m_logHigh; }

protected:
    bool IsLog() const { return m_scaleKind == 1; }
    int MapLog(double value, int& status, int top, int height, int bottom) const;
    // The decade labels (1, 2 and 5 per decade when there is room) at x.
    void DrawLogLabels(CDC* dc, int x, int top, int height, CGFont* font, COLORREF colour);
    // Ticks from left to right at every labelled decade and multiplier.
    void DrawLogTicks(CDC* dc, int left, int right, int top, int height, CGFont* font,
                      COLORREF colour);
    // Calls visit(value, y) for the labelled positions of the decades.
    template <typename Visit>
    void ForEachLogLabel(CDC* dc, int top, int height, CGFont* font, Visit visit);

    double m_logLow = 0.0;
    double m_logHigh = 0.0;
};
