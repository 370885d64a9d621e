// The window table: tokens to window objects, and Qt widgets to tokens.
// Tokens are handed out here only, never reused within a process, and may be
// looked up from any thread.
#include "WindowInternal.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace kq {
namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<HWND, CWnd*> windows;
    std::map<HWND, CWnd*> ordered; // creation order (tokens only grow)
    HWND next = 0x100;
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
    HWND h = t.next++;
    t.windows[h] = wnd;
    t.ordered[h] = wnd;
    return h;
}

void UnregisterWindow(HWND hwnd) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.windows.erase(hwnd);
    t.ordered.erase(hwnd);
}

CWnd* LookupWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second;
}

HWND HandleOf(const CWnd* wnd) {
    return wnd ? wnd->m_hWnd : 0;
}

std::vector<HWND> RelatedWindows(HWND hwnd, bool children) {
    std::vector<std::pair<HWND, CWnd*>> all;
    {
        Table& t = TheTable();
        std::lock_guard lock(t.mutex);
        all.assign(t.ordered.begin(), t.ordered.end());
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
    }
    return nullptr;
}

CWnd* WindowOfWidget(const QWidget* widget) {
    return WindowOfObject(widget);
}

} // namespace kq
