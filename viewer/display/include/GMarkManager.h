// The mark flags of a graph: a strip along the top of the graph holding one
// flag gadget per mark, each a label box whose notch points at the mark's
// sample on the time axis, with a vertical line through the plot at every
// visible mark. Flags are recycled through the root master's stock; the
// newest flag is the strip's first child, so it is drawn last (on top) and
// hit first.
#pragma once

#include "GGraphScreen.h"
#include "GMarkData.h"

#include "gadget/GGroup.h"

class CGFont;
class CGGraph;
class CGMark;
class CGXAxis;

class CGMarkManager : public CGGroup, public CGPlotLines {
    GADGET_DECLARE_CLASS()

public:
    // Registers itself as the mark strip of a graph parent.
    CGMarkManager(CGCore* graph, int id, DWORD state, int x, int y, int width, int height);
    ~CGMarkManager() override;

    // A flag from the stock or a new one, linked first; null (after the
    // out-of-memory message) when none can be made.
    virtual CGMark* AddMark(int group, LONGLONG dataIndex, const char* text, COLORREF colour);
    virtual CGMark* AddMarkRecord(CGMarkData* record);
    // The manager's records 0 .. count - 1.
    virtual void AddMarkRecords(CGMarkDataManager* records);
    // Every flag back to the stock.
    virtual void ClearMarks();

    // Flags of the group, of every group (negative) or, for a negative
    // filter, all of them are shown (state 3); the others are hidden.
    void SetGroupFilter(int group);
    int GetGroupFilter() const { return m_groupFilter; }
    int GetCount() const { return m_count; }
    CGMark* GetMark(int n) const;

    void DrawMarkLines(CDC* dc, int top, int bottom);
    void PrintMarkLines(CDC* dc, int top, int bottom);
    // CGPlotLines.
    void DrawPlotLines(CDC* dc, const CRect& plot) override {
        DrawMarkLines(dc, plot.top, plot.bottom);
    }
    void PrintPlotLines(CDC* dc, const CRect& plot) override {
        PrintMarkLines(dc, plot.top, plot.bottom);
    }

    void Draw(CDC*) override {}
    void DrawTree(CDC* dc) override;
    void EraseBackground(CDC* dc) override;
    void PrintTree(CDC* dc, CPrintInfo* info) override;
    void ReleaseChildren() override;

    CGGraph* Graph() const;
    CGXAxis* TimeAxis() const;

protected:
    // Visits the visible flags within the index range, the second child
    // first and the first child (the newest) last.
    template <typename Visit> void ForEachShown(bool print, Visit visit);

    int m_count = 0;
    int m_groupFilter = -1;
};

class CGMark : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGMark(CGCore* parent, int id, DWORD state, int group, LONGLONG dataIndex, int fontHeight,
           const char* text, COLORREF colour);

    // The point the notch touches, in root: x on the mark's sample, y the
    // strip's bottom row; false when the sample lies off the time axis.
    bool Anchor(CPoint& anchor);
    bool PrintAnchor(CPoint& anchor);

    void Draw(CDC* dc) override;
    BOOL HitTest(int x, int y, DWORD mask) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void GetVisibleRect(CRect& rect) override;
    void GetPrintVisibleRect(CRect& rect) override;
    void SetForegroundColour(COLORREF colour) override { m_colour = colour; }
    COLORREF GetForegroundColour() override { return m_colour; }
    int SetFontHeight(int height) override;
    void SetText(const char* text) override { m_text = text ? text : ""; }
    void GetText(CString& text) override { text = m_text; }
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void ArrangePrintChildren(int scale) override;
    // The colour halved when printing in colour, else black.
    COLORREF GetPrintForegroundColour() override;

    // The program-wide flag a double click on a flag sets; the graph window
    // reads and clears it.
    static bool MarkDoubleClicked();
    static void SetMarkDoubleClicked(bool on);

    int m_group;
    LONGLONG m_dataIndex;
    CString m_text;
    COLORREF m_colour;
    int m_fontHeight = 14;
    CGFont* m_font = nullptr;
    CGFont* m_printFont = nullptr;

protected:
    CGMarkManager* Strip() const;
};
