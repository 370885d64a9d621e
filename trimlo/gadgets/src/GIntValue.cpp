/*
 * Keeps an integer for an entry field and converts it from and to doubles and text. Setters for
 * doubles and text first bring their input into the int range, then go through SetIntValue, where
 * the limits are applied.
 */
#include "calgadget/GIntValue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

GADGET_IMPLEMENT_CLASS(CGIntValue, CGTextEdit);

namespace {
// Truncated toward zero and held within the int range (NaN gives 0).
int TruncateToInt(double x) {
    if (std::isnan(x)) return 0;
    // Tested before the cast, because converting a double outside the int range is undefined. In
    // range, -3.7 gives -3.
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}
} // namespace

CGIntValue::CGIntValue(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int frameDepth, COLORREF textColour, COLORREF backgroundColour,
                       int alignment, int fontHeight, int digits, int minimum, int maximum,
                       int value)
    : CGTextEdit(parent, id, state, x, y, width, height, frameDepth, textColour, backgroundColour,
                 alignment, fontHeight),
      m_minimum(minimum), m_maximum(maximum), m_digits(digits) {
    CGIntValue::SetIntValue(value);
}

void CGIntValue::SetIntValue(int value) {
    // Equal or reversed limits mean no limit, which also keeps std::clamp from getting a minimum
    // above its maximum.
    m_value = m_minimum < m_maximum ? std::clamp(value, m_minimum, m_maximum) : value;
}

void CGIntValue::SetDoubleValue(double value) {
    SetIntValue(TruncateToInt(value));
}

void CGIntValue::SetIntRange(int low, int high) {
    m_minimum = low;
    m_maximum = high;
}

void CGIntValue::SetDoubleRange(double low, double high) {
    SetIntRange(TruncateToInt(low), TruncateToInt(high));
}

int CGIntValue::GetDoubleValue(double& value) {
    value = m_value;
    return 0;
}

int CGIntValue::GetIntValue(int& value) {
    value = m_value;
    return 0;
}

void CGIntValue::SetValueText(const char* text) {
    std::string head = text ? std::string(text).substr(0, 10) : std::string();
    // Ten digits can exceed an int, so the number is read wider and then limited: 9999999999
    // becomes INT_MAX. Null or non-numeric text reads as 0.
    long long read = std::strtoll(head.c_str(), nullptr, 10);
    SetIntValue(static_cast<int>(std::clamp<long long>(read, INT_MIN, INT_MAX)));
}

void CGIntValue::GetValueText(CString& text) {
    char buffer[32];
    // A sign counts as one of the digits: with 4 digits, 42 gives 0042 and -42 gives -042. The cap
    // of 20 keeps the result inside the buffer.
    int digits = std::clamp(m_digits, 0, 20);
    if (digits > 0)
        std::snprintf(buffer, sizeof buffer, "%0*d", digits, m_value);
    else
        std::snprintf(buffer, sizeof buffer, "%d", m_value);
    text = buffer;
}
