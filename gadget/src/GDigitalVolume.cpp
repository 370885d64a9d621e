/*
 * An integer field with an up and a down arrow at its right end. The constructor creates the
 * arrows as children, ArrangeChildren places them, and Draw fits the number into the space to
 * their left. The setters hold the value within the range but do not repaint.
 */
#include "gadget/GDigitalVolume.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"
#include "gadget/GVolumeButton.h"

#include "platform/Flavour.h"

#include <new>

GADGET_IMPLEMENT_CLASS(CGDigitalVolume, CGIntDigital);
// The base is CGPrimitive, so a kind test for CGDigitalVolume does not match this record.
const GClassRecord CGDigitalVolume64::s_classRecord = {"CGDigitalVolume64",
                                                       &CGPrimitive::s_classRecord};

CGDigitalVolume::CGDigitalVolume(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                 int height)
    : CGIntDigital(parent, id, state, x, y, width, height, 0, kq::IsJapaneseBuild() ? 12 : 14) {
    m_down = CheckAlloc(new (std::nothrow) CGVolumeDownButton(this, 0, GS_ACTIVE),
                        "CGDigitalVolume::CGDigitalVolume()");
    m_up = CheckAlloc(new (std::nothrow) CGVolumeUpButton(this, 0, GS_ACTIVE),
                      "CGDigitalVolume::CGDigitalVolume()");
}

// Values outside the range are moved to the nearer limit, not refused.
void CGDigitalVolume::SetIntValue(int value) {
    if (value < m_minimum) value = m_minimum;
    if (value > m_maximum) value = m_maximum;
    m_value = value;
}

// The range applies to the whole 64-bit value: taking the low 32 bits first
// would turn a step past a maximum of INT_MAX into a negative value.
void CGDigitalVolume::SetInt64Value(long long value) {
    if (value < m_minimum) value = m_minimum;
    if (value > m_maximum) value = m_maximum;
    SetIntValue(static_cast<int>(value));
}

// Stores the limits only; they are applied when a value is next set.
void CGDigitalVolume::SetIntRange(int low, int high) {
    m_minimum = low;
    m_maximum = high;
}

void CGDigitalVolume::ArrangeChildren() {
    if (!m_up || !m_down) return;
    int h = GetHeight();
    // Height 20 and width 60 give arrows of 9 by 9 at x = 50, the upper at y = 1 and the lower at
    // y = 10, which leaves a border of one pixel for the frame.
    int c = h / 2 - 1;
    int x = GetWidth() - c - 1;
    m_up->SetPositionAndSize(x, 1, c, c);
    m_down->SetPositionAndSize(x, h / 2, c, c);
}

void CGDigitalVolume::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, 0x025E5E5E, 0x02000000, 0x02CACACA);
    // In this state the frame is drawn but the number stays hidden.
    if (HasState(GS_PASSWORD)) return;
    CRect text = r;
    if (m_up) {
        CRect arrow;
        m_up->GetRectInRoot(arrow);
        // Together with the deflation below, the text ends four pixels before the arrows.
        text.right = arrow.left - 2;
    } else {
        text.right = r.right - 2;
    }
    text.DeflateRect(2, 2);
    CString value;
    value.Format("%ld", static_cast<long>(m_value));
    COLORREF colour = HasEffectiveState(GS_ENABLED) ? 0x02FFFFFF : 0x02C0C0C0;
    DrawTextInRect(dc, text.left, text.top, text.right, text.bottom, GA_RIGHT, colour,
                   CGFont::GetFontHandle(m_font), value);
}
