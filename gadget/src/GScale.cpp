/*
 * Draws a slider and turns mouse positions into a value between two limits. ValueToOffset maps the
 * value to the thumb's centre for Draw, and TrackTo does the reverse for the mouse handlers.
 * Pressing and dragging change the value and repaint at once, but the callback fires only on
 * release.
 */
#include "gadget/GScale.h"

#include "gadget/GHelpers.h"

#include <algorithm>
#include <cmath>
#include <climits>

GADGET_IMPLEMENT_CLASS(CGScale, CGPrimitive);

namespace {
// Distance kept free at each end of the travel. The thumb reaches 10 pixels before its centre, so
// at offset 11 it starts one pixel inside the frame.
constexpr int kEnd = 11;
constexpr COLORREF kThumbFace = 0x02C0C0C0;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kBlack = 0x02000000;
} // namespace

CGScale::CGScale(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int orientation, double minimum, double maximum, double step, double value)
    : CGPrimitive(parent, id, state, x, y, width, height), m_orientation(orientation),
      m_minimum(minimum), m_maximum(maximum), m_step(step), m_value(value) {}

COLORREF CGScale::GetBackgroundColour() {
    if (CGPrimitive* parent = PrimitiveParent(this)) return parent->GetBackgroundColour();
    return 0x025E5E5E;
}

void CGScale::SetDoubleRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

int CGScale::GetDoubleValue(double& value) {
    value = m_value;
    return 0;
}

int CGScale::GetIntValue(int& value) {
    // Truncates toward zero, so -2.7 gives -2. NaN and values beyond int are dealt with before the
    // cast, which would be undefined for them.
    double v = std::trunc(m_value);
    if (std::isnan(v)) v = 0;
    value =
        static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    return 0;
}

int CGScale::ValueToOffset(double value) const {
    double range = m_maximum - m_minimum;
    // -1 tells Draw to leave the thumb out, as no position can be worked out from such a range.
    if (range == 0 || !std::isfinite(range)) return -1;
    // A vertical scale has its minimum at the bottom, so the value is mirrored. With limits 0 to
    // 100 and length 122, value 25 gives offset 36 when horizontal and 86 when vertical.
    double v = m_orientation ? m_minimum + m_maximum - value : value;
    // A value set outside the limits puts the thumb at the nearer end.
    double ratio = std::clamp((v - m_minimum) / range, 0.0, 1.0);
    if (std::isnan(ratio)) ratio = 0;
    return static_cast<int>(ratio * (GetLength() - 2 * kEnd) + 0.5) + kEnd;
}

void CGScale::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour();
    int w = r.Width(), h = r.Height();
    bool tooSmall = m_orientation ? (w < 5 || h <= 21) : (w < 22 || h < 5);
    if (tooSmall) {
        dc->FillSolidRect(&r, background);
        return;
    }
    COLORREF light, shadow;
    Get3DColours(background, light, shadow);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, background, shadow, light);
    int offset = ValueToOffset(m_value);
    if (offset < 0) return;
    if (m_orientation == 0) {
        int x = r.left + offset;
        DrawFilled3DFrame(dc, x - 10, r.top + 1, x + 9, r.bottom - 1, 1, kThumbFace, kWhite,
                          kBlack);
        DrawFilled3DFrame(dc, x - 9, r.top + 2, x, r.bottom - 2, 1, kThumbFace, kWhite, kBlack);
        DrawFilled3DFrame(dc, x, r.top + 2, x + 9, r.bottom - 2, 1, kThumbFace, kWhite, kBlack);
    } else {
        int y = r.top + offset;
        DrawFilled3DFrame(dc, r.left + 1, y - 10, r.right - 2, y + 9, 1, kThumbFace, kWhite,
                          kBlack);
        Draw3DFrame(dc, r.left + 2, y - 9, r.right - 2, y, 1, kWhite, kBlack);
        Draw3DFrame(dc, r.left + 2, y, r.right - 2, y + 8, 1, kWhite, kBlack);
    }
}

bool CGScale::TrackTo(int x, int y) {
    int travel = GetLength() - 2 * kEnd;
    if (travel <= 0) return false;
    CPoint offset;
    GetChildOffset(offset);
    int a = m_orientation ? GetHeight() - (y + offset.y) : x + offset.x;
    double v = m_minimum + static_cast<double>(a - kEnd) / travel * (m_maximum - m_minimum);
    // Steps count from zero, not from m_minimum. With minimum 5 and step 10, 7 becomes 0 here and
    // the clamp below brings it back to 5.
    if (m_step > 0) v = m_step * std::floor(v / m_step);
    double low = std::min(m_minimum, m_maximum), high = std::max(m_minimum, m_maximum);
    // Written as a negated test so that NaN also ends up at the low limit. Taking low and high
    // with min and max lets the range run backwards.
    if (!(v >= low)) v = low;
    if (v > high) v = high;
    m_value = v;
    Redraw();
    ShowOnScreen();
    return true;
}

void CGScale::OnLButtonDown(UINT, int x, int y) {
    TrackTo(x, y);
}

void CGScale::OnMouseDrag(UINT, int x, int y) {
    TrackTo(x, y);
}

void CGScale::OnLButtonUp(UINT, int x, int y) {
    if (TrackTo(x, y)) FireCallback(GEV_CHANGED);
}
