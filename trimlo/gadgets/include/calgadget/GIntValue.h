// An integer entry field: the value is kept within its limits (when the
// minimum is below the maximum) and shown zero-padded to its digits.
#pragma once

#include "gadget/GTextEdit.h"

class CGIntValue : public CGTextEdit {
    GADGET_DECLARE_CLASS()

public:
    CGIntValue(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               int frameDepth, COLORREF textColour, COLORREF backgroundColour, int alignment,
               int fontHeight, int digits, int minimum, int maximum, int value);

    void SetDoubleValue(double value) override;
    void SetIntValue(int value) override;
    // The limits change; the value is not limited again until it is set.
    void SetIntRange(int low, int high) override;
    void SetDoubleRange(double low, double high) override;
    int GetDoubleValue(double& value) override;
    int GetIntValue(int& value) override;
    // Reads the first 10 characters as a decimal number.
    void SetValueText(const char* text) override;
    void GetValueText(CString& text) override;

    int m_minimum;
    int m_maximum;
    int m_value = 0;
    int m_digits;
};
