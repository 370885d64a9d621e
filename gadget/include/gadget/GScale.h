// A slider: a thumb dragged along a groove picks a floating-point value
// between two limits, optionally on multiples of a step. The thumb travels
// over the length less 11 pixels at each end; a vertical scale has its
// maximum at the top. Owners hear of a new value once, at the release.
#pragma once

#include "gadget/GPrimitive.h"

class CGScale : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    // Orientation 0 horizontal, 1 vertical.
    CGScale(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
            int orientation, double minimum, double maximum, double step, double value);

    void Draw(CDC* dc) override;
    // The parent's colour under a drawn parent, else dark grey.
    COLORREF GetBackgroundColour() override;
    // The setters store what they are given: no clamp, no redraw, no event.
    void SetDoubleValue(double value) override { m_value = value; }
    void SetIntValue(int value) override { m_value = value; }
    void SetDoubleRange(double minimum, double maximum) override;
    int GetDoubleValue(double& value) override;
    // Truncated toward zero.
    int GetIntValue(int& value) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;

    // Pixels from the left (or top) edge to the thumb's centre for a value;
    // -1 when the limits are equal and no thumb can be placed.
    int ValueToOffset(double value) const;
    int GetLength() const { return m_orientation ? GetHeight() : GetWidth(); }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }

protected:
    // Sets the value under a point of the parent's coordinates and shows it;
    // a scale too short for its two 11-pixel ends ignores the pointer
    // (false).
    bool TrackTo(int x, int y);

    int m_orientation;
    double m_minimum;
    double m_maximum;
    double m_step;
    double m_value;
};
