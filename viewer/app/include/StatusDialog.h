// "Status": the small modeless window (template 164) with a text and a
// progress bar shown while the viewer reads or computes for a long time.
// Everything is drawn through the device context it holds while shown, and
// each change reaches the screen at once: the work it reports on runs
// without a message loop.
#pragma once

#include "StatusDisplay.h"

#include "platform/Dialog.h"

class CStatusDialog : public CDialog, public CStatusDisplay {
public:
    explicit CStatusDialog(CWnd* parent = nullptr);
    ~CStatusDialog() override;

    void Show(const char* text) override;
    void SetText(const char* text);
    void DrawFrame();
    // percent is held to 0..100.
    void SetProgress(int percent) override;
    void Close() override;

    const RECT& GetProgressRect() const { return m_progress; }
    POINT GetTextAnchor() const { return m_anchor; }

private:
    void DrawText();
    void ClearTextBand();
    void Flush();

    CWnd* m_parentWindow;
    CDC* m_dc = nullptr;
    POINT m_anchor{0, 0};
    CFont* m_font = nullptr;
    RECT m_progress{0, 0, 0, 0};
    CString m_text;
};
