// Mouse cursors: the system cursors, cursors from the program's resources
// (through a provider that the resource layer installs), SetCursor, the
// window class cursor and the wait cursor.
#pragma once

#include "platform/WinTypes.h"

#include <functional>

class QImage;
class CWnd;

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32512)))
#define IDC_IBEAM (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32513)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32514)))
#define IDC_CROSS (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32515)))
#define IDC_SIZENWSE (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32642)))
#define IDC_SIZENESW (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32643)))
#define IDC_SIZEWE (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32644)))
#define IDC_SIZENS (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32645)))
#define IDC_SIZEALL (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32646)))
#define IDC_NO (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32648)))
#define IDC_HAND (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32649)))

// With a null instance a system cursor (IDC_*); otherwise a cursor resource
// of the program, by number (MAKEINTRESOURCE) or name. Cursors live for the
// whole program; null when there is no such cursor.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Makes the cursor the one shown over the window under the pointer (or the
// capturing window) and answers the previous one. Null hides nothing and
// only forgets the current cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The window class cursor: shown whenever the pointer moves over the window.
// In this layer every window has its own class record.
#define GCL_HCURSOR (-12)
#define GCLP_HCURSOR (-12)
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
DWORD GetClassLong(HWND hwnd, int index);
DWORD SetClassLong(HWND hwnd, int index, LONG value);

// The busy cursor over all windows of the program for the object's life.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();

private:
    bool m_active = false;
};

namespace kq {
// Resource cursors: the provider answers the image and hot spot of cursor
// resource id (or name); false when the program has no such cursor.
struct CursorResource {
    const QImage* image = nullptr;
    int hotX = 0;
    int hotY = 0;
};
using CursorProvider = std::function<bool(LPCSTR name, CursorResource& out)>;
void SetCursorProvider(CursorProvider provider);
// The system cursor id (32512...) a cursor was loaded from, 0 for a
// resource cursor or none.
UINT SystemCursorId(HCURSOR cursor);
} // namespace kq
