// An integer field with a range and two arrows at its right edge that step
// the value by one and repeat while held.
#pragma once

#include "gadget/GIntDigital.h"

class CGVolumeUpButton;
class CGVolumeDownButton;

class CGDigitalVolume : public CGIntDigital {
    GADGET_DECLARE_CLASS()

public:
    // Value 0 in the range 0..100, with its two arrows as children.
    CGDigitalVolume(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void SetInt64Value(long long value) override;
    // Clamps to the range.
    void SetIntValue(int value) override;
    // Stores the range; the value stays until the next set or step.
    void SetIntRange(int low, int high) override;

    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    CGVolumeUpButton* GetUpArrow() const { return m_up; }
    CGVolumeDownButton* GetDownArrow() const { return m_down; }

protected:
    int m_minimum = 0;
    int m_maximum = 100;
    CGVolumeDownButton* m_down = nullptr;
    CGVolumeUpButton* m_up = nullptr;
};

// Only the class record exists: a 64-bit field the arrows step through the
// 64-bit value operations.
struct CGDigitalVolume64 {
    static const GClassRecord s_classRecord;
};
