// A two-state button drawn from a bitmap strip: the icon square at the
// left, the caption beside it. A click flips it and reports a change.
#pragma once

#include "gadget/GRadioButton.h"

class CGTogIconButton : public CGToggleButton {
    GADGET_DECLARE_CLASS()

public:
    CGTogIconButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                    int checked, COLORREF textColour, int fontHeight, const char* caption,
                    int style, int cellWidth, int cellHeight, UINT imageId, UINT maskId);

    void SetText(const char* text) override { m_face.caption = text ? text : ""; }
    void GetText(CString& text) override { text = m_face.caption; }
    void OnClick() override;
    void DrawRaisedFace(CDC* dc) override { DrawFace(dc, 0); }
    void DrawPressedFace(CDC* dc) override { DrawFace(dc, 1); }
    void DrawDisabledRaisedFace(CDC* dc) override { DrawFace(dc, 2); }
    void DrawDisabledPressedFace(CDC* dc) override { DrawFace(dc, 3); }

    const GIconFace& GetFace() const { return m_face; }

protected:
    void DrawFace(CDC* dc, int k);

    GIconFace m_face;
};
