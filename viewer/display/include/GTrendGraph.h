// A graph of samples taken at a fixed interval against time: the graph
// container with a trend time axis, showing only the selected value axis
// unless the zone mode shows several at once.
#pragma once

#include "GGraph.h"

class CGTrendGraph : public CGGraphEx {
    GADGET_DECLARE_CLASS()

public:
    CGTrendGraph(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int margin, int barWidth, int fontHeight, int sampleCount);

    // Unless the zone mode is 4 (Multi-Zone) or 6 (Auto Zone) only the
    // selected axis stays shown.
    void SelectAxis(int n) override;
    // Ignored while the left button is held (a cursor drag).
    int RequestScroll(int flags, int delta, int x, int y) override;

    void SetZoneMode(int mode) { m_zoneMode = mode; }
    int GetZoneMode() const { return m_zoneMode; }
    int GetSampleCount() const { return m_sampleCount; }

protected:
    int m_sampleCount;
    int m_zoneMode = 1;
};
