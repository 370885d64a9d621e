// The root master: the one top node of a program's gadget trees, with the
// managers of fonts, bitmap resources, bitmap files and the pool of released
// gadgets, and the program's tooltip window.
#pragma once

#include "gadget/GDataManager.h"
#include "gadget/GPrimitive.h"

#include "platform/GdiObjects.h"
#include "platform/Window.h"

#include <memory>

class CGFont;
class CGBitmap;
class CGPicture;
class CGFontManager;
class CGBitmapManager;
class CGPictureManager;
class CGClipboard;
class CGSharedMemoryManager;
class CToolTip;

class CGFont : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    CGFont(CGCore* parent, int id, const LOGFONT& description);
    static CFont* GetFontHandle(CGFont* font) { return font ? &font->m_font : nullptr; }
    BOOL Matches(const LOGFONT& description) const;
    const LOGFONT& GetDescription() const { return m_description; }

    LOGFONT m_description;
    CFont m_font;
};

class CGFontManager : public CGDataManager {
    GADGET_DECLARE_CLASS()

public:
    using CGDataManager::CGDataManager;
    CGFont* GetFontBySize(int height, int flags, int escapement);
    CGFont* GetFontByFace(const char* face, int height, int flags, int escapement);
    CGFont* GetFontByLogFont(const LOGFONT& description);
};

class CGBitmap : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    CGBitmap(CGCore* parent, int id, UINT resourceId);
    static CBitmap* GetBitmapHandle(CGBitmap* bitmap) {
        return bitmap ? &bitmap->m_bitmap : nullptr;
    }

    UINT m_resourceId = 0;
    CBitmap m_bitmap;
    int m_width = 0;
    int m_height = 0;
};

class CGBitmapManager : public CGDataManager {
    GADGET_DECLARE_CLASS()

public:
    using CGDataManager::CGDataManager;
    CGBitmap* GetBitmap(UINT resourceId);
};

class CGPicture : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    CGPicture(CGCore* parent, int id, const char* path);
    BOOL Load(const char* path);
    BOOL MatchesPath(const char* path) const;
    static CBitmap* GetBitmapHandle(CGPicture* picture);

    CString m_path;
    std::unique_ptr<CBitmap> m_bitmap;
    int m_width = 0;
    int m_height = 0;
};

class CGPictureManager : public CGDataManager {
    GADGET_DECLARE_CLASS()

public:
    using CGDataManager::CGDataManager;
    CGPicture* GetPicture(const char* path);
};

class CGClipboard : public CGDataManager {
    GADGET_DECLARE_CLASS()

public:
    using CGDataManager::CGDataManager;
};

class CGSharedMemoryManager : public CGDataManager {
    GADGET_DECLARE_CLASS()

public:
    using CGDataManager::CGDataManager;
};

// Where a tooltip box of the given text size goes for a cursor position and
// a work area: 23 pixels below the cursor, grown by 3/3/4/3, moved left or
// above the cursor when it would leave the work area.
CRect PlaceToolTip(CPoint cursor, CSize text, const CRect& workArea);

class CGRootMaster;

class CToolTip : public CWnd {
public:
    explicit CToolTip(CGRootMaster* master);
    void SetText(const char* text) { m_text = text ? text : ""; }
    const CString& GetText() const { return m_text; }
    void ShowTip(BOOL show);
    CGFont* GetTipFont() const { return m_font; }

protected:
    void OnPaint() override;

private:
    CString m_text;
    CGFont* m_font = nullptr;
};

class CGRootMaster : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    CGRootMaster(CGCore* parent, int id);
    ~CGRootMaster() override;

    virtual CGFont* GetFontByLogFont(const LOGFONT& description);
    virtual CGFont* GetFontByFace(const char* face, int height, int flags, int escapement);
    virtual CGFont* GetFontBySize(int height, int flags, int escapement);
    virtual CGBitmap* GetBitmap(UINT resourceId);
    virtual CGPicture* GetPicture(const char* path);
    virtual void CreateManagers();
    virtual CToolTip* CreateToolTip();

    void SetToolTipText(const char* text);
    void ShowToolTip(BOOL show);
    CToolTip* GetToolTip() const { return m_toolTip; }
    void StockGadget(CGCore* gadget);
    CGCore* TakeFromStock(const GClassRecord* record, CGCore* newParent);

    CGSharedMemoryManager* m_sharedMemory = nullptr;
    CGFontManager* m_fonts = nullptr;
    CGBitmapManager* m_bitmaps = nullptr;
    CGPictureManager* m_pictures = nullptr;
    CGClipboard* m_clipboard = nullptr;
    CToolTip* m_toolTip = nullptr;
    CString m_programFolder;
    CGStocker* m_stocker = nullptr;
};

CGRootMaster* GetRootMaster();
// The drive and folder of the program's executable, ending with a separator.
void GetModuleDirectory(CString& folder);
CGFont* GetFontBySize(int height, int flags, int escapement);
CGBitmap* GetBitmapResource(UINT resourceId);
// The full path the file system reports; unchanged when it cannot be read.
void GetFileFullPath(const char* path, CString& fullPath);
// The font description of a size request in the current build flavour.
LOGFONT MakeFontDescription(int height, int flags, int escapement);
