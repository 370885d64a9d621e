// The clipboard and the movable memory blocks that carry its data. Text
// (CF_TEXT) is code-page bytes ending in NUL; bitmaps (CF_BITMAP) are
// drawing-layer bitmaps. Data given to SetClipboardData belongs to the
// clipboard from then on; data from GetClipboardData belongs to it too and
// stays valid until the clipboard is emptied or closed.
#pragma once

#include "platform/GdiTypes.h"

#include <cstddef>

using HGLOBAL = HANDLE;
using SIZE_T = std::size_t;

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_UNICODETEXT 13

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Memory blocks. GlobalFree answers null on success (the block itself when
// it could not be freed).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);

// The clipboard is opened by one window at a time (or by the task with a
// null window) until CloseClipboard.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetOpenClipboardWindow();

namespace kq {
// Test seam: the step that fails (the call answers FALSE or null and the
// clipboard is left unchanged). ClipboardStep::None ends the failures.
enum class ClipboardStep { None, Open, Empty, SetData, GetData, Alloc };
void FailClipboardStep(ClipboardStep step);
} // namespace kq
