/*
 * Draws a sheet's header strip, fills the space right of the last active column, and lets child
 * gadgets inside the strip take part in painting and mouse input. Presses go to the CGPrimitive
 * handling when a child lies under the pointer and to the CGSColumn handling otherwise; releases
 * and drags choose by m_leftCaptured instead.
 */
#include "gadget/GKqSColumn.h"

#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GSheet.h"

GADGET_IMPLEMENT_CLASS(CGKqSColumn, CGSColumn);

CGKqSColumn::CGKqSColumn(CGCore* parent, int id, DWORD state, int height, COLORREF headerColour)
    : CGSColumn(parent, id, state, height), m_headerColour(headerColour) {}

void CGKqSColumn::Draw(CDC* dc) {
    CGSheet* sheet = GetSheet();
    CGSheetScreen* screen = sheet ? sheet->GetSheetScreen() : nullptr;
    // Ends as the last active array in child order; inactive ones are passed over, and it stays
    // null when there is no sheet or screen.
    CGSheetArray* last = nullptr;
    if (screen) {
        int count = screen->GetChildCount();
        for (int i = 0; i < count; ++i) {
            CGCore* c = screen->GetChild(i);
            if (c->IsKindOf(GRECORD(CGSheetArray)) &&
                static_cast<CGSheetArray*>(c)->HasState(GS_ACTIVE))
                last = static_cast<CGSheetArray*>(c);
        }
    }
    if (last) {
        CRect strip, column;
        GetRectInRoot(strip);
        last->GetRectInRoot(column);
        if (column.right < strip.right) {
            // With the column ending at 300 and the strip at 400, this covers 300 to 400.
            CRect rest(column.right, strip.top, strip.right, strip.bottom);
            dc->FillSolidRect(&rest, m_headerColour);
            COLORREF light, dark;
            MakeEdgeColours(m_headerColour, light, dark);
            DrawLine(dc, rest.left, rest.top, rest.right, rest.top, 1, light);
            DrawLine(dc, rest.left, rest.bottom - 1, rest.right, rest.bottom - 1, 1, dark);
            DrawLine(dc, rest.right - 1, rest.top + 3, rest.right - 1, rest.bottom - 3, 1, dark);
        }
    }
    // Runs last, so the base drawing lands on top of the filler.
    CGSColumn::Draw(dc);
}

void CGKqSColumn::OnLButtonDown(UINT flags, int x, int y) {
    if (ChildAtPoint(x, y)) {
        CGPrimitive::OnLButtonDown(flags, x, y);
        return;
    }
    CGSColumn::OnLButtonDown(flags, x, y);
}

void CGKqSColumn::OnLButtonDblClk(UINT flags, int x, int y) {
    if (ChildAtPoint(x, y)) {
        CGPrimitive::OnLButtonDblClk(flags, x, y);
        return;
    }
    CGSColumn::OnLButtonDblClk(flags, x, y);
}

void CGKqSColumn::OnLButtonUp(UINT flags, int x, int y) {
    // Testing the capture rather than the point keeps a release on this route after the pointer
    // has left the child.
    if (m_leftCaptured) {
        CGPrimitive::OnLButtonUp(flags, x, y);
        return;
    }
    CGSColumn::OnLButtonUp(flags, x, y);
}

void CGKqSColumn::OnMouseDrag(UINT flags, int x, int y) {
    if (m_leftCaptured) {
        CGPrimitive::OnMouseDrag(flags, x, y);
        return;
    }
    CGSColumn::OnMouseDrag(flags, x, y);
}

void CGKqSColumn::DrawChildren(CDC* dc) {
    if (!dc) return;
    int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        CGCore* c = GetChild(i);
        if (c->IsKindOf(GRECORD(CGPrimitive))) static_cast<CGPrimitive*>(c)->DrawTree(dc);
    }
}

void CGKqSColumn::DrawReleased(CDC* dc) {
    CGSColumn::DrawReleased(dc);
    // Children are drawn after the base face so that they lie on top of it.
    DrawChildren(dc);
}

void CGKqSColumn::DrawPressed(CDC* dc) {
    CGSColumn::DrawPressed(dc);
    DrawChildren(dc);
}
