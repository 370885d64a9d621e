// Contexts on window surfaces and the begin/end of painting.
#include "GdiInternal.h"
#include "WindowInternal.h"

#include "platform/WindowDC.h"

#include <map>

namespace {
// Callers test the result for null before using it.
kq::WindowState* StateOf(HWND hwnd) {
    return kq::WindowState::Of(kq::LookupWindow(hwnd));
}

// Contexts handed out by GetDC / BeginPaint, by handle.
std::map<HDC, CDC*>& LooseContexts() {
    static std::map<HDC, CDC*> contexts;
    return contexts;
}

RECT BoundsOf(const QRegion& region) {
    QRect b = region.boundingRect();
    return RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

// Fills the paint record, erases through WM_ERASEBKGND when the window asked
// for it, and validates the window.
void StartPaint(CWnd* wnd, CDC& dc, PAINTSTRUCT& ps) {
    kq::WindowState* st = kq::WindowState::Of(wnd);
    ps = PAINTSTRUCT{};
    ps.hdc = dc.m_hDC;
    ps.rcPaint = BoundsOf(st->updateRegion);
    // The area and the erase flag are saved and cleared before the message goes out, so whatever
    // the handler invalidates stays pending for the next paint.
    bool erase = st->erasePending;
    ++st->paintStarts;
    st->updateRegion = QRegion();
    st->erasePending = false;
    if (ps.rcPaint.right > ps.rcPaint.left) {
        dc.IntersectClipRect(&ps.rcPaint);
        // fErase ends up true when the handler returns zero, telling the painter that the
        // background is still to be erased.
        if (erase) ps.fErase = !wnd->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC));
    }
}

void FinishPaint(CWnd* wnd, const PAINTSTRUCT& ps) {
    kq::WindowState* st = kq::WindowState::Of(wnd);
    if (!st || !st->widget) return;
    const RECT& r = ps.rcPaint;
    // The update region is already empty here, so the area comes from the paint record. update()
    // queues a Qt repaint rather than painting at once.
    st->widget->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}
} // namespace

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : 0) {
    if (kq::WindowState* st = StateOf(m_hWnd)) {
        AttachImage(&st->surface);
        kq::MarkScreenContext(*this, m_hWnd);
        ++st->dcCount;
    }
}

CClientDC::~CClientDC() {
    // Without an image the constructor found no window state and counted nothing, so there is
    // nothing to undo.
    if (!Image()) return;
    DetachImage();
    // The window is looked up again by handle, as it may have been destroyed during the context's
    // life.
    if (kq::WindowState* st = StateOf(m_hWnd)) {
        if (st->dcCount > 0) --st->dcCount;
        kq::ShowDrawing(st);
    }
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : 0) {
    kq::WindowState* st = StateOf(m_hWnd);
    if (!st) return;
    AttachImage(&st->surface);
    ++st->dcCount;
    // Comes last because StartPaint clips this context and passes its handle to the erase handler.
    StartPaint(wnd, *this, m_ps);
}

CPaintDC::~CPaintDC() {
    if (!Image()) return;
    DetachImage();
    if (CWnd* wnd = kq::LookupWindow(m_hWnd)) {
        kq::WindowState* st = kq::WindowState::Of(wnd);
        if (st->dcCount > 0) --st->dcCount;
        FinishPaint(wnd, m_ps);
    }
}

HDC GetDC(HWND hwnd) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    CDC* dc = wnd ? wnd->GetDC() : nullptr;
    if (!dc) return nullptr;
    LooseContexts()[dc->m_hDC] = dc;
    return dc->m_hDC;
}

HDC GetWindowDC(HWND hwnd) {
    return GetDC(hwnd);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    auto it = LooseContexts().find(hdc);
    if (it == LooseContexts().end()) return 0;
    CDC* dc = it->second;
    // The entry goes before the context is released, so a second release of the handle finds
    // nothing and returns 0.
    LooseContexts().erase(it);
    if (CWnd* wnd = kq::LookupWindow(hwnd)) return wnd->ReleaseDC(dc);
    // With the window gone nobody else can take the context back, so it is deleted here.
    delete dc;
    return 1;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    if (!wnd || !ps) return nullptr;
    CDC* dc = wnd->GetDC();
    if (!dc) return nullptr;
    // Registered so that EndPaint can release it through ReleaseDC.
    LooseContexts()[dc->m_hDC] = dc;
    StartPaint(wnd, *dc, *ps);
    return dc->m_hDC;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    CWnd* wnd = kq::LookupWindow(hwnd);
    ReleaseDC(hwnd, ps->hdc);
    if (wnd) FinishPaint(wnd, *ps);
    return TRUE;
}
