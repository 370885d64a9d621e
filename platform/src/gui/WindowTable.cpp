// The window table: tokens to window objects, and Qt widgets to tokens.
// Tokens are handed out here only, from the process's token blocks, never
// reused within a process, and may be looked up from any thread.
#include "WindowInternal.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace kq {
namespace {

struct Table {
    std::mutex mutex;
    struct Slot {
        CWnd* wnd;
        std::uint64_t serial; // creation order
    };
    std::unordered_map<HWND, Slot> windows;
    std::map<std::uint64_t, std::pair<HWND, CWnd*>> ordered;
    std::uint64_t serial = 0;
    HWND next = 0;                                    // the next token of the current block
    HWND last = 0;                                    // the current block's last token
    std::unordered_map<const QObject*, HWND> widgets; // GUI thread only
};

Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

} // namespace

HWND RegisterWindow(CWnd* wnd) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (!t.next || t.next > t.last) {
        t.next = ReserveTokenBlock();
        t.last = TokenBlockEnd(t.next);
    }
    HWND h = t.next++;
    std::uint64_t serial = t.serial++;
    t.windows[h] = {wnd, serial};
    t.ordered[serial] = {h, wnd};
    return h;
}

void UnregisterWindow(HWND hwnd) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.windows.find(hwnd);
    if (it == t.windows.end()) return;
    t.ordered.erase(it->second.serial);
    t.windows.erase(it);
}

CWnd* LookupWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second.wnd;
}

HWND HandleOf(const CWnd* wnd) {
    return wnd ? wnd->m_hWnd : 0;
}

std::vector<HWND> RelatedWindows(HWND hwnd, bool children) {
    std::vector<std::pair<HWND, CWnd*>> all;
    {
        Table& t = TheTable();
        std::lock_guard lock(t.mutex);
        all.reserve(t.ordered.size());
        for (auto& entry : t.ordered)
            all.push_back(entry.second);
    }
    std::vector<HWND> out;
    for (auto& [h, w] : all) {
        WindowState* st = WindowState::Of(w);
        if ((children ? st->parent : st->owner) == hwnd) out.push_back(h);
    }
    return out;
}

void MapWidget(const QObject* widget, HWND hwnd) {
    TheTable().widgets[widget] = hwnd;
}
void UnmapWidget(const QObject* widget) {
    TheTable().widgets.erase(widget);
}

CWnd* WindowOfObject(const QObject* object) {
    auto& widgets = TheTable().widgets;
    for (const QObject* o = object; o; o = o->parent()) {
        auto it = widgets.find(o);
        if (it != widgets.end()) return LookupWindow(it->second);
        // A top-level window Qt made (a message box, the colour dialog, a
        // pop-up list) is a window of its own, not a part of the window it
        // is shown over.
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) return nullptr;
    }
    return nullptr;
}

CWnd* InputWindowOfObject(const QObject* object) {
    CWnd* wnd = WindowOfObject(object);
    WindowState* st = WindowState::Of(wnd);
    return st && st->qtOwnsInput ? nullptr : wnd;
}

CWnd* WindowOfWidget(const QWidget* widget) {
    return WindowOfObject(widget);
}

} // namespace kq
