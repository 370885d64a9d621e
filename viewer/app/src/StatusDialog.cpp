/*
 * Shows a message and a progress bar by drawing straight onto a device context that is held from
 * Show until Close. Show creates the window if needed and derives the layout from its client size,
 * so it has to come before the other calls; without a context they draw nothing. SetText and
 * SetProgress draw at once and then update the window.
 */
#include "StatusDialog.h"

#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"
#include "platform/GdiDC.h"

#include <algorithm>

namespace {
// The high byte 02 marks a palette-relative colour; the low three bytes are blue, green and red.
constexpr COLORREF kTextColour = 0x02000000;
constexpr COLORREF kFrameDark = 0x02000000;
constexpr COLORREF kFrameLight = 0x02FFFFFF;
// The bands of the bar, top to bottom, as fractions of its height.
struct Band {
    double from, to;
    COLORREF colour;
};
// Later bands paint over earlier ones, so the order matters. In a bar 20 high, the second covers
// rows 2 to 8.
constexpr Band kBands[] = {
    {0.0, 1.0, 0xB4B432}, {0.1, 0.45, 0xDCDC78}, {0.2, 0.3, 0xFFFFC8},
    {0.7, 1.0, 0xB48C00}, {0.9, 1.0, 0x805A00},
};
} // namespace

CStatusDialog::CStatusDialog(CWnd* parent) : m_parentWindow(parent) {}

CStatusDialog::~CStatusDialog() {
    Close();
}

void CStatusDialog::Show(const char* text) {
    if (!m_hWnd && !Create(IDD_STATUS, m_parentWindow)) return;
    ShowWindow(SW_RESTORE);
    // The window's own first paint comes before anything is drawn on it.
    UpdateWindow();
    if (!m_dc) m_dc = GetDC();
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    // A client area of 400 by 100 puts the text at (200, 20) and the bar from (20, 70) to (380,
    // 90).
    m_anchor = POINT{w / 2, h / 5};
    m_progress = RECT{w / 20, h * 7 / 10, w * 19 / 20, h * 9 / 10};
    m_font = CGFont::GetFontHandle(GetFontBySize(kq::IsJapaneseBuild() ? 12 : 14, 0, 0));
    SetText(text);
    DrawFrame();
    Flush();
}

void CStatusDialog::ClearTextBand() {
    if (!m_dc) return;
    RECT client;
    GetClientRect(&client);
    // Everything above the frame of the bar.
    const RECT band{0, 0, client.right, std::max<LONG>(m_progress.top - 2, 0)};
    m_dc->FillSolidRect(&band, GetSysColor(COLOR_BTNFACE));
}

void CStatusDialog::DrawText() {
    if (m_dc) TextOutAligned(m_dc, m_anchor.x, m_anchor.y, TA_CENTER, kTextColour, m_font, m_text);
}

void CStatusDialog::SetText(const char* text) {
    m_text = text ? text : "";
    // A shorter text must not leave the ends of the previous one behind.
    ClearTextBand();
    DrawText();
    Flush();
}

void CStatusDialog::DrawFrame() {
    if (!m_dc) return;
    Draw3DFrame(m_dc, m_progress.left - 2, m_progress.top - 2, m_progress.right + 2,
                m_progress.bottom + 2, 1, kFrameDark, kFrameLight);
}

void CStatusDialog::SetProgress(int percent) {
    if (!m_dc) return;
    percent = std::clamp(percent, 0, 100);
    DrawFrame();
    DrawText();
    const LONG left = m_progress.left, top = m_progress.top;
    // Multiplying first keeps the fraction: 360 * 33 / 100 is 118, whereas 33 / 100 alone would be
    // 0.
    const LONG right = left + (m_progress.right - left) * percent / 100;
    const LONG h = m_progress.bottom - top;
    if (right > left)
        for (const Band& b : kBands) {
            const RECT r{left, top + static_cast<LONG>(b.from * h), right,
                         b.to >= 1.0 ? m_progress.bottom : top + static_cast<LONG>(b.to * h)};
            m_dc->FillSolidRect(&r, b.colour);
        }
    Flush();
}

void CStatusDialog::Flush() {
    if (m_hWnd) UpdateWindow();
}

void CStatusDialog::Close() {
    // The context is released while its window still exists. A second call finds nothing to do,
    // and a later Show starts afresh.
    if (m_dc) {
        ReleaseDC(m_dc);
        m_dc = nullptr;
    }
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
}
