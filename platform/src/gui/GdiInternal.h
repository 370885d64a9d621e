// What lies behind the drawing handles, shared by the drawing sources.
#pragma once

#include "platform/Gdi.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kq {

enum class GdiKind { Pen, Brush, Font, Bitmap, Region, Icon };

// Every handle points to one of these. An object selected into a context
// (or held by a saved state) is freed only once the last context lets it
// go, so DeleteObject never leaves a context drawing with freed memory.
struct GdiObjectData {
    explicit GdiObjectData(GdiKind k) : kind(k) {}
    virtual ~GdiObjectData() = default;
    GdiKind kind;
    bool stock = false;
    bool deletePending = false;
    int selectCount = 0;
    CGdiObject* owner = nullptr;         // the class object that owns the handle
    std::unique_ptr<CGdiObject> wrapper; // FromHandle's object for unowned handles
};

struct PenData : GdiObjectData {
    PenData() : GdiObjectData(GdiKind::Pen) {}
    LOGPEN log{};
};

struct BrushData : GdiObjectData {
    BrushData() : GdiObjectData(GdiKind::Brush) {}
    LOGBRUSH log{};
    // BS_PATTERN: a colour pattern, or an 8 x 8 one-bit pattern drawn in the
    // text colour (bit 0) and the background colour (bit 1).
    QImage pattern;
    bool monoPattern = false;
    BYTE monoBits[8] = {};
};

// The Qt font and metrics are made on first use (AsFont), once a Qt
// application exists, so that contexts and fonts can be made before it.
struct FontData : GdiObjectData {
    FontData() : GdiObjectData(GdiKind::Font) {}
    LOGFONT log{};
    QFont font;
    TEXTMETRIC metrics{};
    bool resolved = false;
};
void ResolveFont(FontData& data);

struct BitmapData : GdiObjectData {
    BitmapData() : GdiObjectData(GdiKind::Bitmap) {}
    QImage image; // Format_RGB32
};

struct RegionData : GdiObjectData {
    RegionData() : GdiObjectData(GdiKind::Region) {}
    QRegion region;
};

struct IconData : GdiObjectData {
    IconData() : GdiObjectData(GdiKind::Icon) {}
    QImage image; // Format_ARGB32_Premultiplied
};

// Handle registry. LookUp finds objects that may still be selected; an
// object deleted while selected is found only by kind (for the contexts
// that still draw with it).
HGDIOBJ RegisterObject(std::unique_ptr<GdiObjectData> data);
GdiObjectData* LookUp(HGDIOBJ handle);
GdiObjectData* LookUp(HGDIOBJ handle, GdiKind kind);
inline PenData* AsPen(HGDIOBJ h) {
    return static_cast<PenData*>(LookUp(h, GdiKind::Pen));
}
inline BrushData* AsBrush(HGDIOBJ h) {
    return static_cast<BrushData*>(LookUp(h, GdiKind::Brush));
}
inline FontData* AsFont(HGDIOBJ h) {
    auto* data = static_cast<FontData*>(LookUp(h, GdiKind::Font));
    if (data && !data->resolved) ResolveFont(*data);
    return data;
}
inline BitmapData* AsBitmap(HGDIOBJ h) {
    return static_cast<BitmapData*>(LookUp(h, GdiKind::Bitmap));
}
inline RegionData* AsRegion(HGDIOBJ h) {
    return static_cast<RegionData*>(LookUp(h, GdiKind::Region));
}
inline IconData* AsIcon(HGDIOBJ h) {
    return static_cast<IconData*>(LookUp(h, GdiKind::Icon));
}
// Selection bookkeeping of contexts.
void AddSelection(HGDIOBJ handle);
void ReleaseSelection(HGDIOBJ handle);
// Frees an icon's data (icons are not GDI objects for DeleteObject).
BOOL FreeIcon(HICON icon);

// A context on a window's surface used outside WM_PAINT (GetDC, CClientDC):
// what it draws is noted for the screen (the window layer's
// NoteSurfaceDrawn). Attaching another target forgets the window.
void MarkScreenContext(CDC& dc, HWND hwnd);
void NoteSurfaceDrawn(HWND hwnd);

// The stock 1 x 1 bitmap of a fresh memory context.
HBITMAP DefaultBitmap();

// Colours.
inline QRgb ToRgb(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline QColor ToQColor(COLORREF c) {
    return QColor::fromRgb(ToRgb(c));
}
inline COLORREF FromRgb(QRgb p) {
    return static_cast<COLORREF>(((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16));
}

// Fonts (FontMapping.cpp).
// The Qt font of a description: face mapped to an installed family, pixel
// size chosen so that the cell height matches, weight, italic, underline.
QFont MakeQFont(const LOGFONT& log);
TEXTMETRIC MakeTextMetrics(const LOGFONT& log, const QFont& font);
// The family installed for a face name given in code-page bytes.
QString MapFaceName(const std::string& face, BYTE charSet);

// Text in code-page bytes to Qt's Unicode; a count of -1 takes up to NUL.
QString DecodeText(LPCSTR text, int count);
QString DecodeTextAs(LPCSTR text, int count, UINT codePage);
int TextByteCount(LPCSTR text, int count);

// The device context state.
struct DcAttributes {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int fillMode = ALTERNATE;
    QPoint brushOrg{0, 0};
    QPoint position{0, 0};
    bool hasClip = false;
    QRegion clip;
};

struct DcState {
    DcAttributes cur;
    std::vector<DcAttributes> saved;
    bool memory = false;     // a memory context: draws into its bitmap
    QImage* image = nullptr; // attached image
    HWND screenWindow = 0;   // the window whose surface the image is, outside WM_PAINT
    QPaintDevice* device = nullptr;
    std::unique_ptr<QPainter> devicePainter;
    int logPixelsX = 96;
    int logPixelsY = 96;
};

// Where a context draws: a QImage for the raster paths (exact pixel work),
// or a painter for other devices.
struct DcTarget {
    static QImage* ImageOf(const CDC& dc);
    // The image a drawing call is about to change; a window surface drawn
    // on outside WM_PAINT is noted for the screen.
    static QImage* WriteTarget(const CDC& dc);
    static DcState& StateOf(const CDC& dc) { return *dc.m_state; }
};

// Opens a painter on the context's target with its clip, aliased; restores
// the device painter's state afterwards. Inactive for an unbound context.
class PaintScope {
public:
    explicit PaintScope(const CDC& dc);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    bool Active() const { return m_painter != nullptr; }
    QPainter& Painter() { return *m_painter; }

private:
    std::optional<QPainter> m_own;
    QPainter* m_painter = nullptr;
    bool m_restore = false;
};

// The brush of a handle for Qt, with the context's colours and brush origin.
std::optional<QBrush> MakeQBrush(HBRUSH brush, const DcAttributes& attrs);

} // namespace kq
