// gadgetdemo: one window whose client area is a gadget root: a framed panel
// of labels laid out in a column, a row of coloured boxes, and a text field
// that opens the root's text editor (opened at start so that it shows).
#include "Gadget.h"

#include "platform/Loop.h"
#include "platform/Messages.h"
#include "platform/WindowDC.h"

#include <cstring>

namespace {

// A line of text in a rectangle, optionally on a filled plate.
class DemoText : public CGPrimitive {
public:
    DemoText(CGCore* parent, int id, int w, int h, const char* text, int align = GA_LEFT,
             COLORREF colour = 0x02FFFFFF)
        : CGPrimitive(parent, id, GS_ACTIVE, 0, 0, w, h), m_text(text), m_align(align),
          m_colour(colour) {}
    void Draw(CDC* dc) override {
        CRect r;
        GetRectInRoot(r);
        DrawTextInsetInRect(dc, r, 4, m_align, m_colour,
                            CGFont::GetFontHandle(GetFontBySize(14, 0, 0)), m_text);
    }
    void SetText(const char* text) override { m_text = text; }
    void GetText(CString& text) override { text = m_text; }

protected:
    CString m_text;
    int m_align;
    COLORREF m_colour;
};

// A sunken white field; a click opens the root's text editor over it.
class DemoField : public DemoText {
public:
    DemoField(CGCore* parent, int id, int w, int h, const char* text)
        : DemoText(parent, id, w, h, text, GA_LEFT, 0) {}
    void Draw(CDC* dc) override {
        CRect r;
        GetRectInRoot(r);
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 2, 0xFFFFFF, 0x808080, 0xFFFFFF);
        DemoText::Draw(dc);
    }
    int GetFrameWidth() override { return 2; }
    CGFont* GetFont(int) override { return GetFontBySize(14, 0, 0); }
    void OnLButtonDown(UINT, int, int) override { BeginEdit(); }
};

// A coloured box with a 3-D edge.
class DemoBox : public CGPrimitive {
public:
    DemoBox(CGCore* parent, int id, COLORREF colour)
        : CGPrimitive(parent, id, GS_ACTIVE, 0, 0, 40, 40), m_colour(colour) {}
    void Draw(CDC* dc) override {
        CRect r;
        GetRectInRoot(r);
        DrawMarkerBox(dc, r.left, r.top, r.right, r.bottom, m_colour, 1);
    }

private:
    COLORREF m_colour;
};

class DemoWindow : public CWnd {
public:
    CGRoot* root = nullptr;
    CGPrimitive* field = nullptr;

protected:
    void OnPaint() override { root->OnPaint(); }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override {
        if (root) root->OnSize(type, cx, cy);
        Invalidate(FALSE);
    }
    void OnLButtonDown(UINT f, CPoint p) override { root->OnLButtonDown(f, p.x, p.y); }
    void OnLButtonUp(UINT f, CPoint p) override { root->OnLButtonUp(f, p.x, p.y); }
    void OnMouseMove(UINT f, CPoint p) override { root->OnMouseDrag(f, p.x, p.y); }
    void OnKeyDown(UINT k, UINT r, UINT f) override { root->OnKeyDown(k, r, f); }
    void OnTimer(UINT_PTR id) override {
        if (id == 10) {
            KillTimer(10);
            field->BeginEdit();
            return;
        }
        root->OnTimer(id);
    }
    void OnCaptureChanged(CWnd* other) override {
        if (other != this) root->OnCaptureLost();
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_GADGET_EDIT_END) {
            root->FinishEdit(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    void OnDestroy() override { PostQuitMessage(0); }
};

void Arrange(CGPrimitive* g, int, void*) {
    // The panel fills the root but for a margin.
    CGPrimitive* panel = static_cast<CGPrimitive*>(g->GetFirstChild());
    panel->SetPositionAndSize(12, 12, g->GetWidth() - 24, g->GetHeight() - 24);
}

} // namespace

int main(int argc, char** argv) {
    bool edit = !(argc > 1 && std::strcmp(argv[1], "--no-edit") == 0);
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();

    DemoWindow window;
    window.CreateEx(0, nullptr, "Gadget demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 330,
                    0, 0);
    auto* root = new CGRoot(&master, 1, GS_ACTIVE, 1, 0x025E5E5E, &window, TRUE);
    root->AddCallback(GEV_ARRANGE, Arrange, 0, nullptr);

    auto* panel =
        new CGRowColumn(root, 2, GS_ACTIVE, 0, 0, 0, 0, GFRAME_DOUBLE | 4, 1, 0x02707A8A, 5, 0);
    panel->SetSpacing(6, 12, 12, 12, 12);
    new DemoText(panel, 3, 0, 24, "Gadget framework", GA_CENTRE, 0x02FFFFFF);
    new DemoText(panel, 4, 0, 22, "Left-aligned label", GA_LEFT, 0x0200FFFF);
    new DemoText(panel, 5, 0, 22, "Right-aligned label", GA_RIGHT, 0x0280FF80);
    auto* row = new CGRowColumn(panel, 6, GS_ACTIVE, 0, 0, 0, 52, 2, 1, 0x02404858, 3, 0);
    row->SetSpacing(8, 6, 6, 6, 6);
    for (COLORREF c : {0x020000C0u, 0x0200A000u, 0x02C08000u, 0x0200A0C0u})
        new DemoBox(row, 7, c);
    new DemoText(panel, 8, 0, 22, "Click the field to edit:", GA_LEFT, 0x02FFFFFF);
    auto* field = new DemoField(panel, 9, 0, 28, "Edit me");

    window.root = root;
    window.field = field;
    window.Invalidate(FALSE);
    if (edit) window.SetTimer(10, 300);
    int code = kq::RunMessageLoop();
    delete root;
    return code;
}
