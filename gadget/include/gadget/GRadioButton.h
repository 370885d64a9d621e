// Radio groups: a row-column box whose value is the index of its selected
// child (counting every child, radio button or not; -1 none), and the
// radio buttons in it, which check themselves from the box and select
// through it when clicked. CGRadioIconButton draws its faces from a
// bitmap strip with an optional caption.
#pragma once

#include "gadget/GGroup.h"
#include "gadget/GToggleButton.h"

class CGBitmap;
class CGFont;

class CGRadioBox : public CGRowColumn {
    GADGET_DECLARE_CLASS()

public:
    CGRadioBox(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               DWORD frame, int backgroundFlag, COLORREF backgroundColour, int mode, int packFlags,
               int selected);

    // Stores the selection and marks the children: every child 0, the child
    // at that index 1. No drawing, no event.
    void SetIntValue(int index) override;
    int GetIntValue(int& index) override;

protected:
    int m_selected;
};

class CGRadioButton : public CGToggleButton {
    GADGET_DECLARE_CLASS()

public:
    // Starts unchecked, then checked when a radio-box parent has selected
    // this button's index.
    CGRadioButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                  int frameStyle);

    // Selects through the box; event 1 on the box only when the selection
    // changed.
    void OnClick() override;
};

// The picture and caption of the icon buttons. The style's low four bits
// give the number of cells in the strip: normal, checked, inactive,
// inactive checked; a face asks for cell k and gets the strip's last cell
// when the strip is shorter.
struct GIconFace {
    COLORREF textColour = 0;
    CGFont* font = nullptr;
    CString caption;
    int style = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    CGBitmap* image = nullptr;
    CGBitmap* mask = nullptr;

    GIconFace(COLORREF textColour, int fontHeight, const char* caption, int style, int cellWidth,
              int cellHeight, UINT imageId, UINT maskId);
    // The cell shown for face k, or -1 when the strip has no cells.
    int CellFor(int k) const;
    // The cell centred in the rectangle (masked when there is a mask).
    void DrawCell(CDC* dc, const CRect& rect, int k) const;
    // Left-aligned and vertically centred; engraved on the background when
    // the button is inactive; nothing for an empty caption.
    void DrawCaption(CDC* dc, int left, int top, int right, int bottom, BOOL active,
                     COLORREF background) const;
};

class CGRadioIconButton : public CGRadioButton {
    GADGET_DECLARE_CLASS()

public:
    CGRadioIconButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                      COLORREF textColour, int fontHeight, const char* caption, int style,
                      int cellWidth, int cellHeight, UINT imageId, UINT maskId);

    // The parent's colour under a drawn parent, else black.
    COLORREF GetBackgroundColour() override;
    void SetText(const char* text) override { m_face.caption = text ? text : ""; }
    void GetText(CString& text) override { text = m_face.caption; }
    void DrawRaisedFace(CDC* dc) override { DrawFace(dc, 0); }
    void DrawPressedFace(CDC* dc) override { DrawFace(dc, 1); }
    void DrawDisabledRaisedFace(CDC* dc) override { DrawFace(dc, 2); }
    void DrawDisabledPressedFace(CDC* dc) override { DrawFace(dc, 3); }
    virtual void DrawCaption(CDC* dc, int left, int top, int right, int bottom);

    const GIconFace& GetFace() const { return m_face; }

protected:
    void DrawFace(CDC* dc, int k);

    GIconFace m_face;
};
