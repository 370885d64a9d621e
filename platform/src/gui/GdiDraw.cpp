// Lines, shapes, fills and block transfers. On images the work that has to
// match pixel for pixel (one-pixel lines, rectangle fills, raster
// operations, the focus rectangle) is done on the pixels directly; curves
// and wide pens go through an aliased QPainter. Other devices (printer
// pages) are drawn through their painter.
#include "GdiInternal.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kq {

// Picks the painter for one drawing call. An image target gets a new painter that lives as long as
// the scope, while another device lends its long-lived one. When neither can be used, the scope
// gets no painter, so callers test Active() before they ask for Painter().
PaintScope::PaintScope(const CDC& dc) {
    DcState& s = DcTarget::StateOf(dc);
    if (QImage* image = DcTarget::WriteTarget(dc)) {
        if (image->isNull()) return;
        m_own.emplace(image);
        if (!m_own->isActive()) return;
        m_painter = &*m_own;
    } else if (s.devicePainter && s.devicePainter->isActive()) {
        m_painter = s.devicePainter.get();
        // The device's painter outlives this scope, so its state is saved before the hints, the
        // clip and the caller's pen and brush change it. The destructor's restore() undoes all of
        // that.
        m_painter->save();
        m_restore = true;
    } else {
        return;
    }
    // Without smoothing, edges keep the pen's or brush's exact colour and line up with the pixels
    // that the direct routines write.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (s.cur.hasClip) m_painter->setClipRegion(s.cur.clip);
}

PaintScope::~PaintScope() {
    // Only the borrowed painter needs restoring; one made for an image simply ends with the scope.
    if (m_restore) m_painter->restore();
}

namespace {

// Expands eight bytes, one per row, into a colour tile. The highest bit is the leftmost pixel: a
// row of 0x80 gives `one` at x = 0 and `zero` at the other seven. PatternOf passes the text colour
// for clear bits and the background colour for set ones.
QImage MonoTile(const BYTE bits[8], QRgb zero, QRgb one) {
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < 8; ++x)
            row[x] = ((bits[y] >> (7 - x)) & 1) ? one : zero;
    }
    return tile;
}

// Draws one 8 by 8 cell that joins up with its neighbours when repeated. A horizontal hatch
// therefore needs just row 7, which gives one line in every eight, and the diagonals run on from
// corner to corner. A hatch value not listed leaves the whole tile in the paper colour.
QImage HatchTile(ULONG_PTR hatch, QRgb ink, QRgb paper) {
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (hatch) {
            case HS_HORIZONTAL:
                on = y == 7;
                break;
            case HS_VERTICAL:
                on = x == 7;
                break;
            case HS_FDIAGONAL:
                on = x == y;
                break;
            case HS_BDIAGONAL:
                on = x + y == 7;
                break;
            case HS_CROSS:
                on = x == 7 || y == 7;
                break;
            case HS_DIAGCROSS:
                on = x == y || x + y == 7;
                break;
            }
            row[x] = on ? ink : paper;
        }
    }
    return tile;
}

// The colour a brush gives each device pixel.
struct Pattern {
    // When set, the brush paints nothing and the other fields must not be used; At() would divide
    // by the size of an empty tile.
    bool none = true;
    bool solid = false;
    QRgb colour = 0;
    QImage tile;
    // Device point where a tile's top left corner falls. Neighbouring fills share it, so their
    // patterns meet without a seam.
    QPoint origin;

    // Reads the tile as 32-bit pixels, so a bitmap pattern has to be in such a format already. The
    // alpha byte is forced to opaque.
    QRgb At(int x, int y) const {
        if (solid) return colour;
        const int w = tile.width(), h = tile.height();
        int tx = (x - origin.x()) % w, ty = (y - origin.y()) % h;
        // C++ remainders keep the sign of the dividend. With an 8-pixel tile and origin 0, x = -3
        // gives -3, which this turns into column 5.
        if (tx < 0) tx += w;
        if (ty < 0) ty += h;
        return reinterpret_cast<const QRgb*>(tile.constScanLine(ty))[tx] | 0xFF000000u;
    }
};

// Resolves a brush against the context's present colours and origin. Hatch and mono tiles have
// those colours baked in, so a Pattern is built for each drawing call and is out of date once the
// text or background colour changes.
Pattern PatternOf(HBRUSH brush, const DcAttributes& a) {
    Pattern p;
    BrushData* data = AsBrush(brush);
    if (!data || data->log.lbStyle == BS_NULL) return p;
    p.none = false;
    p.origin = a.brushOrg;
    switch (data->log.lbStyle) {
    case BS_SOLID:
        p.solid = true;
        p.colour = ToRgb(data->log.lbColor);
        break;
    case BS_HATCHED:
        p.tile = HatchTile(data->log.lbHatch, ToRgb(data->log.lbColor), ToRgb(a.bkColour));
        break;
    case BS_PATTERN:
        p.tile = data->monoPattern
                     ? MonoTile(data->monoBits, ToRgb(a.textColour), ToRgb(a.bkColour))
                     : data->pattern;
        // A pattern brush without a usable bitmap counts as painting nothing, which keeps At()
        // away from an empty tile.
        if (p.tile.isNull()) p.none = true;
        break;
    default:
        p.none = true;
        break;
    }
    return p;
}

struct PenInfo {
    bool null = true;
    int style = PS_SOLID;
    int width = 1;
    QRgb colour = 0xFF000000u;
};

// Reduces the selected pen to what the drawing code tells apart: none, solid of some width, or
// styled at one pixel. A missing pen keeps the defaults and so counts as null.
PenInfo PenOf(const DcAttributes& a) {
    PenInfo info;
    PenData* data = AsPen(a.pen);
    if (!data) return info;
    info.style = static_cast<int>(data->log.lopnStyle & PS_STYLE_MASK);
    // Taken before the style is rewritten below: a null pen with width 3 has its style turned into
    // PS_SOLID, and only this flag still says that it draws nothing.
    info.null = info.style == PS_NULL;
    // A pen of width 0 is drawn one pixel wide.
    info.width = std::max<int>(1, data->log.lopnWidth.x);
    info.colour = ToRgb(data->log.lopnColor);
    // Styled lines exist only for one-pixel pens.
    if (info.width > 1 && info.style != PS_INSIDEFRAME) info.style = PS_SOLID;
    if (info.style == PS_INSIDEFRAME) info.style = PS_SOLID;
    return info;
}

// On/off runs of the styled one-pixel pens, in pixels.
std::vector<int> DashRuns(int style) {
    // Entries at even positions are drawn and those at odd positions are gaps, which RasterLine
    // relies on. An empty list means an unbroken line.
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Binary raster operation on 24-bit colours: bit k of (rop - 1) is the
// result for pen bit P and destination bit D with k = 2P + D.
inline QRgb Rop2(int rop, QRgb pen, QRgb dst) {
    if (rop == R2_COPYPEN) return pen | 0xFF000000u;
    // For example R2_XORPEN is 7, so the table is 6, binary 0110: pen without destination, or
    // destination without pen, which is the exclusive or.
    const unsigned table = static_cast<unsigned>(rop - 1);
    QRgb r = 0;
    if (table & 8) r |= pen & dst;
    if (table & 4) r |= pen & ~dst;
    if (table & 2) r |= ~pen & dst;
    if (table & 1) r |= ~pen & ~dst;
    // The complements above also set bits in the top byte, so it is cleared and then made opaque.
    return (r & 0xFFFFFFu) | 0xFF000000u;
}

// Ternary raster operation: bit k of the code is the result for pattern
// bit P, source bit S and destination bit D with k = 4P + 2S + D.
inline QRgb Rop3(unsigned code, QRgb p, QRgb s, QRgb d) {
    // The common codes are computed directly because this runs once per pixel; the loop below
    // would give the same results for them.
    switch (code) {
    case 0xCC:
        return s | 0xFF000000u;
    case 0x88:
        return (s & d) | 0xFF000000u;
    case 0x66:
        return ((s ^ d) & 0xFFFFFFu) | 0xFF000000u;
    case 0xEE:
        return (s | d) | 0xFF000000u;
    case 0xF0:
        return p | 0xFF000000u;
    case 0x5A:
        return ((p ^ d) & 0xFFFFFFu) | 0xFF000000u;
    case 0x55:
        return (~d & 0xFFFFFFu) | 0xFF000000u;
    case 0x00:
        return 0xFF000000u;
    case 0xFF:
        return 0xFFFFFFFFu;
    default:
        break;
    }
    // Each set bit of the code adds the case it stands for. Code 0xB8 has bits 3, 4, 5 and 7,
    // which come down to (S & D) | (P & ~S): a white source keeps the destination and a black one
    // takes the pattern.
    QRgb r = 0;
    for (unsigned k = 0; k < 8; ++k) {
        if (!((code >> k) & 1)) continue;
        r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return (r & 0xFFFFFFu) | 0xFF000000u;
}

inline bool RopUsesSource(unsigned code) {
    // The source matters if flipping S changes the result for some P and D. Shifting by 2 lines up
    // the bits with S = 1 under those with S = 0, and 0x33 keeps one bit of each pair. 0xCC leaves
    // 0x33, so it uses the source; 0xF0 leaves 0.
    return ((code >> 2) ^ code) & 0x33;
}
inline bool RopUsesPattern(unsigned code) {
    // The same test for P, whose two halves lie four bits apart: 0xF0 leaves 0x0F and uses the
    // pattern, 0xCC leaves 0.
    return ((code >> 4) ^ code) & 0x0F;
}

// The pixels of an image target and the area drawing may touch.
struct Pixels {
    QImage* image = nullptr;
    // Lies within the image, so a pixel that passes Visible() can be handed to At(), which checks
    // nothing itself.
    QRegion area;
    bool simple = true; // area is one rectangle
    // Bounds of the area. They decide visibility only while `simple` is set; with several
    // rectangles they also take in pixels outside the clip.
    QRect box;

    bool Valid() const { return image != nullptr; }
    bool Visible(int x, int y) const {
        return simple ? box.contains(x, y) : area.contains(QPoint(x, y));
    }
    QRgb& At(int x, int y) { return reinterpret_cast<QRgb*>(image->scanLine(y))[x]; }
};

// Gathers what the direct pixel routines need. The result is not Valid() when the context has no
// image to write to, and callers then turn to PaintScope.
Pixels PixelsOf(const CDC& dc) {
    Pixels px;
    QImage* image = DcTarget::WriteTarget(dc);
    if (!image || image->isNull()) return px;
    const DcAttributes& a = DcTarget::StateOf(dc).cur;
    px.area = QRegion(image->rect());
    if (a.hasClip) px.area = px.area.intersected(a.clip);
    // An empty area also counts as simple: its box is empty, so no pixel is visible.
    px.simple = px.area.rectCount() <= 1;
    px.box = px.area.boundingRect();
    // QImage shares its pixels between copies. Detaching first keeps the writes that follow out of
    // images copied from this one earlier.
    image->detach();
    px.image = image;
    return px;
}

// Converts from edges where right and bottom are excluded to QRect, whose right and bottom are
// included. RectOf(2, 3, 5, 4) covers columns 2 to 4 of row 3. Reversed or equal edges give an
// empty rectangle.
QRect RectOf(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return QRect();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Fills a rectangle with a brush pattern mixed by a binary raster operation.
void FillPixels(Pixels& px, const QRect& rect, const Pattern& pattern, int rop) {
    if (pattern.none || rect.isEmpty() || rop == R2_NOP) return;
    // The rectangles of a region never overlap, so each pixel is mixed exactly once. An operation
    // such as R2_XORPEN would cancel itself on a pixel met twice.
    for (const QRect& r : px.area.intersected(rect)) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(px.image->scanLine(y));
            // A plain copy of one colour doesn't depend on the old pixels, so the row can be
            // filled in one go.
            if (pattern.solid && rop == R2_COPYPEN) {
                std::fill(row + r.left(), row + r.right() + 1, pattern.colour);
                continue;
            }
            for (int x = r.left(); x <= r.right(); ++x)
                row[x] = Rop2(rop, pattern.At(x, y), row[x]);
        }
    }
}

// The steps of a one-pixel line from (x, y) to (bx, by): each moves one
// pixel along the longer axis and, when the error runs out, one along the
// other.
struct LineSteps {
    // The declaration order matters: members are initialised in this order, and err and steps are
    // computed from dx and dy. From (0, 0) to (4, 2), err starts at 2 and the points visited are
    // (0, 0), (1, 0), (2, 1) and (3, 1); the fourth step arrives at (4, 2).
    int dx, dy, sx, sy, err, steps;
    LineSteps(int x, int y, int bx, int by)
        : dx(std::abs(bx - x)), dy(std::abs(by - y)), sx(bx > x ? 1 : -1), sy(by > y ? 1 : -1),
          err((dx >= dy ? dx : dy) / 2), steps(std::max(dx, dy)) {}
    void Advance(int& x, int& y) {
        if (dx >= dy) {
            x += sx;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        } else {
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
};

// A one-pixel line from a to b, leaving out b. The style position carries
// on from segment to segment of one figure.
void RasterLine(Pixels& px, QPoint a, QPoint b, const PenInfo& pen, const DcAttributes& attrs,
                int& stylePos) {
    // Leaving out b lets segments be chained: each joint is drawn by the segment that starts
    // there, so raster operations touch it once. If a equals b there are no steps and nothing is
    // drawn.
    if (pen.null || attrs.rop2 == R2_NOP) return;
    const std::vector<int> runs = DashRuns(pen.style);
    int period = 0;
    for (int run : runs)
        period += run;
    const QRgb gap = ToRgb(attrs.bkColour);
    const bool opaqueGaps = attrs.bkMode == OPAQUE;

    int x = a.x(), y = a.y();
    LineSteps line(x, y, b.x(), b.y());
    for (int i = 0; i < line.steps; ++i) {
        bool on = true;
        if (period > 0) {
            // Finds the run that holds this position. For PS_DASHDOT the runs 9, 6, 3, 6 repeat
            // every 24 pixels; position 16 passes the first two, leaving 1 within the third run,
            // which has an even index and is drawn.
            int pos = stylePos % period;
            int k = 0;
            while (pos >= runs[static_cast<size_t>(k)])
                pos -= runs[static_cast<size_t>(k++)];
            on = (k % 2) == 0;
            // Advances for hidden pixels too, so the dashes stay in place whatever the clip
            // covers.
            ++stylePos;
        }
        if (px.Visible(x, y)) {
            QRgb& dst = px.At(x, y);
            if (on)
                dst = Rop2(attrs.rop2, pen.colour, dst);
            else if (opaqueGaps)
                dst = Rop2(attrs.rop2, gap, dst);
        }
        line.Advance(x, y);
    }
}

// Gives the painter's counterpart of a binary raster operation. Plain copying takes the default,
// and so do black and white, for which MakeQPen changes the pen colour instead.
QPainter::CompositionMode CompositionFor(int rop) {
    switch (rop) {
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

QPen MakeQPen(const PenInfo& pen, int rop) {
    if (pen.null || rop == R2_NOP) return QPen(Qt::NoPen);
    QColor colour = QColor::fromRgb(pen.colour);
    if (rop == R2_BLACK) colour = Qt::black;
    if (rop == R2_WHITE) colour = Qt::white;
    if (pen.width <= 1) {
        // Width 0 makes a cosmetic pen, which stays one pixel wide under any transformation of the
        // painter. The flat cap stops each dash from growing into the gaps.
        QPen qpen(colour, 0);
        qpen.setCapStyle(Qt::FlatCap);
        const std::vector<int> runs = DashRuns(pen.style);
        if (!runs.empty()) qpen.setDashPattern(QList<qreal>(runs.begin(), runs.end()));
        return qpen;
    }
    QPen qpen(colour, pen.width);
    // Round caps and joins let the segments of a wide line meet without notches.
    qpen.setCapStyle(Qt::RoundCap);
    qpen.setJoinStyle(Qt::RoundJoin);
    return qpen;
}

// Sets everything a shape takes from the context, so that nothing is left over from earlier use of
// the painter. No brush means outline only. The brush origin is set here because a QBrush made
// from a tile doesn't carry it.
void PreparePainter(QPainter& p, const DcAttributes& a, const PenInfo& pen,
                    const std::optional<QBrush>& brush) {
    p.setCompositionMode(CompositionFor(a.rop2));
    p.setPen(MakeQPen(pen, a.rop2));
    p.setBrush(brush ? *brush : QBrush(Qt::NoBrush));
    p.setBrushOrigin(a.brushOrg);
    p.setBackground(ToQColor(a.bkColour));
    // In opaque mode the painter fills the gaps of dashed lines with the background colour, as
    // RasterLine does itself.
    p.setBackgroundMode(a.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
}

// Lines that the painter draws: wide pens and other devices.
void PaintLines(const CDC& dc, const QPoint* points, int count, bool closed) {
    const DcAttributes& a = DcTarget::StateOf(dc).cur;
    const PenInfo pen = PenOf(a);
    if (pen.null || a.rop2 == R2_NOP || count < 2) return;
    PaintScope scope(dc);
    if (!scope.Active()) return;
    QPainter& p = scope.Painter();
    // Drawn without a brush, so a closed figure gets its last edge from drawPolygon but no
    // filling.
    PreparePainter(p, a, pen, std::nullopt);
    if (closed)
        p.drawPolygon(points, count);
    else
        p.drawPolyline(points, count);
}

// Solid one-pixel pens copying their colour onto an image whose clip is at
// most one rectangle: RasterLine's pixels, stepped without a region test per
// pixel and without allocating. Charts draw thousands of such lines a frame.
struct FastLines {
    // Points into the image's own buffer, so it is good only until that image is detached, resized
    // or replaced. It is fetched anew for each figure.
    QRgb* bits = nullptr;
    qsizetype stride = 0; // pixels from one row to the next
    QRect box;            // the pixels drawing may touch
    QRgb colour = 0;
    int limit = 0; // segments longer than this are left to the painter
};

// Tells whether the shortcut applies and, if so, fills in f. The pen, operation and clip must be
// as simple as FastLine assumes, since it tests none of them. On false, f may be partly filled and
// must not be used.
bool FastLinesOf(const CDC& dc, FastLines& f) {
    const DcAttributes& a = DcTarget::StateOf(dc).cur;
    if (a.rop2 != R2_COPYPEN || (a.hasClip && a.clip.rectCount() > 1)) return false;
    QImage* image = DcTarget::WriteTarget(dc);
    if (!image || image->isNull() || image->depth() != 32) return false;
    const PenInfo pen = PenOf(a);
    if (pen.null || pen.width > 1 || pen.style != PS_SOLID) return false;
    f.box = image->rect();
    if (a.hasClip) f.box &= a.clip.boundingRect();
    // Must come before bits() is stored, so that the pointer refers to pixels this image doesn't
    // share.
    image->detach();
    f.bits = reinterpret_cast<QRgb*>(image->bits());
    f.stride = image->bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    f.colour = Rop2(R2_COPYPEN, pen.colour, 0);
    // An 800 by 600 image gives 4 * 1400 + 65536 = 71136 pixels. StrokeFigure computes the same
    // bound, so both paths hand the same lines to the painter.
    f.limit = 4 * (image->width() + image->height()) + (1 << 16);
    return true;
}

// One line from (x, y) to (bx, by), leaving out the end, as RasterLine
// steps it.
void FastLine(const FastLines& f, int x, int y, int bx, int by) {
    const int dx = std::abs(bx - x), dy = std::abs(by - y);
    const int steps = std::max(dx, dy);
    // Every pixel lies within the rectangle of the two ends.
    const QRect span(QPoint(std::min(x, bx), std::min(y, by)),
                     QPoint(std::max(x, bx), std::max(y, by)));
    // Lines wholly outside the box are dropped without being stepped, and a line of no length
    // draws nothing.
    if (steps == 0 || !f.box.intersects(span)) return;
    const int sx = bx > x ? 1 : -1, sy = by > y ? 1 : -1;
    int err = (dx >= dy ? dx : dy) / 2;
    // With both ends inside the box no pixel needs a test, and a pointer can walk the buffer. The
    // stepping has to stay the same as in LineSteps, or a line would change shape when it crosses
    // the clip edge.
    if (f.box.contains(span)) {
        QRgb* p = f.bits + static_cast<qsizetype>(y) * f.stride + x;
        const qsizetype row = sy * f.stride;
        if (dx >= dy) {
            for (int i = 0; i < steps; ++i) {
                *p = f.colour;
                p += sx;
                err -= dy;
                if (err < 0) {
                    p += row;
                    err += dx;
                }
            }
        } else {
            for (int i = 0; i < steps; ++i) {
                *p = f.colour;
                p += row;
                err -= dx;
                if (err < 0) {
                    p += sx;
                    err += dy;
                }
            }
        }
        return;
    }
    const int left = f.box.left(), right = f.box.right(), top = f.box.top(),
              bottom = f.box.bottom();
    // A partly visible line is still stepped from its true start. Beginning at the edge of the box
    // would change the error term and shift the visible pixels.
    LineSteps line(x, y, bx, by);
    for (int i = 0; i < steps; ++i) {
        if (x >= left && x <= right && y >= top && y <= bottom)
            f.bits[static_cast<qsizetype>(y) * f.stride + x] = f.colour;
        line.Advance(x, y);
    }
}

// These overloads let FastStroke read QPoint and POINT alike, so Polyline can pass its caller's
// array without copying it.
inline int XOf(const QPoint& p) {
    return p.x();
}
inline int YOf(const QPoint& p) {
    return p.y();
}
inline int XOf(const POINT& p) {
    return p.x;
}
inline int YOf(const POINT& p) {
    return p.y;
}

// A figure's outline on the fast path; false (nothing drawn) when one of
// its lines is so long that the general path leaves it to the painter.
template <class Point>
bool FastStroke(const FastLines& f, const Point* points, int count, bool closed) {
    // All these lengths are checked before the first pixel is set, so a refusal leaves the image
    // untouched and the caller can draw the figure another way. 64-bit differences keep far-apart
    // coordinates from overflowing.
    for (int i = 0; i + 1 < count; ++i) {
        const qint64 dx = qint64(XOf(points[i + 1])) - XOf(points[i]);
        const qint64 dy = qint64(YOf(points[i + 1])) - YOf(points[i]);
        if (std::max(std::abs(dx), std::abs(dy)) > f.limit) return false;
    }
    for (int i = 0; i + 1 < count; ++i)
        FastLine(f, XOf(points[i]), YOf(points[i]), XOf(points[i + 1]), YOf(points[i + 1]));
    if (closed)
        FastLine(f, XOf(points[count - 1]), YOf(points[count - 1]), XOf(points[0]), YOf(points[0]));
    return true;
}

// The outline of a figure with the current pen.
void StrokeFigure(const CDC& dc, const QPoint* points, int count, bool closed) {
    const DcAttributes& a = DcTarget::StateOf(dc).cur;
    const PenInfo pen = PenOf(a);
    if (pen.null || count < 2) return;
    FastLines fast;
    if (FastLinesOf(dc, fast) && FastStroke(fast, points, count, closed)) return;
    Pixels px = PixelsOf(dc);
    // Pixel stepping for one-pixel pens; lines far longer than the image
    // are left to the painter, which clips them before stepping.
    const int limit = 4 * (px.Valid() ? px.image->width() + px.image->height() : 0) + (1 << 16);
    bool huge = false;
    for (int i = 0; i + 1 < count && !huge; ++i) {
        const qint64 dx = qint64(points[i + 1].x()) - points[i].x();
        const qint64 dy = qint64(points[i + 1].y()) - points[i].y();
        huge = std::max(std::abs(dx), std::abs(dy)) > limit;
    }
    if (px.Valid() && pen.width <= 1 && !huge) {
        // One counter serves the whole figure, including the closing segment, so the dashes run on
        // around the corners.
        int stylePos = 0;
        for (int i = 0; i + 1 < count; ++i)
            RasterLine(px, points[i], points[i + 1], pen, a, stylePos);
        if (closed) RasterLine(px, points[count - 1], points[0], pen, a, stylePos);
        return;
    }
    PaintLines(dc, points, count, closed);
}

std::vector<QPoint> ToQPoints(const POINT* points, int count) {
    std::vector<QPoint> out;
    out.reserve(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        out.emplace_back(points[i].x, points[i].y);
    return out;
}

// Qt angles (degrees counter-clockwise from 3 o'clock) of the radial
// points of an arc.
double AngleOf(const QRectF& box, int x, int y) {
    const QPointF c = box.center();
    return std::atan2(-(y - c.y()), x - c.x()) * 180.0 / M_PI;
}

// Qt measures arcs in sixteenths of a degree, from the start counter-clockwise. From 12 o'clock
// (90) to 3 o'clock (0) the difference is -90, which becomes 270 and a span of 4320. Equal
// directions give 360, the whole ellipse.
void ArcSpan(const QRect& box, int xs, int ys, int xe, int ye, int& start16, int& span16) {
    const double a = AngleOf(QRectF(box), xs, ys);
    double span = AngleOf(QRectF(box), xe, ye) - a;
    while (span <= 0)
        span += 360.0;
    start16 = static_cast<int>(std::lround(a * 16));
    span16 = static_cast<int>(std::lround(span * 16));
}

} // namespace

// Gives no value when the brush paints nothing, so callers must test before using it. A tile comes
// without its origin, which has to be set on the painter separately.
std::optional<QBrush> MakeQBrush(HBRUSH brush, const DcAttributes& a) {
    Pattern pattern = PatternOf(brush, a);
    if (pattern.none) return std::nullopt;
    if (pattern.solid) return QBrush(QColor::fromRgb(pattern.colour));
    return QBrush(pattern.tile);
}

} // namespace kq

using namespace kq;

// Lines -----------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y) {
    QPoint old = std::exchange(State().cur.position, QPoint(x, y));
    return CPoint(old.x(), old.y());
}

CPoint CDC::GetCurrentPosition() const {
    return CPoint(State().cur.position.x(), State().cur.position.y());
}

BOOL CDC::LineTo(int x, int y) {
    // The end point is left out of the line but becomes the current position, so a following
    // LineTo draws it as its first pixel. From (0, 0), LineTo(3, 0) sets columns 0 to 2 and the
    // next line begins at column 3.
    const QPoint points[2] = {State().cur.position, QPoint(x, y)};
    StrokeFigure(*this, points, 2, false);
    State().cur.position = QPoint(x, y);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count) {
    if (!points || count < 2) return FALSE;
    FastLines fast;
    // Tried here first because it works on the caller's points directly; the vector below is built
    // only when the shortcut refuses.
    if (FastLinesOf(*this, fast) && FastStroke(fast, points, count, false)) return TRUE;
    const std::vector<QPoint> qpoints = ToQPoints(points, count);
    StrokeFigure(*this, qpoints.data(), count, false);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
    if (!points || count < 2) return FALSE;
    const std::vector<QPoint> qpoints = ToQPoints(points, count);
    const DcAttributes& a = State().cur;
    if (auto brush = MakeQBrush(a.brush, a)) {
        // The fill is drawn without a pen and first, so the outline ends up on top. The block also
        // ends the painter before StrokeFigure, which may write pixels or open another one; Qt
        // allows one active painter per image.
        PaintScope scope(*this);
        if (scope.Active()) {
            QPainter& p = scope.Painter();
            PreparePainter(p, a, PenInfo{}, brush);
            p.drawPolygon(qpoints.data(), count,
                          a.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        }
    }
    StrokeFigure(*this, qpoints.data(), count, true);
    return TRUE;
}

// The fill leaves out the border that a one-pixel pen draws, so a raster operation doesn't mix
// those pixels twice. For (0, 0, 10, 10) with a pen, the fill covers 1 to 8 and the outline runs
// along 0 and 9.
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const DcAttributes& a = State().cur;
    const PenInfo pen = PenOf(a);
    Pixels px = PixelsOf(*this);
    const Pattern pattern = PatternOf(a.brush, a);
    // Without a pen the filled area is one pixel smaller each way.
    const QRect inside = pen.null ? RectOf(left, top, right - 1, bottom - 1)
                                  : RectOf(left + 1, top + 1, right - 1, bottom - 1);
    if (px.Valid()) {
        FillPixels(px, inside, pattern, a.rop2);
    } else if (!pattern.none) {
        PaintScope scope(*this);
        if (scope.Active()) {
            scope.Painter().setBrushOrigin(a.brushOrg);
            // MakeQBrush has a value here, as it is built from the same pattern that was just
            // found not to be none.
            scope.Painter().fillRect(inside, *MakeQBrush(a.brush, a));
        }
    }
    if (pen.null || right - left < 1 || bottom - top < 1) return TRUE;
    if (pen.width > 1 && px.Valid() && pen.style == PS_SOLID) {
        // A wide pen is centred on the outline.
        const int w = pen.width, h = w / 2;
        Pattern ink;
        ink.none = false;
        ink.solid = true;
        ink.colour = pen.colour;
        // With a pen of width 3, left 10 and right 20, this spans columns 9 to 20. Taking 3 off
        // each side leaves bands at 9 to 11 and 18 to 20, centred on the outline's columns 10 and
        // 19.
        const QRect outer = RectOf(left - h, top - h, right - 1 - h + w, bottom - 1 - h + w);
        const QRect inner = outer.adjusted(w, w, -w, -w);
        // As one region, the four sides share no pixels at the corners. In a rectangle too small
        // to have an inside, the inner part is empty and the whole outer block is filled.
        QRegion ring = QRegion(outer).subtracted(QRegion(inner));
        for (const QRect& r : ring)
            FillPixels(px, r, ink, a.rop2);
        return TRUE;
    }
    const QPoint corners[4] = {QPoint(left, top), QPoint(right - 1, top),
                               QPoint(right - 1, bottom - 1), QPoint(left, bottom - 1)};
    if ((right - left == 1 || bottom - top == 1) && px.Valid()) {
        // Here the outline would go along the line and back again, setting most pixels twice, and
        // an exclusive or would erase them. Filling the block touches each pixel once.
        Pattern ink;
        ink.none = false;
        ink.solid = true;
        ink.colour = pen.colour;
        FillPixels(px, RectOf(left, top, right, bottom), ink, a.rop2);
        return TRUE;
    }
    StrokeFigure(*this, corners, 4, true);
    return TRUE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height) {
    const DcAttributes& a = State().cur;
    PaintScope scope(*this);
    if (!scope.Active()) return TRUE;
    QPainter& p = scope.Painter();
    PreparePainter(p, a, PenOf(a), MakeQBrush(a.brush, a));
    // Qt draws a one-pixel outline one pixel beyond the rectangle's width and height, hence the 1
    // taken off: edges 0 and 10 give a width of 9 and an outline from 0 to 9. The corner sizes are
    // full ellipse axes, halved here into radii.
    p.drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), width / 2.0,
                      height / 2.0);
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    const DcAttributes& a = State().cur;
    PaintScope scope(*this);
    if (!scope.Active()) return TRUE;
    QPainter& p = scope.Painter();
    PreparePainter(p, a, PenOf(a), MakeQBrush(a.brush, a));
    p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    return TRUE;
}

BOOL CDC::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
              int yEnd) {
    const DcAttributes& a = State().cur;
    PaintScope scope(*this);
    if (!scope.Active()) return TRUE;
    QPainter& p = scope.Painter();
    // An arc has no inside, so no brush is passed; Pie, which uses the same angles, passes one.
    PreparePainter(p, a, PenOf(a), std::nullopt);
    const QRect box(left, top, right - left - 1, bottom - top - 1);
    int start = 0, span = 0;
    ArcSpan(box, xStart, yStart, xEnd, yEnd, start, span);
    p.drawArc(box, start, span);
    return TRUE;
}

BOOL CDC::Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
              int yEnd) {
    const DcAttributes& a = State().cur;
    PaintScope scope(*this);
    if (!scope.Active()) return TRUE;
    QPainter& p = scope.Painter();
    PreparePainter(p, a, PenOf(a), MakeQBrush(a.brush, a));
    const QRect box(left, top, right - left - 1, bottom - top - 1);
    int start = 0, span = 0;
    ArcSpan(box, xStart, yStart, xEnd, yEnd, start, span);
    p.drawPie(box, start, span);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
    Pixels px = PixelsOf(*this);
    if (px.Valid()) {
        // Outside the clip or the image nothing is written, and the caller learns it from
        // CLR_INVALID.
        if (!px.Visible(x, y)) return CLR_INVALID;
        px.At(x, y) = ToRgb(colour);
        return colour & 0xFFFFFF;
    }
    PaintScope scope(*this);
    if (!scope.Active()) return CLR_INVALID;
    scope.Painter().fillRect(QRect(x, y, 1, 1), ToQColor(colour));
    return colour & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const {
    QImage* image = Image();
    // The bounds are tested before the pixel is read. A context without an image has nothing to
    // read back and gives CLR_INVALID.
    if (!image || !image->rect().contains(x, y) || !PtVisible(x, y)) return CLR_INVALID;
    return FromRgb(image->pixel(x, y));
}

// Fills -----------------------------------------------------------------------

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    if (!rect || !brush) return;
    const QRect area = RectOf(rect->left, rect->top, rect->right, rect->bottom);
    const DcAttributes& a = State().cur;
    const HBRUSH handle = static_cast<HBRUSH>(brush->m_hObject);
    Pixels px = PixelsOf(*this);
    if (px.Valid()) {
        // Always a plain copy, whatever raster operation is set for the context. The brush is the
        // one passed in, but the colours of its hatch or mono pattern come from the context.
        FillPixels(px, area, PatternOf(handle, a), R2_COPYPEN);
        return;
    }
    auto qbrush = MakeQBrush(handle, a);
    if (!qbrush || area.isEmpty()) return;
    PaintScope scope(*this);
    if (!scope.Active()) return;
    scope.Painter().setBrushOrigin(a.brushOrg);
    scope.Painter().fillRect(area, *qbrush);
}

// The background colour changes even when the rectangle is empty or wholly clipped; only a null
// rectangle leaves it alone.
void CDC::FillSolidRect(LPCRECT rect, COLORREF colour) {
    if (!rect) return;
    // Like the opaque text output it stands for, it leaves the colour as
    // the background colour.
    State().cur.bkColour = colour;
    const QRect area = RectOf(rect->left, rect->top, rect->right, rect->bottom);
    Pixels px = PixelsOf(*this);
    if (px.Valid()) {
        Pattern solid;
        solid.none = false;
        solid.solid = true;
        solid.colour = ToRgb(colour);
        FillPixels(px, area, solid, R2_COPYPEN);
        return;
    }
    if (area.isEmpty()) return;
    PaintScope scope(*this);
    if (scope.Active()) scope.Painter().fillRect(area, ToQColor(colour));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
    // Negative sizes extend left or up: x = 10 with cx = -4 fills columns 6 to 9.
    const RECT rect{std::min(x, x + cx), std::min(y, y + cy), std::max(x, x + cx),
                    std::max(y, y + cy)};
    FillSolidRect(&rect, colour);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (!rect || !brush || rect->right <= rect->left || rect->bottom <= rect->top) return;
    // Four strips, each one pixel thick and lying inside the rectangle. They overlap at the
    // corners, which does no harm because FillRect copies rather than mixes.
    const RECT edges[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
                           {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                           {rect->left, rect->top, rect->left + 1, rect->bottom},
                           {rect->right - 1, rect->top, rect->right, rect->bottom}};
    for (const RECT& edge : edges)
        CDC::FillRect(&edge, brush);
}

void CDC::InvertRect(LPCRECT rect) {
    // DSTINVERT depends on neither brush nor source, so this works with any brush selected. The
    // qualified call stays with CDC's own PatBlt even if a derived class overrides it.
    if (rect)
        CDC::PatBlt(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                    DSTINVERT);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    if (!rect) return;
    const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // The top and left strips stop one pixel short, so the top right and bottom left corners
    // belong to the bottomRight colour. As FillSolidRect sets the background colour, the context
    // is left with bottomRight there.
    const RECT top{l, t, r - 1, t + 1}, left{l, t, l + 1, b - 1};
    const RECT right{r - 1, t, r, b}, bottom{l, b - 1, r, b};
    CDC::FillSolidRect(&top, topLeft);
    CDC::FillSolidRect(&left, topLeft);
    CDC::FillSolidRect(&right, bottomRight);
    CDC::FillSolidRect(&bottom, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    const RECT rect{x, y, x + cx, y + cy};
    Draw3dRect(&rect, topLeft, bottomRight);
}

void CDC::DrawFocusRect(LPCRECT rect) {
    if (!rect) return;
    Pixels px = PixelsOf(*this);
    if (!px.Valid()) return; // nothing to invert on paper
    const QRect r = RectOf(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty()) return;
    // Every other pixel of the border, on the device's checkerboard, each
    // pixel once: inverting twice gives the pixels back.
    auto flip = [&](int x, int y) {
        if (((x + y) & 1) == 0 && px.Visible(x, y)) px.At(x, y) ^= 0x00FFFFFFu;
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        flip(x, r.top());
        // In a rectangle one pixel high the top and bottom rows are the same, and a second flip
        // would undo the first. The test on the right column guards a width of one pixel likewise.
        if (r.bottom() > r.top()) flip(x, r.bottom());
    }
    // Starts below the top row and stops above the bottom one, because the corners were already
    // flipped with the rows.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        flip(r.left(), y);
        if (r.right() > r.left()) flip(r.right(), y);
    }
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    IconData* data = AsIcon(icon);
    if (!data) return FALSE;
    PaintScope scope(*this);
    if (scope.Active()) scope.Painter().drawImage(x, y, data->image);
    return TRUE;
}

// Block transfers ---------------------------------------------------------------

namespace {

// Raster operation of a source image block onto a context's pixels. The
// source block starts at srcOrigin of src and has the size of dst.
void BlitPixels(Pixels& px, const QRect& dst, const QImage& src, QPoint srcOrigin,
                const Pattern& pattern, unsigned code) {
    // Added to a destination point, this gives the source point. With dst at (10, 10) and
    // srcOrigin (2, 3) it is (-8, -7), so pixel (10, 10) reads (2, 3).
    const QPoint shift = srcOrigin - dst.topLeft();
    QRegion area = px.area.intersected(dst);
    // Destination pixels for which the source has no pixel are left as they are, and no read goes
    // past the source's edges. The rows are read as 32-bit pixels, so the source must have such a
    // format.
    if (!src.isNull()) area = area.intersected(QRegion(src.rect().translated(-shift)));
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(px.image->scanLine(y));
            const QRgb* srow =
                src.isNull() ? nullptr
                             : reinterpret_cast<const QRgb*>(src.constScanLine(y + shift.y()));
            if (code == 0xCC) {
                for (int x = r.left(); x <= r.right(); ++x)
                    row[x] = srow[x + shift.x()] | 0xFF000000u;
                continue;
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb s = srow ? srow[x + shift.x()] : 0;
                const QRgb p = pattern.none ? 0 : pattern.At(x, y);
                row[x] = Rop3(code, p, s, row[x]);
            }
        }
    }
}

// The block of a transfer; a negative size extends left of or above the
// given point.
QRect BlockRect(int x, int y, int width, int height) {
    // x has to move before the sign is changed: x = 10 with width -4 becomes x = 6 with width 4.
    if (width < 0) x += width, width = -width;
    if (height < 0) y += height, height = -height;
    return QRect(x, y, width, height);
}

// A copy of the source with one colour made transparent, for painting the
// mask-and-image pair on devices whose pixels cannot be read back.
QImage KeyedOut(const QImage& src, QRgb key) {
    // A format with alpha is needed to hold transparent pixels. The key is compared by colour
    // alone, without the alpha byte.
    QImage out = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == (key & 0xFFFFFFu)) row[x] = 0;
    }
    return out;
}

void PaintBlock(const CDC& dc, const QRect& dst, const QImage& src, const QRect& srcRect,
                unsigned code) {
    PaintScope scope(dc);
    if (!scope.Active()) return;
    QPainter& p = scope.Painter();
    // Imitates mixing by leaving out the source pixels that would not change the destination:
    // white for AND, black for XOR and OR. The rest are painted as they are, so a mask followed by
    // its image gives the expected picture.
    switch (code) {
    case 0xCC:
        p.drawImage(dst, src, srcRect);
        break;
    case 0x88:
        p.drawImage(dst, KeyedOut(src.copy(srcRect), 0xFFFFFFFFu));
        break;
    case 0x66:
    case 0xEE:
        p.drawImage(dst, KeyedOut(src.copy(srcRect), 0xFF000000u));
        break;
    default:
        break;
    }
}

} // namespace

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    // The index of the ternary operation sits in bits 16 to 23; PATCOPY, 0x00F00021, gives 0xF0.
    const unsigned code = (rop >> 16) & 0xFF;
    const QRect dst = BlockRect(x, y, width, height);
    const DcAttributes& a = State().cur;
    const Pattern pattern = PatternOf(a.brush, a);
    // A null brush stops only operations that need the pattern; blackness, whiteness and inversion
    // still go ahead.
    if (RopUsesPattern(code) && pattern.none) return TRUE;
    Pixels px = PixelsOf(*this);
    if (px.Valid()) {
        BlitPixels(px, dst, QImage(), QPoint(), pattern, code);
        return TRUE;
    }
    PaintScope scope(*this);
    if (!scope.Active()) return TRUE;
    if (code == 0xF0) {
        scope.Painter().setBrushOrigin(a.brushOrg);
        // Code 0xF0 uses the pattern, so the test above has already returned if there is no brush
        // to dereference.
        scope.Painter().fillRect(dst, *MakeQBrush(a.brush, a));
    } else if (code == 0x00) {
        scope.Painter().fillRect(dst, Qt::black);
    } else if (code == 0xFF) {
        scope.Painter().fillRect(dst, Qt::white);
    }
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
    const unsigned code = (rop >> 16) & 0xFF;
    // Operations that ignore the source are passed on before src is looked at, so they work with a
    // null src.
    if (!RopUsesSource(code)) return CDC::PatBlt(x, y, width, height, rop);
    QImage* source = src ? src->Image() : nullptr;
    if (!source || source->isNull() || width <= 0 || height <= 0) return FALSE;
    const DcAttributes& a = State().cur;
    const Pattern pattern = RopUsesPattern(code) ? PatternOf(a.brush, a) : Pattern{};
    const QRect dst(x, y, width, height);
    Pixels px = PixelsOf(*this);
    if (px.Valid()) {
        if (source == px.image) {
            // Overlapping blits within one image read the pixels as they
            // were before the call.
            const QRect block = QRect(xSrc, ySrc, width, height).intersected(source->rect());
            if (block.isEmpty()) return TRUE;
            const QImage copy = source->copy(block);
            // Cutting the block to the image may move its start, and the destination has to
            // follow. With xSrc = -5, x = 20 and width 10, the block starts at 0 and is 5 wide, so
            // it lands at 25.
            const QRect moved(x + block.left() - xSrc, y + block.top() - ySrc, block.width(),
                              block.height());
            BlitPixels(px, moved, copy, QPoint(0, 0), pattern, code);
        } else {
            BlitPixels(px, dst, *source, QPoint(xSrc, ySrc), pattern, code);
        }
        return TRUE;
    }
    PaintBlock(*this, dst, *source, QRect(xSrc, ySrc, width, height), code);
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop) {
    // A transfer that needs no scaling or mirroring skips the resampling; BitBlt also takes care
    // of overlap within one image.
    if (width == srcWidth && height == srcHeight && width > 0 && height > 0)
        return CDC::BitBlt(x, y, width, height, src, xSrc, ySrc, rop);
    const unsigned code = (rop >> 16) & 0xFF;
    if (!RopUsesSource(code)) return CDC::PatBlt(x, y, width, height, rop);
    QImage* source = src ? src->Image() : nullptr;
    if (!source || source->isNull() || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return FALSE;
    // A separate copy, so source and destination may be the same image. normalized() turns a
    // negative source size into the block on the other side of the given point.
    QImage block = source->copy(QRect(xSrc, ySrc, srcWidth, srcHeight).normalized());
    // Mirrored only when the two signs differ; negative on both sides cancels out.
    const bool mirrorX = (width < 0) != (srcWidth < 0);
    const bool mirrorY = (height < 0) != (srcHeight < 0);
    // Fast scaling repeats or drops pixels instead of blending them, so a black and white mask
    // stays black and white. The final conversion gives BlitPixels the 32-bit pixels it reads.
    block = block
                .scaled(std::abs(width), std::abs(height), Qt::IgnoreAspectRatio,
                        Qt::FastTransformation)
                .mirrored(mirrorX, mirrorY)
                .convertToFormat(QImage::Format_RGB32);
    const QRect dst = BlockRect(x, y, width, height);
    const DcAttributes& a = State().cur;
    const Pattern pattern = RopUsesPattern(code) ? PatternOf(a.brush, a) : Pattern{};
    Pixels px = PixelsOf(*this);
    if (px.Valid()) {
        // The block now has exactly the size of dst, so it is read from its own corner.
        BlitPixels(px, dst, block, QPoint(0, 0), pattern, code);
        return TRUE;
    }
    PaintBlock(*this, dst, block, block.rect(), code);
    return TRUE;
}
