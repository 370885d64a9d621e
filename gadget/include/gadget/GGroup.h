// Containers: CGGroup holds other gadgets and draws an optional background
// and 3-D frame; CGRowColumn places its visible children in one of six
// packing modes with a spacing and four margins.
#pragma once

#include "gadget/GPrimitive.h"

// Frame word: bits 0-15 the depth, bit 16 a double frame.
#define GFRAME_DOUBLE 0x10000

class CGGroup : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGGroup(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, DWORD frame,
            int backgroundFlag, COLORREF backgroundColour);

    void Draw(CDC* dc) override;
    void SetBackgroundColour(COLORREF colour) override { m_backgroundColour = colour; }
    int SetBackgroundFlag(int flag) override;
    COLORREF GetBackgroundColour() override;
    int SetFontHeight(int height) override;
    void SetInheritedValue(int value) override;
    void SetIntRange(int low, int high) override;
    void SetDoubleRange(double low, double high) override;
    virtual int GetPageCount(CDC* dc) { return 1; }

    DWORD GetFrame() const { return m_frame; }
    void SetFrame(DWORD frame) { m_frame = frame; }
    int GetBackgroundFlag() const { return m_backgroundFlag; }
    COLORREF GetOwnBackgroundColour() const { return m_backgroundColour; }

protected:
    DWORD m_frame;
    int m_backgroundFlag;
    COLORREF m_backgroundColour;
};

// Pack flags of the one-row and one-column modes.
#define GPACK_STRETCH_LAST 1
#define GPACK_EQUAL 2

class CGRowColumn : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    CGRowColumn(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                DWORD frame, int backgroundFlag, COLORREF backgroundColour, int mode,
                int packFlags);

    void SetSpacing(int spacing, int left, int top, int right, int bottom);
    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;

    int m_mode;
    int m_columns = -1;
    int m_rows = -1;
    int m_spacing = 0;
    int m_topMargin, m_bottomMargin, m_leftMargin, m_rightMargin;
    int m_packFlags;

private:
    void Place(bool print, int k);
};
