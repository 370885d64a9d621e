// Drawing objects: the handle registry, stock objects, and the pen, brush,
// font, bitmap and region classes.
#include "GdiInternal.h"

#include <QPainter>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace kq {
namespace {

// Keeps every drawing object on the heap and in one set of live pointers, the pointer itself
// serving as the handle. Create functions fill a record and register it; later calls check a
// handle against the set before touching its memory. Contexts count their selections, so a deleted
// object stays until its last selection is released. The CGdiObject classes attach to handles, and
// the record remembers which class object owns it. This mutex guards the set and that bookkeeping.
// It is not recursive, so code holding it must not call LookUp, RegisterObject or DeleteObject.
std::mutex g_mutex;
// Allocated once and never freed, so class objects with static lifetime can still delete their
// handles during program exit. Callers hold g_mutex.
std::unordered_set<GdiObjectData*>& Live() {
    static auto* live = new std::unordered_set<GdiObjectData*>;
    return *live;
}

// Call with g_mutex held and only for a live record; the pointer is invalid afterwards.
void Destroy(GdiObjectData* data) {
    Live().erase(data);
    // Deleting the record also deletes its wrapper, whose destructor calls DeleteObject on a
    // non-null handle. Clearing the handle first prevents a second delete and a deadlock on
    // g_mutex.
    if (data->wrapper) data->wrapper->m_hObject = nullptr;
    delete data;
}

HGDIOBJ MakeStock(int which);

} // namespace

// Ownership passes from the unique_ptr to the registry, and from then on only Destroy frees the
// record.
HGDIOBJ RegisterObject(std::unique_ptr<GdiObjectData> data) {
    std::lock_guard lock(g_mutex);
    GdiObjectData* raw = data.release();
    Live().insert(raw);
    return raw;
}

GdiObjectData* LookUp(HGDIOBJ handle) {
    if (!handle) return nullptr;
    std::lock_guard lock(g_mutex);
    auto* data = static_cast<GdiObjectData*>(handle);
    // The set is searched by pointer value before anything is dereferenced, so the short-circuit
    // order matters. Objects waiting for deletion are reported as gone.
    if (!Live().count(data) || data->deletePending) return nullptr;
    return data;
}

GdiObjectData* LookUp(HGDIOBJ handle, GdiKind kind) {
    if (!handle) return nullptr;
    std::lock_guard lock(g_mutex);
    auto* data = static_cast<GdiObjectData*>(handle);
    // Unlike the overload above, deletePending is not tested, so a context can go on using a pen
    // that was deleted while selected. The kind test is what makes the static_casts in AsPen and
    // its siblings valid.
    if (!Live().count(data)) return nullptr;
    return data->kind == kind ? data : nullptr;
}

// Each counted selection needs one matching ReleaseSelection, otherwise a deleted object is never
// freed. Null and unregistered handles are ignored.
void AddSelection(HGDIOBJ handle) {
    if (!handle) return;
    std::lock_guard lock(g_mutex);
    auto* data = static_cast<GdiObjectData*>(handle);
    if (Live().count(data)) ++data->selectCount;
}

void ReleaseSelection(HGDIOBJ handle) {
    if (!handle) return;
    std::lock_guard lock(g_mutex);
    auto* data = static_cast<GdiObjectData*>(handle);
    if (!Live().count(data)) return;
    // With a pen selected twice and then deleted, the count goes from 2 to 1 and the pen stays;
    // the next release reaches 0 and frees it. Without a pending delete, reaching 0 frees nothing.
    if (--data->selectCount <= 0 && data->deletePending) Destroy(data);
}

BOOL FreeIcon(HICON icon) {
    if (!icon) return FALSE;
    std::lock_guard lock(g_mutex);
    auto* data = reinterpret_cast<GdiObjectData*>(icon);
    // Stock icons are refused with FALSE, whereas DeleteObject answers TRUE for stock objects. An
    // icon that passes is freed at once, without regard to selectCount.
    if (!Live().count(data) || data->kind != GdiKind::Icon || data->stock) return FALSE;
    Destroy(data);
    return TRUE;
}

HBITMAP DefaultBitmap() {
    // The static initialiser runs once even with several threads, so all callers share one white
    // pixel. Being stock, it survives DeleteObject.
    static HBITMAP bitmap = [] {
        auto data = std::make_unique<BitmapData>();
        data->stock = true;
        data->image = QImage(1, 1, QImage::Format_RGB32);
        data->image.fill(0xFFFFFFFFu);
        return static_cast<HBITMAP>(RegisterObject(std::move(data)));
    }();
    return bitmap;
}

namespace {

// The stock flag is set before registration, so the handle is never visible as a deletable object.
HGDIOBJ StockPen(UINT style, COLORREF colour) {
    auto data = std::make_unique<PenData>();
    data->stock = true;
    data->log = LOGPEN{style, {1, 0}, colour};
    return RegisterObject(std::move(data));
}

HGDIOBJ StockBrush(UINT style, COLORREF colour) {
    auto data = std::make_unique<BrushData>();
    data->stock = true;
    data->log = LOGBRUSH{style, colour, 0};
    return RegisterObject(std::move(data));
}

HGDIOBJ StockFont(const char* face, int height, BYTE pitch) {
    LOGFONT log{};
    log.lfHeight = height;
    log.lfWeight = FW_NORMAL;
    log.lfPitchAndFamily = pitch;
    // The zeroed record and the limit of LF_FACESIZE - 1 together guarantee a terminating NUL.
    std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
    HGDIOBJ font = CreateFontIndirect(&log);
    // LookUp is used rather than AsFont because AsFont would build the Qt font now, and stock
    // fonts may be requested before a Qt application exists.
    if (GdiObjectData* data = LookUp(font)) data->stock = true;
    return font;
}

// Runs at most once per index, under GetStockObject's once flag. Related font indices share a
// description but get separate objects. In StockFont a positive height such as 16 is a cell
// height, while a negative one such as -11 is a character height.
HGDIOBJ MakeStock(int which) {
    switch (which) {
    case WHITE_BRUSH:
        return StockBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return StockBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH:
        return StockBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return StockBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH:
        return StockBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH:
        return StockBrush(BS_NULL, 0);
    case DC_BRUSH:
        return StockBrush(BS_SOLID, RGB(255, 255, 255));
    case WHITE_PEN:
        return StockPen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN:
        return StockPen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN:
        return StockPen(PS_NULL, 0);
    case DC_PEN:
        return StockPen(PS_SOLID, RGB(0, 0, 0));
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        return StockFont("Courier New", 16, FIXED_PITCH | FF_MODERN);
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        return StockFont("Arial", 16, VARIABLE_PITCH | FF_SWISS);
    case DEFAULT_GUI_FONT:
        return StockFont("Arial", -11, VARIABLE_PITCH | FF_SWISS);
    default:
        return nullptr;
    }
}

} // namespace
} // namespace kq

using namespace kq;

HGDIOBJ GetStockObject(int which) {
    // Relies on DC_PEN being the highest stock index; a higher one added to MakeStock would be
    // rejected by the range check below.
    constexpr int kCount = DC_PEN + 1;
    static HGDIOBJ stock[kCount] = {};
    static std::once_flag once[kCount];
    if (which < 0 || which >= kCount) return nullptr;
    // Each index has its own flag, so an object is made on first request and its handle stays the
    // same. A null result for an unassigned index is remembered too. g_mutex must not be held
    // here, since MakeStock registers objects.
    std::call_once(once[which], [which] { stock[which] = MakeStock(which); });
    return stock[which];
}

BOOL DeleteObject(HGDIOBJ object) {
    if (!object) return FALSE;
    std::lock_guard lock(g_mutex);
    auto* data = static_cast<GdiObjectData*>(object);
    // A second delete of a still selected object fails, as does an icon handle, which belongs to
    // FreeIcon.
    if (!Live().count(data) || data->deletePending || data->kind == GdiKind::Icon) return FALSE;
    // Reporting success without freeing lets class objects attached to stock handles run their
    // normal destructor.
    if (data->stock) return TRUE;
    // The owner may be in its destructor right now, while the record can outlive it in a context,
    // so the back pointer must be cleared before the pending case returns.
    data->owner = nullptr;
    if (data->selectCount > 0) {
        data->deletePending = true;
        return TRUE;
    }
    Destroy(data);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    // Unknown handles, objects pending deletion and icons all yield 0.
    GdiObjectData* data = LookUp(object);
    if (!data) return 0;
    switch (data->kind) {
    case GdiKind::Pen:
        return OBJ_PEN;
    case GdiKind::Brush:
        return OBJ_BRUSH;
    case GdiKind::Font:
        return OBJ_FONT;
    case GdiKind::Bitmap:
        return OBJ_BITMAP;
    case GdiKind::Region:
        return OBJ_REGION;
    case GdiKind::Icon:
        return 0;
    }
    return 0;
}

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    GdiObjectData* data = LookUp(object);
    if (!data) return 0;
    // A null buffer asks for the size needed. A buffer that is too small gets 0 and is left
    // untouched; a larger one is filled only up to the record's size.
    auto copy = [&](const auto& record) {
        const int need = static_cast<int>(sizeof(record));
        if (!buffer) return need;
        if (size < need) return 0;
        std::memcpy(buffer, &record, sizeof(record));
        return need;
    };
    switch (data->kind) {
    case GdiKind::Pen:
        return copy(static_cast<PenData*>(data)->log);
    case GdiKind::Brush:
        return copy(static_cast<BrushData*>(data)->log);
    case GdiKind::Font:
        return copy(static_cast<FontData*>(data)->log);
    case GdiKind::Bitmap: {
        QImage& image = static_cast<BitmapData*>(data)->image;
        // The description is computed from the stored image, so it shows 32 bits per pixel even
        // for a bitmap created from one-bit data. A width of 10 gives 40 bytes per row.
        BITMAP bm{};
        bm.bmWidth = image.width();
        bm.bmHeight = image.height();
        bm.bmWidthBytes = static_cast<LONG>(image.bytesPerLine());
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 32;
        return copy(bm);
    }
    default:
        return 0;
    }
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    // Negative widths become 0; only the first member of the width pair carries the width.
    LOGPEN log{static_cast<UINT>(style), {width < 0 ? 0 : width, 0}, colour};
    return CreatePenIndirect(&log);
}

HPEN CreatePenIndirect(const LOGPEN* logPen) {
    // Only the bits under PS_STYLE_MASK are checked; other style bits pass and are stored
    // unchanged.
    if (!logPen || (logPen->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME) return nullptr;
    auto data = std::make_unique<PenData>();
    data->log = *logPen;
    return static_cast<HPEN>(RegisterObject(std::move(data)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    LOGBRUSH log{BS_SOLID, colour, 0};
    return CreateBrushIndirect(&log);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
    // A negative hatch turns into a huge unsigned value, which CreateBrushIndirect then rejects as
    // above HS_DIAGCROSS.
    LOGBRUSH log{BS_HATCHED, colour, static_cast<ULONG_PTR>(hatch)};
    return CreateBrushIndirect(&log);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    BitmapData* source = AsBitmap(bitmap);
    if (!source || source->image.isNull()) return nullptr;
    auto data = std::make_unique<BrushData>();
    data->log = LOGBRUSH{BS_PATTERN, 0, 0};
    // The brush takes its own copy of the pixels, so drawing into the bitmap or deleting it later
    // does not alter the brush. monoPattern stays false, which makes this a colour pattern.
    data->pattern = source->image.copy();
    return static_cast<HBRUSH>(RegisterObject(std::move(data)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush) {
    if (!logBrush) return nullptr;
    // Patterns must be handled first, because BS_PATTERN lies above BS_HATCHED and would fail the
    // range check further down. For this style lbHatch carries a bitmap handle instead of a hatch
    // number.
    if (logBrush->lbStyle == BS_PATTERN)
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(logBrush->lbHatch));
    if (logBrush->lbStyle == BS_HATCHED && logBrush->lbHatch > HS_DIAGCROSS) return nullptr;
    if (logBrush->lbStyle > BS_HATCHED) return nullptr;
    auto data = std::make_unique<BrushData>();
    data->log = *logBrush;
    return static_cast<HBRUSH>(RegisterObject(std::move(data)));
}

HFONT CreateFontIndirect(const LOGFONT* logFont) {
    if (!logFont) return nullptr;
    auto data = std::make_unique<FontData>();
    data->log = *logFont;
    // The caller's face name may fill the whole array, so the last byte is forced to NUL. The Qt
    // font is not built here but on the first AsFont call.
    data->log.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(RegisterObject(std::move(data)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONT log{};
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    // The flag and enumeration arguments keep only their low byte. A null face name leaves the
    // name empty.
    log.lfItalic = static_cast<BYTE>(italic);
    log.lfUnderline = static_cast<BYTE>(underline);
    log.lfStrikeOut = static_cast<BYTE>(strikeOut);
    log.lfCharSet = static_cast<BYTE>(charSet);
    log.lfOutPrecision = static_cast<BYTE>(outPrecision);
    log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    log.lfQuality = static_cast<BYTE>(quality);
    log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&log);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1) return nullptr;
    // Depth matters only when pixels are supplied; without them any depth is accepted and the
    // bitmap starts black.
    if (bits && bitsPerPixel != 1 && bitsPerPixel != 32) return nullptr;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return nullptr;
    image.fill(0xFF000000u);
    if (bits && bitsPerPixel == 32) {
        // Source rows are read top to bottom with no padding between them, and the top byte is
        // forced to opaque.
        auto* src = static_cast<const uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = 0xFF000000u | src[y * width + x];
        }
    } else if (bits && bitsPerPixel == 1) {
        auto* src = static_cast<const BYTE*>(bits);
        // One-bit rows are padded to whole 16-bit words: a width of 8 takes 2 bytes per row, a
        // width of 17 takes 4.
        const int stride = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit. For x = 10 this reads byte 1 and shifts
                // by 5. Set bits become white, clear bits black.
                bool set = (src[y * stride + x / 8] >> (7 - x % 8)) & 1;
                row[x] = set ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
    }
    return CreateBitmapFromImage(image);
}

// The format is RGB32 whatever dc is, so a null dc works as well. The bitmap starts black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return nullptr;
    image.fill(0xFF000000u);
    auto data = std::make_unique<BitmapData>();
    data->image = std::move(image);
    return static_cast<HBITMAP>(RegisterObject(std::move(data)));
}

namespace kq {

// Returns the bitmap's own image, not a copy, so writes through it change the bitmap. The pointer
// is valid only until the record is freed.
QImage* BitmapImage(HBITMAP bitmap) {
    BitmapData* data = AsBitmap(bitmap);
    return data ? &data->image : nullptr;
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    auto data = std::make_unique<BitmapData>();
    // Bitmaps are kept in RGB32, which has no alpha, so transparency has to be resolved here.
    if (image.hasAlphaChannel()) {
        // Transparent parts show white, as a picture pasted on paper does.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(0xFFFFFFFFu);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        // The painter must let go of the image before it is moved into the record.
        p.end();
        data->image = std::move(flat);
    } else {
        data->image = image.convertToFormat(QImage::Format_RGB32);
    }
    return static_cast<HBITMAP>(RegisterObject(std::move(data)));
}

} // namespace kq

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto data = std::make_unique<RegionData>();
    // QRect built from two points includes both corners, while right and bottom here are
    // exclusive, hence the - 1. Edges 10 and 20 cover pixels 10 to 19, in either order; equal
    // edges give an empty region.
    data->region = QRegion(QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                                 QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1)));
    return static_cast<HRGN>(RegisterObject(std::move(data)));
}

HRGN CreateRectRgnIndirect(LPCRECT rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    auto data = std::make_unique<RegionData>();
    // This QRect form takes a width and height, so exclusive edges need no - 1: 10 and 20 give a
    // width of 10.
    data->region = QRegion(QRect(left, top, right - left, bottom - top), QRegion::Ellipse);
    return static_cast<HRGN>(RegisterObject(std::move(data)));
}

namespace {
// Supplies the result code of the region calls. Cutting the middle out of a rectangle, for
// instance, leaves several rectangles and so COMPLEXREGION.
int RegionKind(const QRegion& region) {
    if (region.isEmpty()) return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
} // namespace

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    RegionData* d = AsRegion(dst);
    RegionData* ra = AsRegion(a);
    // RGN_COPY ignores b, so a stands in for it and a null b passes the check below.
    RegionData* rb = mode == RGN_COPY ? ra : AsRegion(b);
    if (!d || !ra || !rb) return ERROR;
    // dst must already be a region, but may be the same as a or b, because each operation builds
    // its result before assigning it. An unknown mode leaves dst unchanged.
    switch (mode) {
    case RGN_AND:
        d->region = ra->region.intersected(rb->region);
        break;
    case RGN_OR:
        d->region = ra->region.united(rb->region);
        break;
    case RGN_XOR:
        d->region = ra->region.xored(rb->region);
        break;
    case RGN_DIFF:
        d->region = ra->region.subtracted(rb->region);
        break;
    case RGN_COPY:
        d->region = ra->region;
        break;
    default:
        return ERROR;
    }
    return RegionKind(d->region);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    RegionData* d = AsRegion(rgn);
    if (!d) return ERROR;
    d->region.translate(dx, dy);
    return RegionKind(d->region);
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
    RegionData* d = AsRegion(rgn);
    if (!d || !rect) return ERROR;
    // QRect's right and bottom are the last pixels inside, so 1 is added to return exclusive
    // edges: pixels 10 to 19 come back as 10 and 20.
    QRect box = d->region.boundingRect();
    if (d->region.isEmpty())
        *rect = RECT{0, 0, 0, 0};
    else
        *rect = RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return RegionKind(d->region);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    RegionData* d = AsRegion(rgn);
    // Right and bottom edges lie outside: a region made from 10 to 20 contains x = 19 but not x =
    // 20.
    return d && d->region.contains(QPoint(x, y));
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    RegionData* d = AsRegion(rgn);
    if (!d) return FALSE;
    // Replaces the shape while the handle stays the same, with the edge rules of CreateRectRgn.
    d->region = QRegion(QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                              QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1)));
    return TRUE;
}

// The classic grey desktop scheme the suite's windows were drawn against.
DWORD GetSysColor(int index) {
    // An unlisted index returns 0, which is also the value of black, so the result alone does not
    // reveal a bad index.
    switch (index) {
    case COLOR_SCROLLBAR:
        return RGB(200, 200, 200);
    case COLOR_BACKGROUND:
        return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION:
        return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION:
        return RGB(128, 128, 128);
    case COLOR_MENU:
        return RGB(192, 192, 192);
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return RGB(0, 0, 0);
    case COLOR_MENUTEXT:
        return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT:
        return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER:
        return RGB(192, 192, 192);
    case COLOR_INACTIVEBORDER:
        return RGB(192, 192, 192);
    case COLOR_APPWORKSPACE:
        return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT:
        return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
        return RGB(128, 128, 128);
    case COLOR_GRAYTEXT:
        return RGB(128, 128, 128);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT:
        return RGB(192, 192, 192);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(0, 0, 0);
    case COLOR_3DLIGHT:
        return RGB(223, 223, 223);
    case COLOR_INFOTEXT:
        return RGB(0, 0, 0);
    case COLOR_INFOBK:
        return RGB(255, 255, 225);
    default:
        return 0;
    }
}

HBRUSH GetSysColorBrush(int index) {
    constexpr int kCount = COLOR_INFOBK + 1;
    static HBRUSH brushes[kCount] = {};
    static std::once_flag once[kCount];
    if (index < 0 || index >= kCount) return nullptr;
    std::call_once(once[index], [index] {
        brushes[index] = CreateSolidBrush(GetSysColor(index));
        // The brushes are shared by all callers, so they are marked stock to survive a
        // DeleteObject.
        if (auto* data = AsBrush(brushes[index])) data->stock = true;
    });
    return brushes[index];
}

// Classes ------------------------------------------------------------------

CGdiObject::~CGdiObject() {
    // Deletes whatever is attached, so a handle that should outlive this object must be detached
    // first.
    if (m_hObject) ::DeleteObject(m_hObject);
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // An object that already holds a handle refuses another. Refusing null is also how a failed
    // create call reaches the callers of the Create methods as FALSE.
    if (!object || m_hObject) return FALSE;
    // LookUp takes g_mutex itself, so it must finish before the lock below.
    GdiObjectData* data = LookUp(object);
    if (!data) return FALSE;
    m_hObject = object;
    std::lock_guard lock(g_mutex);
    // The first class object to attach remains the owner that FromHandle returns. Stock objects
    // never get one, since many class objects may share them.
    if (!data->owner && !data->stock) data->owner = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    if (GdiObjectData* data = LookUp(object)) {
        std::lock_guard lock(g_mutex);
        // Another class object may be the registered owner, and its claim must stay. Deleting the
        // returned handle is now up to the caller.
        if (data->owner == this) data->owner = nullptr;
    }
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detaching first leaves m_hObject null, so the destructor does not delete the handle again.
    HGDIOBJ object = Detach();
    return ::DeleteObject(object);
}

BOOL CGdiObject::CreateStockObject(int which) {
    return Attach(GetStockObject(which));
}

int CGdiObject::GetObject(int size, LPVOID buffer) const {
    return ::GetObject(m_hObject, size, buffer);
}

UINT CGdiObject::GetObjectType() const {
    return ::GetObjectType(m_hObject);
}

namespace {
// Finds the class object for a handle: the owner if there is one, otherwise a wrapper made on
// first use and returned again later. The wrapper belongs to the record and dies with it, so
// callers must neither delete it nor keep it longer than the handle.
template <typename T> T* WrapperFor(HGDIOBJ object) {
    GdiObjectData* data = LookUp(object);
    if (!data) return nullptr;
    std::lock_guard lock(g_mutex);
    // The cast gives null if the owner is of a class other than T.
    if (data->owner) return dynamic_cast<T*>(data->owner);
    if (!data->wrapper) {
        data->wrapper = std::make_unique<T>();
        // Set directly rather than through Attach, which would lock g_mutex again and register the
        // wrapper as owner.
        data->wrapper->m_hObject = object;
    }
    return dynamic_cast<T*>(data->wrapper.get());
}
} // namespace

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
    GdiObjectData* data = LookUp(object);
    if (!data) return nullptr;
    switch (data->kind) {
    case GdiKind::Pen:
        return WrapperFor<CPen>(object);
    case GdiKind::Brush:
        return WrapperFor<CBrush>(object);
    case GdiKind::Font:
        return WrapperFor<CFont>(object);
    case GdiKind::Bitmap:
        return WrapperFor<CBitmap>(object);
    case GdiKind::Region:
        return WrapperFor<CRgn>(object);
    // Icons have no class here and give null.
    default:
        return nullptr;
    }
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour) {
    return Attach(::CreatePen(style, width, colour));
}
BOOL CPen::CreatePenIndirect(const LOGPEN* logPen) {
    return Attach(::CreatePenIndirect(logPen));
}
int CPen::GetLogPen(LOGPEN* logPen) const {
    return GetObject(sizeof(LOGPEN), logPen);
}
CPen* CPen::FromHandle(HPEN pen) {
    // The kind check comes first, so a handle of another kind gives null instead of getting a CPen
    // wrapper. A pen pending deletion passes AsPen but is then refused in WrapperFor.
    return AsPen(pen) ? WrapperFor<CPen>(pen) : nullptr;
}

BOOL CBrush::CreateSolidBrush(COLORREF colour) {
    return Attach(::CreateSolidBrush(colour));
}
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF colour) {
    return Attach(::CreateHatchBrush(hatch, colour));
}
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    return bitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush) {
    return Attach(::CreateBrushIndirect(logBrush));
}
int CBrush::GetLogBrush(LOGBRUSH* logBrush) const {
    return GetObject(sizeof(LOGBRUSH), logBrush);
}
CBrush* CBrush::FromHandle(HBRUSH brush) {
    return AsBrush(brush) ? WrapperFor<CBrush>(brush) : nullptr;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) {
    return Attach(::CreateFontIndirect(logFont));
}
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
    return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline,
                               strikeOut, charSet, outPrecision, clipPrecision, quality,
                               pitchAndFamily, faceName));
}
BOOL CFont::CreatePointFont(int pointSize, LPCSTR faceName, CDC* dc) {
    // The divisor 720 is 72 points per inch times 10, and 360 is half of it for rounding. A
    // pointSize of 100 at 96 dpi gives (9600 + 360) / 720 = 13, stored as -13 to mean character
    // height rather than cell height.
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    LOGFONT log{};
    // Tenths of a point to a character height in pixels, rounded.
    log.lfHeight = -((pointSize * dpi + 360) / 720);
    log.lfWeight = FW_NORMAL;
    if (faceName) std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&log);
}
int CFont::GetLogFont(LOGFONT* logFont) const {
    return GetObject(sizeof(LOGFONT), logFont);
}
CFont* CFont::FromHandle(HFONT font) {
    // AsFont also builds the Qt font and metrics if they are not there yet, which the general
    // CGdiObject::FromHandle does not do.
    return AsFont(font) ? WrapperFor<CFont>(font) : nullptr;
}

BOOL CBitmap::LoadBitmap(UINT id) {
    QImage image;
    // Only the low 16 bits of the id take part in the search.
    if (!FindBitmapResource(id & 0xFFFF, image)) return FALSE;
    return Attach(CreateBitmapFromImage(image));
}
BOOL CBitmap::LoadBitmap(LPCSTR name) {
    // Only integer ids packed into a pointer are accepted; real string names return FALSE.
    if (!name || !IS_INTRESOURCE(name)) return FALSE;
    return LoadBitmap(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
}
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                           const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
int CBitmap::GetBitmap(BITMAP* bitmap) const {
    return GetObject(sizeof(BITMAP), bitmap);
}
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    return AsBitmap(bitmap) ? WrapperFor<CBitmap>(bitmap) : nullptr;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
    return Attach(::CreateRectRgnIndirect(rect));
}
BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateEllipticRgn(left, top, right, bottom));
}
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
    // The result goes into the region this object already holds; with none attached, or with a
    // null operand that the mode needs, the call returns ERROR.
    return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr,
                        b ? static_cast<HRGN>(*b) : nullptr, mode);
}
int CRgn::OffsetRgn(int dx, int dy) {
    return ::OffsetRgn(*this, dx, dy);
}
int CRgn::GetRgnBox(LPRECT rect) const {
    return ::GetRgnBox(*this, rect);
}
BOOL CRgn::PtInRegion(int x, int y) const {
    return ::PtInRegion(*this, x, y);
}
void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
    ::SetRectRgn(*this, left, top, right, bottom);
}
CRgn* CRgn::FromHandle(HRGN rgn) {
    return AsRegion(rgn) ? WrapperFor<CRgn>(rgn) : nullptr;
}
