// The look shared by the two halves of the address-setting window's root
// (the unit list and the settings form): colours, font height and the
// loading of the window's texts.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

namespace addrel_look {
constexpr COLORREF kPanelColour = 0x02F7FBFF;
constexpr COLORREF kMessageColour = 0x02002142;
constexpr COLORREF kLabelColour = 0x02000000;
constexpr int kFontHeight = 14;

inline CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}
} // namespace addrel_look
