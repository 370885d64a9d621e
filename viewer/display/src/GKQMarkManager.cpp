// The Graph window's mark strip and flags.
#include "GKQMarkManager.h"

#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "GWave.h"
#include "GWaveParts.h"
#include "ViewerHelpers.h"

#include "gadget/GHelpers.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"
#include "platform/Time.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

#include <algorithm>
#include <new>

GADGET_IMPLEMENT_CLASS(CGKQMarkManager, CGMarkManager);
GADGET_IMPLEMENT_CLASS(CGKQMark, CGMark);

namespace {

// The high byte 02 is the palette-relative form of a Windows COLORREF; the three lower bytes are
// blue, green and red.
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kNewFlagColour = 0x0200FF00;
constexpr UINT IDS_MARK_ABSOLUTE_TIME = 303;
constexpr UINT IDS_MARK_RELATIVE_TIME = 398;
// A flag's text line and its help text live in fixed buffers of these
// sizes (the terminating zero included).
constexpr int kLineBytes = 32;
constexpr int kHelpBytes = 128;
// Value of the kind bits in m_flags for which DrawPrint fills the flag solid and Edit sets the
// dialog's editable field.
constexpr int kKindFilled = 3;

int SmallFontHeight() {
    return kq::IsJapaneseBuild() ? 7 : 8;
}

// Selects the font for the measurement and puts the old one back, so the caller's context is
// unchanged. Empty text counts as 0 x 0, which lets an absent line add no height in MeasureLines.
// With a null font the text is measured in whatever font the context holds.
CSize TextSize(CDC* dc, CGFont* font, const CString& text) {
    if (text.IsEmpty()) return CSize(0, 0);
    CFont* old = font ? dc->SelectObject(CGFont::GetFontHandle(font)) : nullptr;
    CSize size = dc->GetTextExtent(text);
    if (old) dc->SelectObject(old);
    return size;
}

// The range test agrees with the switch in DrawShape as long as the three text-carrying shapes
// have consecutive values from GMS_LEFT to GMS_CENTER. Any other value is drawn as a pennant
// without text.
bool IsPennant(int shape) {
    return shape < GMS_LEFT || shape > GMS_CENTER;
}

} // namespace

// ---- CGKQMarkManager -----------------------------------------------------------------------

CGKQMarkManager::CGKQMarkManager(CGCore* graph, int id, DWORD state, int x, int y, int width,
                                 int height)
    : CGMarkManager(graph, id, state, x, y, width, height) {
    // Stays null when no document is found above the strip; RebuildFromDocument then supplies it.
    m_document = dynamic_cast<CGKQDocument*>(FindAncestorOfKind(GRECORD(CGDocument)));
}

int CGKQMarkManager::FlagFontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

// Without a document the fallback has bit 0x10000 set, so GetTimeText formats absolute times.
DWORD CGKQMarkManager::GetDisplayFormat() const {
    return m_document ? m_document->m_displayFormat : 0x100FF;
}

// Makes the strip as high as its tallest flag needs. A flag with text and time has the factor 1.6,
// which at font height 14 gives 1.6 * 14 + 4 = 26.4, cut to 26. The starting value 0.6 keeps a
// strip without flags from collapsing.
void CGKQMarkManager::ArrangeChildren() {
    double factor = 0.6;
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* mark = dynamic_cast<CGKQMark*>(GetChild(i)))
            factor = std::max(factor, mark->GetLineFactor());
    SetSize(GetWidth(), static_cast<int>(factor * FlagFontHeight() + 4));
}

void CGKQMarkManager::ArrangePrintChildren(int scale) {
    CGPrimitive::ArrangePrintChildren(scale);
}

// Places a record on the pane's sample grid. The counter distance from base is divided by ratio to
// get milliseconds, then by interval to get a sample index, rounded to the nearest sample. With
// interval 100, ratio 10 and a distance of 2570, q is 257, index 2 and rest 57, so the flag goes
// to sample 3. Returns null when the mark lies outside the pane or no flag could be allocated.
CGMark* CGKQMarkManager::AddMark(CGKQMarkData* record, LONG startS, LONG startMs, LONG endS,
                                 LONG endMs, LONGLONG base, LONGLONG interval, double ratio,
                                 LONGLONG count) {
    // Both interval and ratio are divisors below, so zero must not get past this line.
    if (!record || interval <= 0 || ratio <= 0.0) return nullptr;
    const LONGLONG half = interval / 2;
    const LONGLONG d = record->m_record.pcTime - base;
    if (d < -half) return nullptr;
    const LONGLONG q = RoundToNearest(static_cast<double>(d) / ratio);
    // Division truncates toward zero, so a mark slightly before the first sample (q = -3, interval
    // 100) gets index 0 and a negative rest, and stays on sample 0.
    LONGLONG index = q / interval;
    const LONGLONG rest = q % interval;
    const LONGLONG span =
        (static_cast<LONGLONG>(endS) - startS) * 1000 + (static_cast<LONGLONG>(endMs) - startMs);
    // Tested before the rounding below, so a mark can lie up to half an interval past the pane's
    // end and still be accepted, provided its rounded index is below count.
    if (index * interval - span > half) return nullptr;
    if (rest >= half) ++index;
    if (index >= count) return nullptr;

    const int group = record->m_group;
    // A negative group means the mark belongs to no single group and is shown for each filter. A
    // flag of another group is still created, but inactive.
    const DWORD state = group < 0 || group == m_groupFilter ? DWORD(GS_ACTIVE) : 0u;
    CGKQMark* mark = nullptr;
    if (CGRootMaster* master = GetRootMaster())
        mark = static_cast<CGKQMark*>(master->TakeFromStock(GRECORD(CGKQMark), this));
    // A flag from the stock is relinked at the end, so it takes the same place as a new one. It
    // may carry values from earlier use, which is why the fields are assigned below for both
    // cases.
    if (mark) {
        mark->UnlinkSelf();
        mark->LinkLast(this);
    } else {
        mark = CheckAlloc(new (std::nothrow) CGKQMark(this, 0, state, -1, FlagFontHeight()),
                          "AddMark");
        if (!mark) return nullptr;
    }
    // The shared id is the link back to the data: Reorder and Edit look the record up with it.
    mark->SetId(record->GetId());
    mark->SetState(state);
    mark->m_group = group;
    mark->m_dataIndex = index;
    mark->SetFontHeight(FlagFontHeight());
    mark->SetText(record->GetText());
    mark->m_colour = static_cast<COLORREF>(record->m_colour);
    mark->m_flags = record->GetFlags();
    // The flag's time is that of its sample, not the record's own time. With startMs 250, interval
    // 100 and index 9 this is 1150 ms, stored as one second more and 150 ms.
    const LONGLONG ms = static_cast<LONGLONG>(startMs) + index * interval;
    mark->m_timeSeconds = static_cast<LONG>(startS + ms / 1000);
    mark->m_timeMs = static_cast<LONG>(ms % 1000);
    // Has to follow the assignments above, since the help text is composed from the text, flags
    // and time.
    mark->RefreshHelpText();
    ++m_count;
    return mark;
}

// Adds a flag for each mark of the document that falls within the pane described by record. It
// removes no flags itself.
void CGKQMarkManager::RebuildFromDocument(CGKQDocument* document, const LONG* record) {
    if (!document || !record) return;
    // Set before AddMark runs, because each flag's help text reads the display format through
    // m_document.
    m_document = document;
    m_startS = record[pane::kStartSeconds];
    m_startMs = record[pane::kStartMs];
    // The cast comes first so that the product is computed in 64 bits.
    m_interval = static_cast<LONGLONG>(record[pane::kInterval]) * record[pane::kFactor];
    CGKQMarkDataManager* marks = document->GetMarkManager();
    if (!marks) return;
    const KQMarkClock clock = marks->GetClock();
    // Milliseconds from the clock's start to the pane's start. A clock start of 100 s 400 ms and a
    // pane start of 102 s 100 ms give 2000 - 400 + 100 = 1700; at 10 ticks per millisecond the
    // pane then begins 17000 ticks after startPC.
    const LONGLONG offset = (static_cast<LONGLONG>(m_startS) - clock.start.seconds) * 1000 -
                            clock.start.milliseconds + m_startMs;
    const LONGLONG base = RoundToNearest(static_cast<double>(offset) * clock.ratio) + clock.startPC;
    for (int i = 0, n = marks->GetChildCount(); i < n; ++i)
        AddMark(marks->GetKQMark(i), m_startS, m_startMs, record[pane::kEndSeconds],
                record[pane::kEndMs], base, m_interval, clock.ratio, record[pane::kDataCount]);
}

// Renews the stored help texts. The painted time line needs no such step, as GetLines formats it
// again on each draw.
void CGKQMarkManager::UpdateMarkTexts() {
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* mark = dynamic_cast<CGKQMark*>(GetChild(i))) mark->RefreshHelpText();
}

// ---- CGKQMark ------------------------------------------------------------------------------

CGKQMark::CGKQMark(CGCore* parent, int id, DWORD state, int group, int fontHeight)
    : CGMark(parent, id, state, group, 0, fontHeight, "", kNewFlagColour) {
    m_smallFont = GetFontBySize(SmallFontHeight(), 0, 0);
}

// Null when the parent is not this kind of strip; callers test for that.
CGKQMarkManager* CGKQMark::KQStrip() const {
    return dynamic_cast<CGKQMarkManager*>(GetParent());
}

// Leaves out empty when the flag shows no time, has no strip, or the display format selects
// neither time mode. In both modes the resource string is formatted twice: first with the date or
// time span, then that result serves as the format for the milliseconds.
void CGKQMark::GetTimeText(CString& out) const {
    out.Empty();
    CGKQMarkManager* strip = KQStrip();
    if (!(m_flags & markflags::kShowTime) || !strip) return;
    const DWORD mode = strip->GetDisplayFormat() & 0x30000;
    CString format, text;
    if (mode == 0x10000) {
        format.LoadString(IDS_MARK_ABSOLUTE_TIME);
        text = CTime(static_cast<time_t>(m_timeSeconds)).Format(format);
        out.Format(text, static_cast<int>(m_timeMs));
    } else if (mode == 0x20000) {
        // The flag's time since the pane's first sample, the milliseconds
        // rounded to the sample interval.
        const double elapsed = m_timeSeconds + m_timeMs * 0.001 - strip->GetPaneStartSeconds();
        LONGLONG whole = static_cast<LONGLONG>(elapsed);
        // Rounding removes the binary error of the subtraction, so 12.996 s yields 996 and not
        // 995.
        LONGLONG m = RoundToNearest((elapsed - static_cast<double>(whole)) * 1000.0);
        const LONGLONG i = strip->GetPaneInterval();
        // Rounds to the nearest multiple of the interval; zero is skipped because it is the
        // divisor. With 996 ms and interval 10 the remainder 6 reaches the half, so m becomes 1006
        // and then 1000, which the carry below turns into one more second and 0 ms.
        if (i != 0) {
            if (m % i >= i / 2) m += i;
            m -= m % i;
        }
        // A rounding up to the next second is carried.
        whole += m / 1000;
        m %= 1000;
        format.LoadString(IDS_MARK_RELATIVE_TIME);
        text = CTimeSpan(static_cast<time_t>(whole)).Format(format);
        out.Format(text, static_cast<int>(m));
    }
    TruncateMbcsText(kLineBytes - 1, out);
}

// Measuring, line factor and drawing all take their lines from here, so the reserved space matches
// the text painted.
void CGKQMark::GetLines(CString& text, CString& time) const {
    text = m_text;
    TruncateMbcsText(kLineBytes - 1, text);
    GetTimeText(time);
}

void CGKQMark::RefreshHelpText() {
    CString time, line;
    GetTimeText(time);
    line = time + "[" + m_text + "]";
    // Status text and tooltip share one buffer: each gets half of it.
    TruncateMbcsText((kHelpBytes - 2) / 2, line);
    SetHelpText(line + "\n" + line);
}

// Height in units of the flag font: 1.0 for the text line and 0.6 for the smaller time line.
// ArrangeChildren and Edit rely on it matching what MeasureLines stacks.
double CGKQMark::GetLineFactor() const {
    if (IsPennant(GetShape())) return 0.6;
    CString text, time;
    GetLines(text, time);
    return (time.IsEmpty() ? 0.0 : 0.6) + (text.IsEmpty() ? 0.0 : 1.0);
}

// The lines are stacked, so the wider one sets the width and the heights add up. A pennant has a
// fixed size that does not depend on the font.
CSize CGKQMark::MeasureLines(CDC* dc, CGFont* font, CGFont* small) const {
    if (IsPennant(GetShape())) return CSize(0, 4);
    CString text, time;
    GetLines(text, time);
    const CSize a = TextSize(dc, font, text), b = TextSize(dc, small, time);
    return CSize(std::max(a.cx, b.cx), a.cy + b.cy);
}

// The anchor (x, y) is the flag's tip. The body ends d above it and reaches up by h, lying left
// of, right of or centred on x. Callers pass d and textLift already scaled, so the same code
// serves screen and print.
void CGKQMark::DrawShape(CDC* dc, int x, int y, int w, int h, int d, int textLift, COLORREF fill,
                         COLORREF pen, COLORREF textColour, CGFont* font, CGFont* small) {
    POINT p[7];
    int n = 0, cx = x;
    switch (GetShape()) {
    case GMS_LEFT:
        p[0] = {x - w, y - h + 1};
        p[1] = {x - w, y - d};
        p[2] = {x - d, y - d};
        p[3] = {x, y};
        p[4] = {x, y - h + 1};
        n = 5;
        cx = x - w / 2;
        break;
    case GMS_RIGHT:
        p[0] = {x, y - h + 1};
        p[1] = {x, y};
        p[2] = {x + d, y - d};
        p[3] = {x + w, y - d};
        p[4] = {x + w, y - h + 1};
        n = 5;
        cx = x + w / 2;
        break;
    case GMS_CENTER:
        p[0] = {x - w / 2, y - h + 1};
        p[1] = {x - w / 2, y - d};
        p[2] = {x - d, y - d};
        p[3] = {x, y};
        p[4] = {x + d, y - d};
        p[5] = {x + w / 2, y - d};
        p[6] = {x + w / 2, y - h + 1};
        n = 7;
        break;
    default:
        p[0] = {x, y - h};
        p[1] = {x, y};
        p[2] = {x + w / 2, y - h / 2};
        p[3] = {x + w, y - h / 2};
        p[4] = {x + w, y - h};
        DrawFilledPolygon(dc, 5, p, fill, pen);
        // Pennants leave here, before any text is drawn.
        return;
    }
    DrawFilledPolygon(dc, n, p, fill, pen);
    CString text, time;
    GetLines(text, time);
    // Lines are placed from the bottom up: the text first, the time above it. Without text the
    // time takes the bottom place.
    int bottom = y - textLift;
    if (!text.IsEmpty()) {
        TextOutAligned(dc, cx, bottom, TA_BOTTOM | TA_CENTER, textColour,
                       CGFont::GetFontHandle(font), text);
        bottom -= TextSize(dc, font, text).cy;
    }
    if (!time.IsEmpty())
        TextOutAligned(dc, cx, bottom, TA_BOTTOM | TA_CENTER, textColour,
                       CGFont::GetFontHandle(small), time);
}

void CGKQMark::Draw(CDC* dc) {
    CPoint a;
    if (!dc || !Anchor(a)) return;
    const CSize text = MeasureLines(dc, m_font, m_smallFont);
    const int w = text.cx + 4, h = text.cy + 4;
    // HitTest works with the size stored here, so this must stay in step with what DrawShape
    // paints.
    SetSize(w, h);
    DrawShape(dc, a.x, a.y, w, h, 2, 1, GetBackgroundColour(), m_colour, m_colour, m_font,
              m_smallFont);
}

// Moves the gadget to where the flag is painted before the base class tests the point. With the
// anchor at 100 and width 30, the left edge is 70 for GMS_LEFT, 100 for GMS_RIGHT and 85 for
// GMS_CENTER. The strip's corner is subtracted because positions are relative to the parent.
BOOL CGKQMark::HitTest(int x, int y, DWORD mask) {
    CPoint a;
    CGMarkManager* strip = Strip();
    if (!strip || !Anchor(a)) return FALSE;
    CRect r;
    strip->GetRectInRoot(r);
    const int w = GetWidth(), h = GetHeight();
    int left = a.x - w / 2;
    if (GetShape() == GMS_LEFT) left = a.x - w;
    if (GetShape() == GMS_RIGHT) left = a.x;
    MoveTo(left - r.left, a.y - r.top - h);
    return CGPrimitive::HitTest(x, y, mask);
}

void CGKQMark::OnLButtonUp(UINT flags, int x, int y) {
    CGMark::OnLButtonUp(flags, x, y);
    // The double-click state is read and cleared before acting, so it cannot leak into the next
    // click. Control takes precedence over Shift, and either one suppresses the dialog.
    const bool edit = MarkDoubleClicked();
    SetMarkDoubleClicked(false);
    if (flags & MK_CONTROL)
        Reorder(true);
    else if (flags & MK_SHIFT)
        Reorder(false);
    else if (edit)
        Edit();
}

// Moves the flag to one end of the strip and its record to the same end of the data list. Without
// the second move, the next rebuild would restore the old order.
void CGKQMark::Reorder(bool front) {
    CGKQMarkManager* strip = KQStrip();
    CGKQDocument* document = strip ? strip->GetDocument() : nullptr;
    if (!strip) return;
    UnlinkSelf();
    if (front)
        LinkFirst(strip);
    else
        LinkLast(strip);
    if (CGKQMarkDataManager* marks = document ? document->GetMarkManager() : nullptr)
        if (CGKQMarkData* record = marks->FindMarkById(GetId())) {
            record->UnlinkSelf();
            if (front)
                record->LinkFirst(marks);
            else
                record->LinkLast(marks);
        }
    // This window is left out of the notification because its strip is already in order; it is
    // merely repainted below.
    if (document) document->NotifyChildrenExcept(GetRoot(), GN_MARKS, document);
    strip->Refresh();
}

// Runs the Mark dialog, then writes the result to the flag first and to its record second.
// Cancelling changes nothing.
void CGKQMark::Edit() {
    CGKQMarkManager* strip = KQStrip();
    CGKQDocument* document = strip ? strip->GetDocument() : nullptr;
    if (!document) return;
    KQMarkDialogValues values;
    values.text = m_text.GetString();
    values.groupScope = m_group != -1 ? 1 : 0;
    values.type = GetShape();
    values.showTime = (m_flags & markflags::kShowTime) ? 1 : 0;
    values.editable = ((m_flags & markflags::kKindMask) >> markflags::kKindShift) == kKindFilled;
    if (document->RunMarkDialog(values) != IDOK) return;
    // Taken before flags and text change, to tell afterwards whether the flag needs a different
    // height.
    const double before = GetLineFactor();
    // Type and show-time bits come from the dialog; of the old flags just the bits in 0x8F00
    // survive.
    m_flags = (values.type & markflags::kTypeMask) | (m_flags & 0x8F00) |
              (values.showTime ? markflags::kShowTime : 0);
    m_group = values.groupScope == 1 ? document->m_currentGroup : -1;
    SetText(values.text.c_str());
    RefreshHelpText();
    // A changed factor can alter the strip's height, which moves its neighbours, so the whole pane
    // is arranged again. Otherwise repainting the strip is enough.
    if (GetLineFactor() != before) {
        if (auto* pane = dynamic_cast<CGPrimitive*>(FindPaneOf(this))) {
            pane->ArrangeTree();
            pane->Refresh();
        }
    } else {
        strip->Refresh();
    }
    // Group, colour and flags are mirrored into the record before the notification, so a view that
    // rebuilds from the records gets the new values.
    if (CGKQMarkDataManager* marks = document->GetMarkManager())
        if (CGKQMarkData* record = marks->FindMarkById(GetId())) {
            record->m_group = m_group;
            record->m_record.group = static_cast<SHORT>(m_group);
            record->SetMarkText(m_text);
            record->m_colour = static_cast<int>(m_colour);
            record->m_record.colour = static_cast<LONG>(m_colour);
            record->m_record.flags = static_cast<SHORT>(m_flags);
        }
    document->SetModifiedFlag(TRUE);
    document->NotifyAllRoots(GN_MARKS, document);
}

void CGKQMark::ArrangePrintChildren(int scale) {
    CGMark::ArrangePrintChildren(scale);
    // Height of the time line, 0.6 of the flag font. At scale 10 both builds come to 72: 12 * 10 *
    // 0.6, and (14 - 2) * 10 * 0.6.
    const int height = kq::IsJapaneseBuild() ? static_cast<int>(m_fontHeight * scale * 0.6)
                                             : static_cast<int>((m_fontHeight - 2) * scale * 0.6);
    m_printSmallFont = GetFontBySize(height, 0, 0);
}

void CGKQMark::DrawPrint(CDC* dc, CPrintInfo*) {
    CPoint a;
    if (!dc || !PrintAnchor(a)) return;
    const int s = GetPrintScale();
    // The screen fonts step in when no print font has been set.
    CGFont* font = m_printFont ? m_printFont : m_font;
    CGFont* small = m_printSmallFont ? m_printSmallFont : m_smallFont;
    const CSize text = MeasureLines(dc, font, small);
    const int w = text.cx + 4 * s, h = text.cy + 4 * s;
    SetPrintSize(w, h);
    const COLORREF colour = GetPrintForegroundColour();
    // Solid flags get white text on their colour, the others coloured text on white. The print
    // option flag forces the second form.
    const bool filled =
        ((m_flags & markflags::kKindMask) >> markflags::kKindShift) == kKindFilled &&
        !GetPrintOptionFlag();
    if (filled)
        DrawShape(dc, a.x, a.y, w, h, 2 * s, 2 * s, colour, colour, kWhite, font, small);
    else
        DrawShape(dc, a.x, a.y, w, h, 2 * s, 2 * s, kWhite, colour, colour, font, small);
}
