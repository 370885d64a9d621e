/*
 * Keeps one master gadget for the program and the shared resources below it. Fonts, bitmaps and
 * pictures are child nodes of their managers: a request searches the children first and adds a new
 * child only when none matches, so callers borrow the pointers they get and must not delete them.
 * CreateManagers() has to run before the master can hand out resources; until then its lookups
 * return null. The constructor registers the master in a global that the free functions and the
 * gadget host read. The tooltip is a window outside the node tree, made on first use and placed
 * below or above the cursor.
 */
#include "gadget/GRootMaster.h"
#include "gadget/GHost.h"

#include "platform/Desktop.h"
#include "platform/Flavour.h"
#include "platform/Input.h"
#include "platform/Paths.h"
#include "platform/WindowDC.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

GADGET_IMPLEMENT_CLASS(CGRootMaster, CGCore);
GADGET_IMPLEMENT_CLASS(CGFontManager, CGDataManager);
GADGET_IMPLEMENT_CLASS(CGBitmapManager, CGDataManager);
GADGET_IMPLEMENT_CLASS(CGPictureManager, CGDataManager);
GADGET_IMPLEMENT_CLASS(CGClipboard, CGDataManager);
GADGET_IMPLEMENT_CLASS(CGSharedMemoryManager, CGDataManager);
GADGET_IMPLEMENT_CLASS(CGFont, CGCore);
GADGET_IMPLEMENT_CLASS(CGBitmap, CGCore);
GADGET_IMPLEMENT_CLASS(CGPicture, CGCore);

namespace {
// The master constructed last, or null once that one is destroyed. This pointer does not own it.
CGRootMaster* g_master = nullptr;

// The window side that the window-free tree reaches: the program's master
// (while there is one) and the main window that owns message boxes.
class MasterHost : public CGHost {
public:
    CGCore* GetHostNode() override { return g_master; }
    // Takes over the gadget: it goes to the master's stock or, with no master, is deleted here.
    // Callers must not use it afterwards.
    void StockGadget(CGCore* gadget) override {
        if (g_master)
            g_master->StockGadget(gadget);
        else
            delete gadget;
    }
    HWND GetMessageOwner() override {
        CWnd* window = GetGadgetMainWindow();
        return window ? window->GetSafeHwnd() : 0;
    }
};
// Static, because SetGadgetHost() is given its address and this object must outlive the master.
// Without a master it answers with a null node.
MasterHost g_masterHost;

// The Japanese Gothic face in code page 932 bytes.
const char kJapaneseFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
int DefaultTipHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}
} // namespace

CGRootMaster* GetRootMaster() {
    return g_master;
}

// The result ends in a slash, so a file name can be appended directly: "/opt/app/run" gives
// "/opt/app/".
void GetModuleDirectory(CString& folder) {
    char path[MAX_PATH] = {};
    GetModuleFileName(nullptr, path, MAX_PATH);
    char drive[MAX_PATH] = {}, dir[MAX_PATH] = {};
    _splitpath(path, drive, dir, nullptr, nullptr);
    folder = CString(drive) + dir;
    // The empty test comes first because the last-character index of an empty string would be -1.
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '/') folder += '/';
}

// ---- Master ------------------------------------------------------------------------

CGRootMaster::CGRootMaster(CGCore* parent, int id) : CGCore(parent, id) {
    g_master = this;
    SetGadgetHost(&g_masterHost);
    GetModuleDirectory(m_programFolder);
}

// The tooltip is not a child node, so it is destroyed by hand, and before the managers go, since
// it holds a font that belongs to the font manager.
CGRootMaster::~CGRootMaster() {
    if (m_toolTip) {
        m_toolTip->DestroyWindow();
        delete m_toolTip;
        m_toolTip = nullptr;
    }
    // A newer master may have registered itself meanwhile; its entry must stay.
    if (g_master == this) g_master = nullptr;
    // The managers and everything else under the master go with the node;
    // the stock is taken away first so that nothing is released into it
    // while it is being destroyed.
    m_stocker = nullptr;
    // These pointers are only forgotten here, not deleted. With them null, the lookups above the
    // managers return null instead of reaching a manager that is being destroyed.
    m_fonts = nullptr;
    m_bitmaps = nullptr;
    m_pictures = nullptr;
    m_clipboard = nullptr;
    m_sharedMemory = nullptr;
}

// Each manager is made only while its pointer is null, so a repeated call adds nothing. All become
// children of the master, which is why the destructor has no delete for them.
void CGRootMaster::CreateManagers() {
    if (!m_fonts) m_fonts = new CGFontManager(this, 0);
    if (!m_bitmaps) m_bitmaps = new CGBitmapManager(this, 0);
    if (!m_clipboard) m_clipboard = new CGClipboard(this, 0);
    if (!m_stocker) m_stocker = new CGStocker(this, 0);
    if (!m_sharedMemory) m_sharedMemory = new CGSharedMemoryManager(this, 0);
    if (!m_pictures) m_pictures = new CGPictureManager(this, 0);
}

CGFont* CGRootMaster::GetFontByLogFont(const LOGFONT& description) {
    return m_fonts ? m_fonts->GetFontByLogFont(description) : nullptr;
}

CGFont* CGRootMaster::GetFontByFace(const char* face, int height, int flags, int escapement) {
    return m_fonts ? m_fonts->GetFontByFace(face, height, flags, escapement) : nullptr;
}

CGFont* CGRootMaster::GetFontBySize(int height, int flags, int escapement) {
    return m_fonts ? m_fonts->GetFontBySize(height, flags, escapement) : nullptr;
}

CGBitmap* CGRootMaster::GetBitmap(UINT resourceId) {
    return m_bitmaps ? m_bitmaps->GetBitmap(resourceId) : nullptr;
}

CGPicture* CGRootMaster::GetPicture(const char* path) {
    return m_pictures ? m_pictures->GetPicture(path) : nullptr;
}

// The window starts hidden because WS_VISIBLE is not set, and its default size does not matter:
// ShowTip() computes the real rectangle each time. The caller owns the result; a failed window
// creation gives null.
CToolTip* CGRootMaster::CreateToolTip() {
    auto* tip = new CToolTip(this);
    if (!tip->CreateEx(0, "tooltips_class32", nullptr, WS_POPUP | WS_BORDER, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0)) {
        delete tip;
        return nullptr;
    }
    return tip;
}

// The first call creates the tip, and its constructor asks for the font at that moment, so the
// font manager should exist by then. If creation fails, the next call tries again.
void CGRootMaster::SetToolTipText(const char* text) {
    if (!m_toolTip) m_toolTip = CreateToolTip();
    if (m_toolTip) m_toolTip->SetText(text);
}

void CGRootMaster::ShowToolTip(BOOL show) {
    if (!m_toolTip) m_toolTip = CreateToolTip();
    if (m_toolTip) m_toolTip->ShowTip(show);
}

// Takes ownership either way: without a stocker the gadget is deleted at once.
void CGRootMaster::StockGadget(CGCore* gadget) {
    if (!gadget) return;
    if (m_stocker)
        m_stocker->Stock(gadget);
    else
        delete gadget;
}

// Null means that nothing could be reused, which includes the time before CreateManagers().
CGCore* CGRootMaster::TakeFromStock(const GClassRecord* record, CGCore* newParent) {
    return m_stocker ? m_stocker->TakeFromStock(record, newParent) : nullptr;
}

// ---- Managers ------------------------------------------------------------------------

LOGFONT MakeFontDescription(int height, int flags, int escapement) {
    // Zeroing the structure also ends the face name: at most LF_FACESIZE - 1 bytes are copied
    // below, so the last byte stays 0.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = 0;
    // In tenths of a degree, so 900 makes text run upwards.
    lf.lfEscapement = escapement;
    lf.lfOrientation = 0;
    lf.lfWeight = (flags & GF_BOLD) ? 700 : 400;
    lf.lfItalic = (flags & GF_ITALIC) ? 1 : 0;
    lf.lfUnderline = (flags & GF_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = 0;
    lf.lfCharSet = kq::IsJapaneseBuild() ? 128 : 0;
    lf.lfOutPrecision = 0;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 0;
    lf.lfPitchAndFamily = 0x30;
    std::strncpy(lf.lfFaceName, kq::IsJapaneseBuild() ? kJapaneseFace : "Arial", LF_FACESIZE - 1);
    return lf;
}

CGFont* CGFontManager::GetFontBySize(int height, int flags, int escapement) {
    return GetFontByLogFont(MakeFontDescription(height, flags, escapement));
}

CGFont* CGFontManager::GetFontByFace(const char* face, int height, int flags, int escapement) {
    LOGFONT lf = MakeFontDescription(height, flags, escapement);
    // Drops the default face. With a null face the name stays empty, and the system chooses a font
    // from the other fields.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return GetFontByLogFont(lf);
}

CGFont* CGFontManager::GetFontByLogFont(const LOGFONT& description) {
    // Siblings form a ring: GetNext() of the last child leads back to the first, which ends the
    // loop. An empty manager has no first child, hence the test before the do loop.
    CGCore* c = GetFirstChild();
    if (c) {
        do {
            if (c->IsKindOf(GRECORD(CGFont)) && static_cast<CGFont*>(c)->Matches(description))
                return static_cast<CGFont*>(c);
            c = c->GetNext();
        } while (c != GetFirstChild());
    }
    // Passing this manager as parent puts the new font among the children, where the next search
    // finds it.
    return CheckAlloc(new (std::nothrow) CGFont(this, 0, description), "GetFontByLogFont()");
}

CGFont::CGFont(CGCore* parent, int id, const LOGFONT& description)
    : CGCore(parent, id), m_description(description) {
    // The description is kept beside the handle because Matches() compares later requests with it.
    m_font.CreateFontIndirect(&m_description);
}

BOOL CGFont::Matches(const LOGFONT& d) const {
    return d.lfHeight == m_description.lfHeight && d.lfEscapement == m_description.lfEscapement &&
           d.lfWeight == m_description.lfWeight && d.lfItalic == m_description.lfItalic &&
           d.lfUnderline == m_description.lfUnderline;
}

CGBitmap* CGBitmapManager::GetBitmap(UINT resourceId) {
    CGCore* c = GetFirstChild();
    if (c) {
        do {
            // The cast comes before the kind test, but b is only read after IsKindOf() has
            // succeeded.
            auto* b = static_cast<CGBitmap*>(c);
            if (c->IsKindOf(GRECORD(CGBitmap)) && b->m_resourceId != 0 &&
                b->m_resourceId == resourceId)
                return b;
            c = c->GetNext();
        } while (c != GetFirstChild());
    }
    return CheckAlloc(new (std::nothrow) CGBitmap(this, 0, resourceId), "GetBitmap()");
}

CGBitmap::CGBitmap(CGCore* parent, int id, UINT resourceId) : CGCore(parent, id) {
    // Only the low 16 bits select the resource, while the full value is the cache key: 0x10065
    // loads resource 0x65 (101) but is stored apart from a request for 0x65.
    if (!m_bitmap.LoadBitmap(resourceId & 0xFFFF)) return;
    // Stored only after a successful load, since GetBitmap() reuses a child by this id.
    m_resourceId = resourceId;
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
}

// Leaves fullPath untouched for a null, missing or unresolvable path, so callers pass an empty
// string and test it afterwards. Resolving links and dots gives one key per file: "a/../b.bmp" and
// "b.bmp" become the same path.
void GetFileFullPath(const char* path, CString& fullPath) {
    if (!path) return;
    struct stat st;
    if (stat(path, &st) != 0) return;
    char resolved[PATH_MAX];
    if (realpath(path, resolved)) fullPath = resolved;
}

CGPicture* CGPictureManager::GetPicture(const char* path) {
    if (!path) return nullptr;
    CGCore* c = GetFirstChild();
    if (c) {
        do {
            if (c->IsKindOf(GRECORD(CGPicture)) && static_cast<CGPicture*>(c)->MatchesPath(path))
                return static_cast<CGPicture*>(c);
            c = c->GetNext();
        } while (c != GetFirstChild());
    }
    auto* picture = CheckAlloc(new (std::nothrow) CGPicture(this, 0, path), "GetPicture()");
    // The constructor cannot report a failed load, so the missing bitmap tells it. Deleting the
    // picture keeps an empty child out of the manager, and a later request tries the file again.
    if (picture && !picture->m_bitmap) {
        delete picture;
        return nullptr;
    }
    return picture;
}

CGPicture::CGPicture(CGCore* parent, int id, const char* path) : CGCore(parent, id) {
    Load(path);
}

// The members change only after the image has loaded, so a failure leaves an earlier bitmap, path
// and size in place.
BOOL CGPicture::Load(const char* path) {
    if (!path) return FALSE;
    CString full;
    GetFileFullPath(path, full);
    if (full.IsEmpty()) return FALSE;
    HANDLE handle = LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE);
    if (!handle) return FALSE;
    auto bitmap = std::make_unique<CBitmap>();
    // From here the CBitmap owns the handle and frees it when the picture goes.
    bitmap->Attach(handle);
    BITMAP bm{};
    bitmap->GetBitmap(&bm);
    m_bitmap = std::move(bitmap);
    m_path = full;
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
    return TRUE;
}

// A file that no longer exists does not resolve and so matches nothing, even if its picture is
// still loaded.
BOOL CGPicture::MatchesPath(const char* path) const {
    CString full;
    GetFileFullPath(path, full);
    return !full.IsEmpty() && full == m_path;
}

// Accepts null. The bitmap stays the picture's property and lives no longer than it.
CBitmap* CGPicture::GetBitmapHandle(CGPicture* picture) {
    return picture ? picture->m_bitmap.get() : nullptr;
}

CGFont* GetFontBySize(int height, int flags, int escapement) {
    CGRootMaster* master = GetRootMaster();
    return master ? master->GetFontBySize(height, flags, escapement) : nullptr;
}

CGBitmap* GetBitmapResource(UINT resourceId) {
    CGRootMaster* master = GetRootMaster();
    return master ? master->GetBitmap(resourceId) : nullptr;
}

// ---- Tooltip window -----------------------------------------------------------------------

CRect PlaceToolTip(CPoint cursor, CSize text, const CRect& workArea) {
    // For a cursor at (100, 100) and a text of 50 x 12 the box becomes 97, 120, 154, 138. With a
    // work area ending at x = 140 it moves left by 14; with one ending at y = 130 it moves up by
    // 18 + 23 = 41 to 79..97, above the cursor.
    CRect box(cursor.x, cursor.y + 23, cursor.x + text.cx, cursor.y + 23 + text.cy);
    box.left -= 3;
    box.top -= 3;
    box.right += 4;
    box.bottom += 3;
    if (box.right > workArea.right) box.OffsetRect(-(box.right - workArea.right), 0);
    if (box.bottom > workArea.bottom) box.OffsetRect(0, -(box.Height() + 23));
    return box;
}

CToolTip::CToolTip(CGRootMaster* master) {
    if (master) m_font = master->GetFontBySize(DefaultTipHeight(), 0, 0);
}

// An empty text hides the tip even when show is set.
void CToolTip::ShowTip(BOOL show) {
    if (!m_hWnd) return;
    if (m_text.IsEmpty() || !show) {
        ShowWindow(SW_HIDE);
        return;
    }
    CSize size;
    {
        CClientDC dc(this);
        // Measures with the font that OnPaint() uses, so that the box fits the drawn text.
        CFont* old = m_font ? dc.SelectObject(CGFont::GetFontHandle(m_font)) : nullptr;
        size = dc.GetTextExtent(m_text);
        if (old) dc.SelectObject(old);
    }
    POINT cursor;
    ::GetCursorPos(&cursor);
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The window is shown without activation, so the keyboard focus stays where it was.
    CRect box = PlaceToolTip(CPoint(cursor.x, cursor.y), size, work);
    ::SetWindowPos(m_hWnd, HWND_TOP, box.left, box.top, box.Width(), box.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The text may have changed while the size did not, so a repaint is forced.
    Invalidate(TRUE);
}

void CToolTip::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, 0xFFFFFF);
    CFont* old = m_font ? dc.SelectObject(CGFont::GetFontHandle(m_font)) : nullptr;
    dc.SetTextColor(0x000000);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.SetBkMode(TRANSPARENT);
    // The offset of 2 plus the one-pixel border makes up the 3 pixels that PlaceToolTip() adds at
    // the left and top.
    dc.TextOut(2, 2, m_text);
    if (old) dc.SelectObject(old);
}
