// Opens one window drawn through the platform layer.
//   layerdemo                 runs until the window is closed
//   layerdemo --seconds N     closes itself after N seconds
//   layerdemo --png FILE      writes what the window shows to FILE and ends
#include "PlatformGui.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT_PTR kQuitTimer = 1;
constexpr COLORREF kNavy = RGB(0, 0, 128);

// The constructor prepares the bitmap, creation of the window runs OnCreate for the fonts and
// child controls, and OnPaint draws from these members. The fonts and the bitmap are members
// because they must outlive a single call: the controls keep using m_font, and each repaint uses
// the bitmap again.
class DemoWindow : public CWnd {
protected:
    int OnCreate(LPCREATESTRUCT cs) override {
        if (CWnd::OnCreate(cs) == -1) return -1;
        LOGFONT lf{};
        // As in Win32, a negative height asks for the character height and not the cell height.
        // The same structure is reused for the title with a larger size and weight, so both fonts
        // share one face.
        lf.lfHeight = -16;
        lf.lfWeight = 400;
        std::strcpy(lf.lfFaceName, "Arial");
        m_font.CreateFontIndirect(&lf);
        lf.lfHeight = -28;
        lf.lfWeight = 700;
        m_title.CreateFontIndirect(&lf);

        m_edit.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(420, 300, 620, 326), this,
                      100);
        m_edit.SetFont(&m_font);
        m_edit.SetWindowText("Edit control");
        // As in Win32, the height of a drop-down combo's rectangle includes the opened list, which
        // is why it is 120 high while the edit control is 26.
        m_combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(420, 340, 620, 460), this,
                       101);
        m_combo.SetFont(&m_font);
        for (const char* s : {"Scan group 1", "Scan group 2", "Scan group 3"})
            m_combo.AddString(s);
        m_combo.SetCurSel(0);
        return 0;
    }

    void OnPaint() override {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(0xF0, 0xF0, 0xF0));

        // Title and aligned text in the dialogs' face.
        dc.SetBkMode(TRANSPARENT);
        CFont* old = dc.SelectObject(&m_title);
        dc.SetTextColor(kNavy);
        dc.TextOut(20, 16, "Platform layer demo", -1);
        dc.SelectObject(&m_font);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.TextOut(20, 60, "Liberation Sans for \"Arial\": 0123456789 +OVER -OVER", -1);
        // With this alignment the point given is the right end of the text on its baseline, so the
        // string ends at x = 380 and grows to the left. The alignment is set back afterwards.
        dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
        dc.TextOut(380, 110, "right, baseline", -1);
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.SelectObject(old);

        // Lines: solid, dotted and wide, and a filled polygon.
        CPen solid(PS_SOLID, 1, RGB(200, 0, 0));
        CPen dotted(PS_DOT, 1, RGB(0, 128, 0));
        CPen wide(PS_SOLID, 4, kNavy);
        CPen* oldPen = dc.SelectObject(&solid);
        // Starts are 8 pixels apart and ends 12, so the lines fan out: the first is level at y =
        // 130, the last runs from 202 to 238.
        for (int i = 0; i < 10; ++i) {
            dc.MoveTo(20, 130 + i * 8);
            dc.LineTo(380, 130 + i * 12);
        }
        dc.SelectObject(&dotted);
        dc.MoveTo(20, 260);
        dc.LineTo(380, 260);
        dc.SelectObject(&wide);
        POINT wave[] = {{20, 300},  {80, 270},  {140, 330}, {200, 280},
                        {260, 320}, {320, 290}, {380, 310}};
        // The count must match the number of points in the array, as must the 5 for the star.
        dc.Polyline(wave, 7);
        CBrush fill(RGB(255, 200, 0));
        CBrush* oldBrush = dc.SelectObject(&fill);
        dc.SelectObject(&solid);
        POINT star[] = {{470, 40}, {490, 100}, {430, 60}, {510, 60}, {450, 100}};
        dc.Polygon(star, 5);
        dc.Ellipse(540, 40, 620, 100);

        // The 50 % halftone in the text and background colours.
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkColor(RGB(0, 0, 0));
        CRect halftone(20, 350, 380, 460);
        dc.FillRect(&halftone, CDC::GetHalftoneBrush());
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);

        // A bitmap through a memory context.
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap* oldBitmap = memory.SelectObject(&m_bitmap);
        dc.BitBlt(420, 130, 200, 140, &memory, 0, 0, SRCCOPY);
        // In Win32 a bitmap can be selected into one context at a time, so m_bitmap is released
        // here for the next repaint.
        memory.SelectObject(oldBitmap);

        // Four pixels outside the bitmap on each side: 420 - 4, 130 - 4, 620 + 4 and 270 + 4.
        CRect focus(416, 126, 624, 274);
        dc.DrawFocusRect(&focus);
    }

    // Closing by timer takes the same path as closing by hand: the window is destroyed, OnDestroy
    // posts the quit message and the loop in main ends.
    void OnTimer(UINT_PTR id) override {
        if (id == kQuitTimer) DestroyWindow();
    }

    void OnDestroy() override { PostQuitMessage(0); }

public:
    DemoWindow() {
        // The size must equal the 200 by 140 area copied in OnPaint. Dividing by 199 and 139, the
        // last column and row, lets red and green run the full range from 0 to 255.
        QImage image(200, 140, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 255 / 199, y * 255 / 139, 160));
        m_bitmap.Attach(kq::CreateBitmapFromImage(image));
    }

private:
    CFont m_font, m_title;
    CBitmap m_bitmap;
    CEdit m_edit;
    CComboBox m_combo;
};

} // namespace

int main(int argc, char** argv) {
    int seconds = 0;
    const char* png = nullptr;
    // Options are read as name and value pairs. The bound i + 1 < argc ensures a value exists, so
    // a lone last argument is ignored, as are unknown pairs.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--png") == 0)
            png = argv[i + 1];
    }
    // Must come before the window is made, since Qt widgets need the application object to exist.
    kq::StartGui();
    DemoWindow window;
    if (!window.CreateEx(0, nullptr, "Layer demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640,
                         480, 0, 0)) {
        std::fprintf(stderr, "layerdemo: the window could not be made\n");
        return 1;
    }
    window.UpdateWindow();
    // Pending messages are handled first so that the controls and the window have drawn before the
    // picture is taken. This branch returns without entering the message loop, so --png takes
    // precedence over --seconds.
    if (png) {
        kq::PumpMessages();
        bool ok = window.GetWidget()->grab().toImage().save(png);
        return ok ? 0 : 1;
    }
    // The timer counts in milliseconds, so 5 seconds become 5000. Text that is not a number gives
    // 0 from atoi and leaves the window open until it is closed.
    if (seconds > 0) window.SetTimer(kQuitTimer, static_cast<UINT>(seconds) * 1000);
    return kq::RunMessageLoop();
}
