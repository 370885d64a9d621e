/*
 * Draws framed dialogs inside the program's root window and keeps the root informed of which one
 * is open. Show sets the state, registers or removes the dialog at the nearest CGDialogRoot above
 * it, and repaints. The message and progress boxes build their children in CreateContents and
 * later find them by class instead of keeping pointers, so texts and percentages set before that
 * call are dropped.
 */
#include "calgadget/GDialog.h"

#include "calgadget/GDialogRoot.h"
#include "calgadget/GLabelEx.h"
#include "calgadget/GProgressBar.h"

#include "gadget/GHelpers.h"

#include "platform/Flavour.h"

GADGET_IMPLEMENT_CLASS(CGDialog, CGGroup);
GADGET_IMPLEMENT_CLASS(CGMessageBox, CGDialog);
GADGET_IMPLEMENT_CLASS(CGProgressBox, CGMessageBox);

namespace {
const COLORREF kDialogFrame = 0x02000000;
const COLORREF kBevelOuterLight = 0x02FFFFFF;
const COLORREF kBevelOuterDark = 0x02404040;
const COLORREF kBevelInnerLight = 0x02E0E0E0;
const COLORREF kBevelInnerDark = 0x02808080;
const COLORREF kInnerRing = 0x02A0A0A0;
const COLORREF kBoxText = 0x02000000;
const int kBoxLineHeight = 18;

CGDialogRoot* DialogRootOf(CGCore* node) {
    return static_cast<CGDialogRoot*>(node->FindAncestorOfKind(GRECORD(CGDialogRoot)));
}
} // namespace

CGDialog::CGDialog(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                   int frameWidth, int backgroundFlag, COLORREF backgroundColour)
    : CGGroup(parent, id, state, x, y, width, height, static_cast<DWORD>(frameWidth),
              backgroundFlag, backgroundColour) {}

CGDialog::~CGDialog() {
    // A root must never keep a dialog that is gone as its open one.
    CGDialogRoot* root = GetParent() ? DialogRootOf(this) : nullptr;
    if (root && root->GetOpenDialog() == this) root->SetOpenDialog(nullptr);
}

void CGDialog::Draw(CDC* dc) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    // The frame width is the low 16 bits of m_frame. The rings inside it take 2, 2 and 1 pixels,
    // so a frame of 1 uses 6 pixels on each side.
    int frame = static_cast<int>(m_frame & 0xFFFF);
    if (m_backgroundFlag == 1)
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, frame, m_backgroundColour,
                          kDialogFrame, kDialogFrame);
    else
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, frame, kDialogFrame, kDialogFrame);
    r.DeflateRect(frame, frame);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 2, kBevelOuterLight, kBevelOuterDark);
    r.DeflateRect(2, 2);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 2, kBevelInnerLight, kBevelInnerDark);
    r.DeflateRect(2, 2);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, kInnerRing, kInnerRing);
}

// Each parent is arranged before its children, since they may depend on the size it gives them.
// Children that are not primitives are skipped.
void CGDialog::ArrangeTree() {
    ArrangeChildren();
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* child = dynamic_cast<CGPrimitive*>(GetChild(i))) child->ArrangeTree();
}

void CGDialog::Show(BOOL show) {
    CGDialogRoot* root = DialogRootOf(this);
    if (show) {
        SetState(GS_ACTIVE);
        if (root) root->SetOpenDialog(this);
        Refresh();
        return;
    }
    // The state is cleared before the root repaints, so that the dialog is no longer active when
    // the area under it is drawn.
    SetState(0);
    if (CGRoot* drawn = GetRoot()) drawn->Refresh();
    // Only this dialog's own registration goes: a dialog shown since stays
    // the one that takes the input.
    if (root && root->GetOpenDialog() == this) root->SetOpenDialog(nullptr);
}

void CGDialog::CenterInParent() {
    CGPrimitive* parent = PrimitiveParent(this);
    if (!parent) return;
    // The position is relative to the parent: a 200 by 100 dialog in a 400 by 300 parent goes to
    // (100, 100). A dialog larger than its parent gets negative coordinates.
    MoveTo((parent->GetWidth() - GetWidth()) / 2, (parent->GetHeight() - GetHeight()) / 2);
}

// ---- CGMessageBox ---------------------------------------------------------------------------

void CGMessageBox::CreateContents() {
    new CGLabelEx(this, 0, GS_ACTIVE, 20, 20, GetWidth() - 40, GetHeight() - 50, 0,
                  m_backgroundColour, GA_CENTRE, kBoxText, kq::IsJapaneseBuild() ? 12 : 14, 0, "",
                  0, kDialogFrame, kBoxLineHeight);
    ArrangeTree();
}

// Repeats the geometry of CreateContents and must be kept in step with it. A 300 by 120 box gives
// a label of 260 by 70 at (20, 20).
void CGMessageBox::ArrangeChildren() {
    if (auto* label = static_cast<CGPrimitive*>(FindChildOfKind(GRECORD(CGLabelEx))))
        label->SetPositionAndSize(20, 20, GetWidth() - 40, GetHeight() - 50);
}

void CGMessageBox::SetText(const char* text) {
    if (auto* label = static_cast<CGPrimitive*>(FindChildOfKind(GRECORD(CGLabelEx))))
        label->SetText(text);
}

void CGMessageBox::SetTextFromResource(UINT stringId) {
    if (auto* label = static_cast<CGPrimitive*>(FindChildOfKind(GRECORD(CGLabelEx))))
        label->SetTextFromResource(stringId);
}

// ---- CGProgressBox --------------------------------------------------------------------------

void CGProgressBox::CreateContents() {
    new CGLabelEx(this, 0, GS_ACTIVE, 20, 20, GetWidth() - 40, GetHeight() - 55, 0,
                  m_backgroundColour, GA_CENTRE, kBoxText, kq::IsJapaneseBuild() ? 12 : 14, 0, "",
                  0, kDialogFrame, kBoxLineHeight);
    new CGProgressBar(this, 1, GS_ACTIVE, 20, GetHeight() - 30, GetWidth() - 40, 10, 0);
    ArrangeTree();
}

// The label is 5 pixels shorter than in a message box to make room for the bar: at a height of 120
// it ends at 85, and the bar runs from 90 to 100.
void CGProgressBox::ArrangeChildren() {
    if (auto* label = static_cast<CGPrimitive*>(FindChildOfKind(GRECORD(CGLabelEx))))
        label->SetPositionAndSize(20, 20, GetWidth() - 40, GetHeight() - 55);
    if (auto* bar = static_cast<CGPrimitive*>(FindChildOfKind(GRECORD(CGProgressBar))))
        bar->SetPositionAndSize(20, GetHeight() - 30, GetWidth() - 40, 10);
}

void CGProgressBox::SetIntValue(int percent) {
    if (auto* bar = static_cast<CGPrimitive*>(FindChildOfKind(GRECORD(CGProgressBar))))
        bar->SetIntValue(percent);
}
