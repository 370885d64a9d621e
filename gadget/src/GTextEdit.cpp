/*
 * Shows a text value in a sunken field and passes editing from field to field by integer focus
 * tokens. Each field takes a token on construction and gives it back on destruction, so the table
 * keeps no pointer to a destroyed field. A click starts editing; when it ends with Tab or
 * Shift+Tab, Update gets the neighbour's token and starts editing there. The second class adds a
 * stored string cut to a byte limit.
 */
#include "gadget/GTextEdit.h"

#include "gadget/GHelpers.h"
#include "gadget/GLabel.h"
#include "gadget/GRootMaster.h"

#include <unordered_map>

GADGET_IMPLEMENT_CLASS(CGTextEdit, CGPrimitive);
GADGET_IMPLEMENT_CLASS(CGText, CGTextEdit);

// ---- Focus tokens ----------------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so a gadget constructed during static
// initialisation elsewhere still finds a ready table.
std::unordered_map<int, CGPrimitive*>& FocusTable() {
    static std::unordered_map<int, CGPrimitive*> table;
    return table;
}
int g_nextFocusToken = 1;
} // namespace

// Returns 0 for null; tokens handed out are positive, which leaves 0 free to mean no gadget.
int RegisterFocusGadget(CGPrimitive* gadget) {
    if (!gadget) return 0;
    // Tokens are never reused while a gadget holds one; skip 0 on wrap.
    while (g_nextFocusToken <= 0 || FocusTable().count(g_nextFocusToken))
        g_nextFocusToken = g_nextFocusToken <= 0 ? 1 : g_nextFocusToken + 1;
    int token = g_nextFocusToken++;
    FocusTable()[token] = gadget;
    return token;
}

void UnregisterFocusGadget(int token) {
    // Erasing an unknown token, 0 included, does nothing.
    FocusTable().erase(token);
}

CGPrimitive* FocusGadgetOf(int token) {
    auto it = FocusTable().find(token);
    return it == FocusTable().end() ? nullptr : it->second;
}

// ---- CGTextEdit ------------------------------------------------------------------------------

CGTextEdit::CGTextEdit(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int frameDepth, COLORREF textColour, COLORREF backgroundColour,
                       int alignment, int fontHeight)
    : CGPrimitive(parent, id, state, x, y, width, height), m_alignment(alignment),
      m_textColour(textColour), m_backgroundColour(backgroundColour), m_frameDepth(frameDepth) {
    Get3DColours(backgroundColour, m_light, m_shadow);
    m_focusToken = RegisterFocusGadget(this);
    m_fontHeightSetting = fontHeight;
    // A height of 0 or less asks for a fitted font. The qualified call suits construction, where
    // virtual calls do not reach derived classes.
    if (fontHeight <= 0)
        CGTextEdit::FitFont();
    else
        m_font = GetFontBySize(fontHeight, 0, 0);
}

CGTextEdit::~CGTextEdit() {
    UnregisterFocusGadget(m_focusToken);
}

void CGTextEdit::FitFont() {
    CString text;
    GetValueText(text);
    m_font = GetFontBySize(FittedFontHeight(text.GetLength(), GetWidth(), GetHeight()), 0, 0);
}

// Returns 1 when the setting changed and 0 when it did not; repeating a fitted setting therefore
// does not refit the font to newer text.
int CGTextEdit::SetFontHeight(int height) {
    if (height == m_fontHeightSetting) return 0;
    m_fontHeightSetting = height;
    if (height <= 0)
        FitFont();
    else
        m_font = GetFontBySize(height, 0, 0);
    return 1;
}

void CGTextEdit::Draw(CDC* dc) {
    CString text;
    GetValueText(text);
    CRect r;
    GetRectInRoot(r);
    // Sunken: the background's shadow lights the top and left edges.
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, m_frameDepth, m_backgroundColour,
                      m_shadow, m_light);
    // Masks the local copy only, so the gadget's value is unchanged.
    if (HasState(GS_PASSWORD)) {
        CString mask;
        MakePasswordMask(text, mask);
        text = mask;
    }
    // With a frame depth of 2 the text keeps 5 pixels from each edge.
    r.DeflateRect(m_frameDepth + 3, m_frameDepth + 3);
    COLORREF colour = HasEffectiveState(GS_ACTIVE) ? m_textColour : m_inactiveTextColour;
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, m_alignment, colour,
                   CGFont::GetFontHandle(m_font), text);
}

BOOL CGTextEdit::CanFocus() {
    return HasState(GS_ACTIVE);
}

int CGTextEdit::FocusFirst() {
    return CanFocus() ? m_focusToken : 0;
}

int CGTextEdit::FocusLast() {
    return CanFocus() ? m_focusToken : 0;
}

void CGTextEdit::OnLButtonUp(UINT, int x, int y) {
    if (HitTest(x, y, GS_VISIBLE)) BeginEdit();
}

// A token with no gadget behind it, such as 0, ends the chain without starting another edit.
void CGTextEdit::PassEditingTo(int token) {
    CGPrimitive* next = FocusGadgetOf(token);
    if (!next) return;
    next->TakeFocus(m_focusToken);
    next->BeginEdit();
}

void CGTextEdit::Update(int endCode) {
    CGPrimitive::Update(endCode);
    if (endCode == GEE_TAB)
        PassEditingTo(FocusNext());
    else if (endCode == GEE_SHIFT_TAB)
        PassEditingTo(FocusPrevious());
}

// ---- CGText ----------------------------------------------------------------------------------

CGText::CGText(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               int frameDepth, COLORREF textColour, COLORREF backgroundColour, int alignment,
               int fontHeight, const char* text, int maxBytes)
    : CGTextEdit(parent, id, state, x, y, width, height, frameDepth, textColour, backgroundColour,
                 alignment, fontHeight),
      m_maxBytes(maxBytes) {
    CGText::SetValueText(text);
    // The base fitted before the text was known.
    if (m_fontHeightSetting <= 0) CGTextEdit::FitFont();
}

// Null becomes an empty text. The font is not refitted here; the constructor does that itself.
void CGText::SetValueText(const char* text) {
    m_text = text ? text : "";
    TruncateMbcsText(m_maxBytes, m_text);
}
