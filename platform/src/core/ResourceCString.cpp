// CString::LoadString reads the program's string table.
#if __has_include("platform/CString.h")
#include "platform/CString.h"
#include "platform/Resources.h"

BOOL CString::LoadString(UINT id) {
    const char* text = kq::FindStringUtf8(id);
    if (!text) {
        // An unknown id clears the old text, so only the FALSE result tells it from an empty
        // entry.
        Empty();
        return FALSE;
    }
    *this = CString(kq::ResourceText(text));
    return TRUE;
}
#endif
