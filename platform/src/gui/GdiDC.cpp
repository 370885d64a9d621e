// The device context: binding to images and devices, selection, attributes,
// saved states, clipping and device capabilities.
#include "GdiInternal.h"

#include <QPaintDevice>

#include <mutex>
#include <unordered_set>

using namespace kq;

namespace {

// Keeps the state behind a drawing context and resolves handles back to contexts. A context draws
// into one of three targets: an attached image, a device through a QPainter, or the bitmap
// selected into a memory context; attaching a new target first clears the old one. Pens, brushes,
// fonts and bitmaps are counted while selected, and saved states hold counts of their own, so code
// that copies or drops attributes must adjust them. The handle-based functions at the end look the
// context up in the live set and forward to its methods. This mutex guards that set and the set of
// handle-owned contexts, and it is not recursive.
std::mutex g_dcMutex;
std::unordered_set<const CDC*>& LiveDCs() {
    // Allocated once and never freed, so contexts destroyed during program exit can still remove
    // themselves from it.
    static auto* live = new std::unordered_set<const CDC*>;
    return *live;
}

void Register(CDC* dc) {
    std::lock_guard lock(g_dcMutex);
    LiveDCs().insert(dc);
    // The handle is the object's own address, so FromHandle needs just a membership test to turn
    // it back into a CDC.
    dc->m_hDC = reinterpret_cast<HDC>(dc);
}

void Unregister(CDC* dc) {
    std::lock_guard lock(g_dcMutex);
    LiveDCs().erase(dc);
    dc->m_hDC = nullptr;
}

// Counts one more selection for every handle in a set of attributes. Each copy of DcAttributes
// that is kept needs its own HoldAll, matched later by ReleaseAll.
void HoldAll(const DcAttributes& a) {
    AddSelection(a.pen);
    AddSelection(a.brush);
    AddSelection(a.font);
    AddSelection(a.bitmap);
}

void ReleaseAll(const DcAttributes& a) {
    ReleaseSelection(a.pen);
    ReleaseSelection(a.brush);
    ReleaseSelection(a.font);
    ReleaseSelection(a.bitmap);
}

// Replaces a selected handle, keeping the selection counts.
template <typename H> H Swap(H& slot, H handle) {
    H old = slot;
    AddSelection(handle);
    slot = handle;
    ReleaseSelection(old);
    return old;
}

DcAttributes DefaultAttributes() {
    DcAttributes a;
    a.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    a.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    a.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return a;
}

int RegionKind(const QRegion& region) {
    if (region.isEmpty()) return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRect ToQRect(int left, int top, int right, int bottom) {
    // Empty or inverted rectangles become a null QRect. QRect corners are inclusive while right
    // and bottom here are exclusive, hence the minus one: 0 to 10 covers pixels 0 to 9.
    if (right <= left || bottom <= top) return QRect();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

namespace kq {
// A memory context draws into its selected bitmap, any other into the attached image. Null means
// there is no image, which is also the case for a context bound to a device.
QImage* DcTarget::ImageOf(const CDC& dc) {
    DcState& s = *dc.m_state;
    if (s.memory) {
        // A memory context draws nothing until a bitmap of its own is in it.
        BitmapData* data = AsBitmap(s.cur.bitmap);
        return data && !data->stock ? &data->image : nullptr;
    }
    return s.image;
}

// For drawing, as opposed to reading: it also reports the window behind a screen context as drawn
// on. Code that writes pixels through ImageOf would skip that report.
QImage* DcTarget::WriteTarget(const CDC& dc) {
    QImage* image = ImageOf(dc);
    if (image && dc.m_state->screenWindow && !dc.m_state->memory)
        NoteSurfaceDrawn(dc.m_state->screenWindow);
    return image;
}

void MarkScreenContext(CDC& dc, HWND hwnd) {
    DcTarget::StateOf(dc).screenWindow = hwnd;
}
} // namespace kq

CDC::CDC() : m_state(std::make_unique<DcState>()) {
    m_state->cur = DefaultAttributes();
    HoldAll(m_state->cur);
    Register(this);
}

CDC::~CDC() {
    // DeleteDC releases the selections but leaves the context registered, so the handle has to be
    // withdrawn separately.
    DeleteDC();
    Unregister(this);
}

// The pointer is compared with the live set and not dereferenced, so a null, stale or foreign
// handle gives null. The lock is released on return; it does not keep the context alive
// afterwards.
CDC* CDC::FromHandle(HDC dc) {
    std::lock_guard lock(g_dcMutex);
    auto* candidate = reinterpret_cast<CDC*>(dc);
    return LiveDCs().count(candidate) ? candidate : nullptr;
}

// Lets go of what the context draws into, keeping its attributes.
static void ClearTarget(CDC& dc, DcState& s) {
    dc.DetachDevice();
    s.image = nullptr;
    s.screenWindow = 0;
    if (s.memory) {
        // The bitmap is taken out of the saved states too. Otherwise a later RestoreDC would bring
        // it back into a context that is no longer a memory context, and its selection count would
        // stay raised.
        Swap(s.cur.bitmap, HBITMAP{});
        for (DcAttributes& saved : s.saved)
            Swap(saved.bitmap, HBITMAP{});
        s.memory = false;
    }
}

// The context keeps the pointer and does not own the image, so the image must outlive the
// attachment. Formats other than the three 32-bit ones are converted in place, which changes the
// caller's QImage.
BOOL CDC::AttachImage(QImage* image) {
    if (!image) return FALSE;
    ClearTarget(*this, *m_state);
    if (!m_hDC) Register(this);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        *image = image->convertToFormat(QImage::Format_RGB32);
    m_state->image = image;
    return TRUE;
}

// Hands the pointer back and forgets the window. Pens, colours, clipping and saved states stay as
// they were.
QImage* CDC::DetachImage() {
    QImage* image = m_state->image;
    m_state->image = nullptr;
    m_state->screenWindow = 0;
    return image;
}

QImage* CDC::Image() const {
    return DcTarget::ImageOf(*this);
}

BOOL CDC::AttachDevice(QPaintDevice* device, int logPixelsX, int logPixelsY) {
    if (!device) return FALSE;
    ClearTarget(*this, *m_state);
    if (!m_hDC) Register(this);
    auto painter = std::make_unique<QPainter>();
    // The old target has been cleared by now, so a failed begin leaves the context with nothing to
    // draw into. The new painter is stored only after it has started.
    if (!painter->begin(device)) return FALSE;
    m_state->device = device;
    m_state->devicePainter = std::move(painter);
    // A resolution of zero or less falls back to 96 dots per inch.
    m_state->logPixelsX = logPixelsX > 0 ? logPixelsX : 96;
    m_state->logPixelsY = logPixelsY > 0 ? logPixelsY : 96;
    return TRUE;
}

// The painter is ended before the device pointer is dropped, because a QPainter must finish while
// its device still exists. Calling this with no device attached does nothing.
void CDC::DetachDevice() {
    if (m_state->devicePainter && m_state->devicePainter->isActive()) m_state->devicePainter->end();
    m_state->devicePainter.reset();
    m_state->device = nullptr;
}

QPainter* CDC::DevicePainter() const {
    return m_state->devicePainter.get();
}

// Starts from default attributes and takes over just the resolution of the given context, or keeps
// 96 when there is none. The default bitmap fills the slot until the caller selects one.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
    DeleteDC();
    Register(this);
    m_state->memory = true;
    if (dc) {
        m_state->logPixelsX = dc->GetDeviceCaps(LOGPIXELSX);
        m_state->logPixelsY = dc->GetDeviceCaps(LOGPIXELSY);
    }
    Swap(m_state->cur.bitmap, DefaultBitmap());
    return TRUE;
}

// Resets the context instead of ending it: the saved states are dropped, the default objects are
// selected again and the handle stays registered. The same object can therefore be attached or
// made a memory context again.
BOOL CDC::DeleteDC() {
    const bool had = m_hDC != nullptr;
    DetachDevice();
    m_state->image = nullptr;
    // Each saved state holds its own selection counts, so these are released before the list is
    // cleared; otherwise the objects would count as selected for good.
    for (const DcAttributes& saved : m_state->saved)
        ReleaseAll(saved);
    m_state->saved.clear();
    ReleaseAll(m_state->cur);
    m_state->cur = DefaultAttributes();
    HoldAll(m_state->cur);
    m_state->memory = false;
    m_state->logPixelsX = m_state->logPixelsY = 96;
    return had;
}

int CDC::GetDeviceCaps(int index) const {
    const DcState& s = *m_state;
    int width = 0, height = 0;
    if (QImage* image = Image()) {
        width = image->width();
        height = image->height();
    } else if (s.device) {
        width = s.device->width();
        height = s.device->height();
    }
    // A context with an attached device is reported as a printer, and anything else as a raster
    // display.
    const bool printer = s.device != nullptr;
    switch (index) {
    case DRIVERVERSION:
        return 0x400;
    case TECHNOLOGY:
        return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES:
    case PHYSICALWIDTH:
        return width;
    case VERTRES:
    case PHYSICALHEIGHT:
        return height;
    case HORZSIZE:
        // Pixels to millimetres in integers, with 254/10 standing for 25.4 mm per inch: 960 pixels
        // at 96 per inch give 960 * 254 / 960 = 254 mm.
        return s.logPixelsX > 0 ? width * 254 / (s.logPixelsX * 10) : 0;
    case VERTSIZE:
        return s.logPixelsY > 0 ? height * 254 / (s.logPixelsY * 10) : 0;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX:
        return s.logPixelsX;
    case LOGPIXELSY:
        return s.logPixelsY;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return 0;
    default:
        return 0;
    }
}

// Selection ------------------------------------------------------------------

CPen* CDC::SelectObject(CPen* pen) {
    return pen ? CPen::FromHandle(static_cast<HPEN>(SelectObject(pen->m_hObject))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return brush ? CBrush::FromHandle(static_cast<HBRUSH>(SelectObject(brush->m_hObject)))
                 : nullptr;
}

CFont* CDC::SelectObject(CFont* font) {
    return font ? CFont::FromHandle(static_cast<HFONT>(SelectObject(font->m_hObject))) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(bitmap->m_hObject)))
                  : nullptr;
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (!object) return nullptr;
    // A region sets the clipping and replaces no object, so there is no previous object to return.
    if (AsRegion(object->m_hObject)) {
        SelectClipRgn(static_cast<CRgn*>(object));
        return nullptr;
    }
    return CGdiObject::FromHandle(SelectObject(object->m_hObject));
}

int CDC::SelectObject(CRgn* rgn) {
    return rgn ? SelectClipRgn(rgn) : ERROR;
}

// Returns the handle that was selected before, which callers keep to put back later. Null means
// that the object is unknown, of another kind, or a bitmap this context may not take.
HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    GdiObjectData* data = LookUp(object);
    if (!data) return nullptr;
    DcAttributes& a = m_state->cur;
    switch (data->kind) {
    case GdiKind::Pen:
        return Swap(a.pen, static_cast<HPEN>(object));
    case GdiKind::Brush:
        return Swap(a.brush, static_cast<HBRUSH>(object));
    case GdiKind::Font:
        return Swap(a.font, static_cast<HFONT>(object));
    case GdiKind::Bitmap:
        // Only a memory context takes a bitmap, and a bitmap is in one
        // memory context at a time.
        if (!m_state->memory) return nullptr;
        // Selecting the context's current bitmap again is allowed although its count is above
        // zero, and stock bitmaps may be shared between contexts.
        if (data->selectCount > 0 && a.bitmap != object && !data->stock) return nullptr;
        return Swap(a.bitmap, static_cast<HBITMAP>(object));
    case GdiKind::Region: {
        auto* region = static_cast<RegionData*>(data);
        a.hasClip = true;
        a.clip = region->region;
        // For a region the return value is the region kind cast to a handle, not an object;
        // callers must not select it back.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(RegionKind(a.clip)));
    }
    default:
        return nullptr;
    }
}

CGdiObject* CDC::SelectStockObject(int which) {
    return CGdiObject::FromHandle(SelectObject(GetStockObject(which)));
}

CPen* CDC::GetCurrentPen() const {
    return CPen::FromHandle(m_state->cur.pen);
}
CBrush* CDC::GetCurrentBrush() const {
    return CBrush::FromHandle(m_state->cur.brush);
}
CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(m_state->cur.font);
}
CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(m_state->cur.bitmap);
}

// Attributes -----------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF colour) {
    return std::exchange(m_state->cur.textColour, colour);
}
COLORREF CDC::SetBkColor(COLORREF colour) {
    return std::exchange(m_state->cur.bkColour, colour);
}
int CDC::SetBkMode(int mode) {
    // An unknown mode returns 0 and leaves the old mode in place; SetROP2 and SetPolyFillMode
    // below do the same.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(m_state->cur.bkMode, mode);
}
UINT CDC::SetTextAlign(UINT flags) {
    return std::exchange(m_state->cur.textAlign, flags);
}
int CDC::SetROP2(int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(m_state->cur.rop2, mode);
}
int CDC::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(m_state->cur.fillMode, mode);
}
CPoint CDC::SetBrushOrg(int x, int y) {
    QPoint old = std::exchange(m_state->cur.brushOrg, QPoint(x, y));
    return CPoint(old.x(), old.y());
}
COLORREF CDC::GetTextColor() const {
    return m_state->cur.textColour;
}
COLORREF CDC::GetBkColor() const {
    return m_state->cur.bkColour;
}
int CDC::GetBkMode() const {
    return m_state->cur.bkMode;
}
UINT CDC::GetTextAlign() const {
    return m_state->cur.textAlign;
}
int CDC::GetROP2() const {
    return m_state->cur.rop2;
}
int CDC::GetPolyFillMode() const {
    return m_state->cur.fillMode;
}
CPoint CDC::GetBrushOrg() const {
    return CPoint(m_state->cur.brushOrg.x(), m_state->cur.brushOrg.y());
}

// Saved states ---------------------------------------------------------------

int CDC::SaveDC() {
    m_state->saved.push_back(m_state->cur);
    HoldAll(m_state->saved.back());
    return static_cast<int>(m_state->saved.size());
}

BOOL CDC::RestoreDC(int savedDC) {
    auto& saved = m_state->saved;
    const int count = static_cast<int>(saved.size());
    // A negative value counts back from the newest state. With three states saved, -1 gives 3 + 1
    // - 1 = 3 and -3 gives 1, while 0 and -4 both fail the range check.
    const int level = savedDC < 0 ? count + 1 + savedDC : savedDC;
    if (level < 1 || level > count) return FALSE;
    // The saved state's selections move into the current state.
    ReleaseAll(m_state->cur);
    // The counts held by the saved copy now belong to the current state, so HoldAll must not be
    // called here.
    m_state->cur = saved[static_cast<size_t>(level - 1)];
    // States saved after the restored one are discarded and their selections released. Restoring
    // level 1 of 3 releases levels 2 and 3, and the resize then also drops level 1, whose counts
    // have moved.
    for (int i = level; i < count; ++i)
        ReleaseAll(saved[static_cast<size_t>(i)]);
    saved.resize(static_cast<size_t>(level - 1));
    return TRUE;
}

// Clipping -------------------------------------------------------------------

bool CDC::HasClip() const {
    return m_state->cur.hasClip;
}

namespace {
// The area that counts as everything when no clip is set: the image, the device, or, with no
// target, a square of 2^28 units centred on the origin, which acts as unlimited.
QRegion DeviceArea(const CDC& dc) {
    if (QImage* image = dc.Image()) return QRegion(image->rect());
    const DcState& s = DcTarget::StateOf(dc);
    if (s.device) return QRegion(0, 0, s.device->width(), s.device->height());
    return QRegion(-(1 << 27), -(1 << 27), 1 << 28, 1 << 28);
}
} // namespace

// A null region removes the clip. Otherwise the region is copied, so later changes to the CRgn do
// not affect the context.
int CDC::SelectClipRgn(CRgn* rgn) {
    DcAttributes& a = m_state->cur;
    if (!rgn) {
        a.hasClip = false;
        a.clip = QRegion();
        return SIMPLEREGION;
    }
    RegionData* region = AsRegion(rgn->m_hObject);
    if (!region) return ERROR;
    a.hasClip = true;
    a.clip = region->region;
    return RegionKind(a.clip);
}

int CDC::SelectClipRgn(CRgn* rgn, int mode) {
    if (mode == RGN_COPY) return SelectClipRgn(rgn);
    RegionData* region = rgn ? AsRegion(rgn->m_hObject) : nullptr;
    if (!region) return ERROR;
    DcAttributes& a = m_state->cur;
    // Without a clip, the modes combine with the whole target area: RGN_DIFF on a fresh 100 by 100
    // image leaves the image minus the region. An unknown mode returns before hasClip changes.
    const QRegion current = a.hasClip ? a.clip : DeviceArea(*this);
    switch (mode) {
    case RGN_AND:
        a.clip = current.intersected(region->region);
        break;
    case RGN_OR:
        a.clip = current.united(region->region);
        break;
    case RGN_XOR:
        a.clip = current.xored(region->region);
        break;
    case RGN_DIFF:
        a.clip = current.subtracted(region->region);
        break;
    default:
        return ERROR;
    }
    a.hasClip = true;
    return RegionKind(a.clip);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    DcAttributes& a = m_state->cur;
    const QRegion rect(ToQRect(left, top, right, bottom));
    // With no clip yet, the rectangle becomes the clip as it is, even where it reaches beyond the
    // target; GetClipBox cuts it to the target when asked. An empty rectangle clips everything
    // away.
    a.clip = a.hasClip ? a.clip.intersected(rect) : rect;
    a.hasClip = true;
    return RegionKind(a.clip);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    DcAttributes& a = m_state->cur;
    const QRegion current = a.hasClip ? a.clip : DeviceArea(*this);
    a.clip = current.subtracted(QRegion(ToQRect(left, top, right, bottom)));
    a.hasClip = true;
    return RegionKind(a.clip);
}

int CDC::GetClipBox(LPRECT rect) const {
    if (!rect) return ERROR;
    const DcAttributes& a = m_state->cur;
    const QRegion area = a.hasClip ? a.clip.intersected(DeviceArea(*this)) : DeviceArea(*this);
    if (area.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // QRect's right and bottom are the last pixels inside, so one is added to get exclusive edges:
    // a 100 pixel wide image reports 0 to 100.
    const QRect box = area.boundingRect();
    *rect = RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return RegionKind(area);
}

BOOL CDC::PtVisible(int x, int y) const {
    const DcAttributes& a = m_state->cur;
    if (a.hasClip && !a.clip.contains(QPoint(x, y))) return FALSE;
    return DeviceArea(*this).contains(QPoint(x, y));
}

// TRUE as soon as part of the rectangle lies inside both target and clip. An empty or inverted
// rectangle is not visible.
BOOL CDC::RectVisible(LPCRECT rect) const {
    if (!rect) return FALSE;
    const QRect r = ToQRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty()) return FALSE;
    const DcAttributes& a = m_state->cur;
    QRegion area = DeviceArea(*this);
    if (a.hasClip) area = area.intersected(a.clip);
    return area.intersects(r);
}

// Handle-based forms ---------------------------------------------------------

namespace {
// Contexts made by CreateCompatibleDC(HDC) belong to the handle.
std::unordered_set<CDC*>& HandleOwnedDCs() {
    static auto* set = new std::unordered_set<CDC*>;
    return *set;
}
} // namespace

HDC CreateCompatibleDC(HDC dc) {
    auto* memory = new CDC;
    memory->CreateCompatibleDC(CDC::FromHandle(dc));
    // The lock is taken after construction because the CDC constructor registers itself under the
    // same mutex and would otherwise deadlock. An unknown or null source handle still gives a
    // memory context with default resolution.
    std::lock_guard lock(g_dcMutex);
    HandleOwnedDCs().insert(memory);
    return memory->m_hDC;
}

BOOL DeleteDC(HDC dc) {
    CDC* context = CDC::FromHandle(dc);
    if (!context) return FALSE;
    bool owned;
    {
        std::lock_guard lock(g_dcMutex);
        // The block ends the lock before the delete below, as the destructor locks the same mutex
        // in Unregister.
        owned = HandleOwnedDCs().erase(context) > 0;
    }
    if (owned) {
        delete context;
        return TRUE;
    }
    // A context owned by a CDC object is just reset; the object itself stays with its owner.
    return context->DeleteDC();
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    CDC* context = CDC::FromHandle(dc);
    return context ? context->SelectObject(object) : nullptr;
}

int SelectClipRgn(HDC dc, HRGN rgn) {
    CDC* context = CDC::FromHandle(dc);
    if (!context) return ERROR;
    // A null region removes the clip, so it is passed on as null instead of being treated as an
    // error.
    return context->SelectClipRgn(rgn ? CRgn::FromHandle(rgn) : nullptr);
}

int GetDeviceCaps(HDC dc, int index) {
    CDC* context = CDC::FromHandle(dc);
    return context ? context->GetDeviceCaps(index) : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    CDC* context = CDC::FromHandle(dc);
    // A failed lookup returns CLR_INVALID, which cannot be mistaken for a previous colour such as
    // black, whose value is 0.
    return context ? context->SetTextColor(colour) : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    CDC* context = CDC::FromHandle(dc);
    return context ? context->SetBkColor(colour) : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    CDC* context = CDC::FromHandle(dc);
    return context ? context->SetBkMode(mode) : 0;
}

UINT SetTextAlign(HDC dc, UINT flags) {
    CDC* context = CDC::FromHandle(dc);
    return context ? context->SetTextAlign(flags) : 0xFFFFFFFFu;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    CDC* context = CDC::FromHandle(dc);
    if (!context) return FALSE;
    CPoint old = context->MoveTo(x, y);
    if (previous) *previous = old;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    CDC* context = CDC::FromHandle(dc);
    return context && context->LineTo(x, y);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    CDC* context = CDC::FromHandle(dc);
    return context && context->Rectangle(left, top, right, bottom);
}

int FillRect(HDC dc, LPCRECT rect, HBRUSH brush) {
    CDC* context = CDC::FromHandle(dc);
    CBrush* wrapper = CBrush::FromHandle(brush);
    // Context, brush and rectangle are all checked before drawing. The result reports that the
    // call was made, not how much was painted.
    if (!context || !wrapper || !rect) return 0;
    context->FillRect(rect, wrapper);
    return 1;
}

BOOL DrawFocusRect(HDC dc, LPCRECT rect) {
    CDC* context = CDC::FromHandle(dc);
    if (!context || !rect) return FALSE;
    context->DrawFocusRect(rect);
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    CDC* context = CDC::FromHandle(dc);
    return context && context->PatBlt(x, y, width, height, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    CDC* context = CDC::FromHandle(dst);
    // The source handle is looked up separately and may resolve to null, which goes to the method
    // as it is.
    return context && context->BitBlt(x, y, width, height, CDC::FromHandle(src), xSrc, ySrc, rop);
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    CDC* context = CDC::FromHandle(dc);
    return context && context->TextOut(x, y, text, count);
}

int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    CDC* context = CDC::FromHandle(dc);
    return context ? context->DrawText(text, count, rect, format) : 0;
}

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
    CDC* context = CDC::FromHandle(dc);
    if (!context || !size) return FALSE;
    *size = context->GetTextExtent(text, count);
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics) {
    CDC* context = CDC::FromHandle(dc);
    return context && context->GetTextMetrics(metrics);
}
