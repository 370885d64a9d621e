// Product-styled columns of the display-settings sheet: each keeps its
// base's data, events and editing and draws flat cells in the selected or
// unselected row background, red text on selected rows and grey text on
// inactive ones, and flat title cells in its header colour.
#pragma once

#include "gadget/GSKeyGadget.h"
#include "gadget/GSLabels.h"
#include "gadget/GSToggleButtons.h"
#include "gadget/GSValues.h"

// The colours of a value column's title and of its cells on selected and
// unselected rows.
struct GKqCellColours {
    COLORREF m_headerColour;
    COLORREF m_selectedBackground;
    COLORREF m_unselectedBackground;
};

// A label of a fixed list per row with a cycle marker at the right.
class CGKqSCyclicLabels : public CGSCyclicLabels {
    GADGET_DECLARE_CLASS()

public:
    CGKqSCyclicLabels(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                      int frameWidth, int fontHeight, const char* title, int labelCount,
                      const UINT* labelIds, COLORREF markerColour, COLORREF selectedBackground,
                      COLORREF unselectedBackground);

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed, CGFont* font,
                       const char* text) override;
    void DrawRowReleased(CDC* dc, int row) override;
    void DrawRowPressed(CDC* dc, int row) override;

    COLORREF m_markerColour;
    COLORREF m_selectedBackground;
    COLORREF m_unselectedBackground;

private:
    // The marker and the label of index `label` (-1: none) laid out in cell.
    void DrawContent(CDC* dc, const CRect& cell, DWORD state, bool selected, int label);
    int ShownLabel(int row);
};

class CGKqSIntValues : public CGSIntValues, public GKqCellColours {
    GADGET_DECLARE_CLASS()

public:
    CGKqSIntValues(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                   int fontHeight, const char* title, int minimum, int maximum,
                   const int* initialValues, COLORREF headerColour, COLORREF selectedBackground,
                   COLORREF unselectedBackground);

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed, CGFont* font,
                       const char* text) override;
};

class CGKqSValuesEx : public CGSValuesEx, public GKqCellColours {
    GADGET_DECLARE_CLASS()

public:
    CGKqSValuesEx(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                  int fontHeight, const char* title, double lower, double upper,
                  const double* initialValues, const int* initialDecimals, COLORREF headerColour,
                  COLORREF selectedBackground, COLORREF unselectedBackground);

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed, CGFont* font,
                       const char* text) override;
};

class CGKqSTogIconButtons : public CGSTogIconButtons, public GKqCellColours {
    GADGET_DECLARE_CLASS()

public:
    CGKqSTogIconButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                        int frameWidth, int fontHeight, const char* title, int faceCount,
                        int faceWidth, int faceHeight, UINT faceBitmapId, UINT maskBitmapId,
                        COLORREF headerColour, COLORREF selectedBackground,
                        COLORREF unselectedBackground);

    // Nothing is drawn while the column lies outside its parent's visible
    // part.
    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed, CGFont* font,
                       const char* text) override;

protected:
    void DrawCell(CDC* dc, int row) override;

private:
    bool MeetsParentView();
};
