// The unit list's own gadgets: CGOneSelectSLine, the row-number strip in
// which the mouse selects one row at most; CGSPushIconButtons, a column with
// a push button showing a picture in every row (the Check column); and
// CGPullLeftButton, the narrow tab that slides the settings panel out to the
// right and back in.
#pragma once

#include "gadget/GPullButton.h"
#include "gadget/GSLabels.h"
#include "gadget/GSheetStrips.h"

class CGBitmap;

class CGOneSelectSLine : public CGSLine {
    GADGET_DECLARE_CLASS()

public:
    // The first eleven arguments go to CGSLine; the three further values are
    // kept for the list's builder and the two pictures are not used.
    CGOneSelectSLine(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                     int frameWidth, int fontHeight, const char* title, int alignment,
                     int firstNumber, const char* format, int valueA, int valueB, int valueC,
                     UINT pictureA, UINT pictureB);
    ~CGOneSelectSLine() override;

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    // A press selects the row under it alone (CGSLine); release and drag
    // never extend the selection.
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;

    int m_values[3];
};

class CGSPushIconButtons : public CGSLabels {
    GADGET_DECLARE_CLASS()

public:
    CGSPushIconButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                       int frameWidth, int valueA, int styleValue, int fontHeight, UINT titleId,
                       int valueB, int pictureWidth, int pictureHeight, UINT pictureId,
                       UINT secondPictureId);
    ~CGSPushIconButtons() override;

    void Draw(CDC* dc) override;
    // The normal face of a row inside the rows while the column is shown.
    void DrawRow(CDC* dc, int row) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    // Fires GEV_CLICKED.
    void OnClick() override;

    virtual void DrawRowNormal(CDC* dc, int row);
    // The picture one pixel down and right, over what the cell shows.
    virtual void DrawRowPressed(CDC* dc, int row);

    // Whether a check button is held down; one flag for every such column.
    static BOOL IsPressed();

    int m_valueA;
    int m_styleValue;
    int m_valueB;
    int m_pictureWidth;
    int m_pictureHeight;
    CGBitmap* m_picture = nullptr;
    CGBitmap* m_secondPicture = nullptr;

private:
    void DrawPicture(CDC* dc, int row, int offset);
    // Draws the row's face into the back buffer and copies it to the window.
    void ShowRowFace(int row, bool pressed);
};

class CGPullLeftButton : public CGPullTabButton {
    GADGET_DECLARE_CLASS()

public:
    // Slides the panel out to the right (or in from the right).
    CGPullLeftButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     CGPrimitive* panel);
    ~CGPullLeftButton() override;

protected:
    void DrawTab(CDC* dc, COLORREF tab, COLORREF arrow) override;
    void OpenFrames(CDC* window, CDC* back, const CRect& parent, const CRect& button,
                    int step) override;
    void ShutFrames(CDC* window, CDC* back, const CRect& parent, const CRect& button, int step,
                    COLORREF fill) override;
};
