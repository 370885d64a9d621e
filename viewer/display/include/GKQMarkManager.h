// The Graph window's mark strip and flags: the data document's marks placed
// on the pane's samples, each flag in one of four shapes with its text and,
// when asked, its time. Ctrl+click brings a flag (and its mark) to the
// front, Shift+click sends it to the back, a double click edits the mark.
#pragma once

#include "GMarkManager.h"

class CGDocument;
class CGKQDocument;
class CGKQMarkData;

// The marker shapes of the flags word's low four bits.
enum GMarkShape : int { GMS_LEFT = 1, GMS_RIGHT = 2, GMS_CENTER = 3, GMS_FLAG = 4 };

class CGKQMarkManager : public CGMarkManager {
    GADGET_DECLARE_CLASS()

public:
    CGKQMarkManager(CGCore* graph, int id, DWORD state, int x, int y, int width, int height);

    // The strip is as high as its tallest flag needs.
    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;

    // One mark on the pane's samples: t - base over the clock ratio gives
    // milliseconds from the first sample; nothing when the mark lies outside
    // the samples. The flag or null.
    virtual CGMark* AddMark(CGKQMarkData* record, LONG startS, LONG startMs, LONG endS, LONG endMs,
                            LONGLONG base, LONGLONG interval, double ratio, LONGLONG count);
    // Every mark of the document, in list order, for pane record P.
    virtual void RebuildFromDocument(CGKQDocument* document, const LONG* record);
    using CGMarkManager::AddMark;

    // Every flag's help text again (after a display-format change).
    void UpdateMarkTexts();
    DWORD GetDisplayFormat() const;
    double GetPaneStartSeconds() const { return m_startS + m_startMs * 0.001; }
    LONGLONG GetPaneInterval() const { return m_interval; }
    CGKQDocument* GetDocument() const { return m_document; }

    // Line heights of the flags' fonts: 14 and 12 in the Japanese build.
    static int FlagFontHeight();

protected:
    CGKQDocument* m_document = nullptr;
    LONG m_startS = 0;
    LONG m_startMs = 0;
    LONGLONG m_interval = 0;
};

class CGKQMark : public CGMark {
    GADGET_DECLARE_CLASS()

public:
    CGKQMark(CGCore* parent, int id, DWORD state, int group, int fontHeight);

    void Draw(CDC* dc) override;
    BOOL HitTest(int x, int y, DWORD mask) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    COLORREF GetPrintBackgroundColour() override { return 0x02FFFFFF; }

    int GetShape() const { return m_flags & 0x0F; }
    // The flag's time in the document's display format; empty unless the
    // flags ask for it.
    void GetTimeText(CString& out) const;
    // The time text, then "[text]", as status and tooltip text.
    void RefreshHelpText();
    // Lines of text the flag needs: 0.6 for a pennant or a time line, 1 for
    // the mark text.
    double GetLineFactor() const;
    // The flag's text lines: the mark text (at most 31 bytes) and the time.
    void GetLines(CString& text, CString& time) const;

    LONG m_timeSeconds = 0;
    LONG m_timeMs = 0;
    int m_flags = 0;
    CGFont* m_smallFont = nullptr;
    CGFont* m_printSmallFont = nullptr;

protected:
    CGKQMarkManager* KQStrip() const;
    // Width and height of the text lines in the two fonts.
    CSize MeasureLines(CDC* dc, CGFont* font, CGFont* small) const;
    // The outline and the text lines at anchor (x, y) in size (w, h); d the
    // notch offset, the first line's bottom textLift above the anchor.
    void DrawShape(CDC* dc, int x, int y, int w, int h, int d, int textLift, COLORREF fill,
                   COLORREF pen, COLORREF textColour, CGFont* font, CGFont* small);
    // Moves this flag and its document mark to the front or the back.
    void Reorder(bool front);
    void Edit();
};
